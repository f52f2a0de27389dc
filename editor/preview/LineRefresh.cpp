#include "preview/LineRefresh.h"

#include "platform/Cp1251.h"

#include "preview_page.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr QByteArrayView kLineEnd = "\r\n";

// Past this many changed lines a whole load is as quick and simpler.
constexpr std::size_t kMostChangedLines = 2000;

std::string_view View(QByteArrayView bytes) {
    return {bytes.data(), std::size_t(bytes.size())};
}

std::vector<QByteArray> HardLines(QByteArrayView text) {
    std::vector<QByteArray> lines;
    for (std::string_view line : tagforge::SplitHardLines(View(text)))
        lines.emplace_back(line.data(), qsizetype(line.size()));
    return lines;
}

// The lines converted, each with its "<br>", as the page holds them.
std::vector<QByteArray> ConvertLines(const std::vector<QByteArray>& lines, std::size_t from,
                                     std::size_t count) {
    QByteArray joined;
    for (std::size_t i = from; i < from + count; ++i)
        joined.append(lines[i]).append('\n');
    std::vector<QByteArray> html;
    html.reserve(count);
    bool lineNext = true;
    tagforge::WritePreviewPage(
        View(joined),
        [&](std::string_view piece) {
            if (lineNext)
                html.emplace_back(piece.data(), qsizetype(piece.size()));
            lineNext = !lineNext;  // each line is followed by its line end
            return true;
        },
        tagforge::PageParts::ConvertedLines);
    return html;
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::optional<PageLines> WritePageLines(QByteArrayView text,
                                        const std::function<bool(QByteArrayView)>& write) {
    PageLines page;
    page.source = HardLines(text);
    page.html.reserve(page.source.size());
    const std::size_t lines = page.source.size();
    std::size_t index = 0;
    const bool written = tagforge::WritePreviewPage(View(text), [&](std::string_view piece) {
        const QByteArrayView bytes(piece.data(), qsizetype(piece.size()));
        // Head, line end, then each line and its line end, then tail and line end.
        if (index == 0)
            page.head = bytes.toByteArray();
        else if (index == 2 * lines + 2)
            page.tail = bytes.toByteArray();
        else if (index % 2 == 0)
            page.html.push_back(bytes.toByteArray());
        ++index;
        return write(bytes);
    });
    if (!written)
        return std::nullopt;
    return page;
}

bool WritePageFromLines(const PageLines& page, const std::function<bool(QByteArrayView)>& write) {
    if (!write(page.head) || !write(kLineEnd))
        return false;
    for (const QByteArray& line : page.html)
        if (!write(line) || !write(kLineEnd))
            return false;
    return write(page.tail) && write(kLineEnd);
}

bool SelfContained(QByteArrayView html) {
    // Elements whose tags parse the same wherever the line stands. Lists,
    // tables and paragraphs close or move what is around them; raw text
    // elements and comments swallow what follows.
    static const QByteArrayView kPlain[] = {"a",   "b", "blockquote", "div",    "em",     "font",
                                            "i",   "s", "span",       "strike", "strong", "sub",
                                            "sup", "u", "center",     "small",  "big"};
    static const QByteArrayView kVoid[] = {"br", "img", "input", "hr", "wbr"};
    std::vector<QByteArray> open;
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        if (html[i] != '<') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = j < n && html[j] == '/';
        if (closing)
            ++j;
        if (j >= n)
            return false;
        const char first = html[j];
        if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) {
            if (closing || first == '!' || first == '?')
                return false;  // a comment, a declaration or a bogus one
            ++i;               // a lone '<' is text
            continue;
        }
        const qsizetype nameStart = j;
        while (j < n && IsNameChar(html[j]))
            ++j;
        const QByteArray name = html.sliced(nameStart, j - nameStart).toByteArray().toLower();
        // The tag's end, past quoted attribute values. A quote opens a value
        // only right after its '=': inside an unquoted value (the converter
        // writes href=http://host;") it is a character of the value.
        char quote = 0;
        char lastSeen = 0;  // the last character outside quotes, blanks aside
        while (j < n && (quote != 0 || html[j] != '>')) {
            const char c = html[j];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if ((c == '"' || c == '\'') && lastSeen == '=') {
                quote = c;
            } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
                lastSeen = c;
            }
            ++j;
        }
        if (j >= n)
            return false;
        i = j + 1;
        if (std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid)) {
            if (closing)
                return false;
            continue;
        }
        if (std::find(std::begin(kPlain), std::end(kPlain), name) == std::end(kPlain))
            return false;
        if (closing) {
            if (open.empty() || open.back() != name)
                return false;
            open.pop_back();
        } else {
            if (name == "a" && std::find(open.begin(), open.end(), name) != open.end())
                return false;  // a link in a link is taken apart by the parser
            open.push_back(name);
        }
    }
    return open.empty();
}

std::optional<LineUpdate> PlanLineUpdate(PageLines& page, QByteArrayView text) {
    if (page.head.isEmpty())
        return std::nullopt;
    std::vector<QByteArray> now = HardLines(text);
    const std::vector<QByteArray>& old = page.source;
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(old.size(), now.size());
    while (prefix < shorter && old[prefix] == now[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const std::size_t oldCount = old.size() - prefix - suffix;
    const std::size_t newCount = now.size() - prefix - suffix;
    if (std::max(oldCount, newCount) > kMostChangedLines ||
        (now.size() > 50 && newCount > now.size() / 2))
        return std::nullopt;
    for (std::size_t k = prefix; k < prefix + oldCount; ++k)
        if (!SelfContained(page.html[k]))
            return std::nullopt;
    std::vector<QByteArray> html = ConvertLines(now, prefix, newCount);
    LineUpdate update;
    update.first = int(prefix);
    update.oldCount = int(oldCount);
    for (const QByteArray& line : html) {
        if (!SelfContained(line))
            return std::nullopt;
        update.newHtml << cp1251::Decode(line);
    }
    page.html.erase(page.html.begin() + qsizetype(prefix),
                    page.html.begin() + qsizetype(prefix + oldCount));
    page.html.insert(page.html.begin() + qsizetype(prefix), std::make_move_iterator(html.begin()),
                     std::make_move_iterator(html.end()));
    page.source = std::move(now);
    return update;
}
