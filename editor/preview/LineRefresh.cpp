#include "preview/LineRefresh.h"

#include "platform/Cp1251.h"

#include "preview_page.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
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

namespace {

// Calls tag(name, closing) for each tag of a converted line, its name in
// lower case (empty when longer than any the walk knows). False when the
// line holds something whose extent is not its own: a comment, a
// declaration, a tag that the line does not finish; or when tag said stop.
template <typename Tag>
bool ForEachTag(QByteArrayView html, Tag&& tag) {
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const char* lt = static_cast<const char*>(std::memchr(html.data() + i, '<', size_t(n - i)));
        if (lt == nullptr)
            break;
        i = lt - html.data();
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
        QByteArrayView name = html.sliced(nameStart, j - nameStart);
        char lower[12] = {};
        if (name.size() < qsizetype(sizeof lower)) {
            for (qsizetype k = 0; k < name.size(); ++k)
                lower[k] = char(name[k] >= 'A' && name[k] <= 'Z' ? name[k] - 'A' + 'a' : name[k]);
            name = QByteArrayView(lower, name.size());
        } else {
            name = {};
        }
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
        if (!tag(name, closing))
            return false;
    }
    return true;
}

bool OneOf(QByteArrayView name, std::initializer_list<QByteArrayView> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsVoid(QByteArrayView name) {
    return OneOf(name, {"br", "img", "input", "hr", "wbr"});
}

// Elements whose tags parse the same wherever their lines stand, as long
// as each is closed where it was opened, and the lists. Tables and
// paragraphs close or move what is around them; raw text elements and
// comments swallow what follows. The first five are blocks whose end tag
// closes the list items left open inside them.
constexpr QByteArrayView kFollowed[] = {
    "ul", "ol", "div",  "blockquote", "center", "li",  "a",   "b", "em",    "font",
    "i",  "s",  "span", "strike",     "strong", "sub", "sup", "u", "small", "big"};
constexpr int kUl = 0;
constexpr int kOl = 1;
constexpr int kLastEndingItems = 4;
constexpr int kLi = 5;
constexpr int kA = 6;

// The element's place in kFollowed; -1 for one not followed.
int Followed(QByteArrayView name) {
    const auto found = std::find(std::begin(kFollowed), std::end(kFollowed), name);
    return found == std::end(kFollowed) ? -1 : int(found - std::begin(kFollowed));
}

// How a run of lines parses, told from its tags alone.
enum class Fit {
    Whole,       // every element it opens it closes, in order: it parses alone as in the page
    NeedsStart,  // it closes, or adds an item to, an element opened before it
    NeedsEnd,    // it leaves an element open after it
    Unknown,     // its parse depends on what is around it in ways not followed here
};

// The run's fit, its lines given by lineAt(k) for k in [from, to).
template <typename LineAt>
Fit FitOf(std::size_t from, std::size_t to, const LineAt& lineAt) {
    std::vector<int> open;
    Fit fit = Fit::Whole;
    const auto tag = [&](QByteArrayView name, bool closing) {
        if (IsVoid(name)) {
            if (closing)
                fit = Fit::Unknown;  // "</br>" makes a break of its own
            return !closing;
        }
        const int element = Followed(name);
        if (element < 0) {
            fit = Fit::Unknown;
            return false;
        }
        if (element == kLi && !closing) {
            // An item ends the item before it; it belongs in a list.
            if (!open.empty() && open.back() == kLi)
                open.pop_back();
            if (open.empty())
                fit = Fit::NeedsStart;
            else if (open.back() != kUl && open.back() != kOl)
                fit = Fit::Unknown;  // its parser looks for an item further out
            else
                open.push_back(element);
            return fit == Fit::Whole;
        }
        if (!closing) {
            if (element == kA && std::find(open.begin(), open.end(), kA) != open.end()) {
                fit = Fit::Unknown;  // a link in a link is taken apart by the parser
                return false;
            }
            open.push_back(element);
            return true;
        }
        if (element <= kLastEndingItems)
            while (!open.empty() && open.back() == kLi)
                open.pop_back();
        if (open.empty()) {
            fit = Fit::NeedsStart;
            return false;
        }
        if (open.back() != element) {
            fit = Fit::Unknown;  // crossed: the parser moves nodes about
            return false;
        }
        open.pop_back();
        return true;
    };
    for (std::size_t k = from; k < to && fit == Fit::Whole; ++k)
        if (!ForEachTag(lineAt(k), tag) && fit == Fit::Whole)
            fit = Fit::Unknown;
    if (fit == Fit::Whole && !open.empty())
        fit = Fit::NeedsEnd;
    return fit;
}

// What a run of lines leaves unmatched, counted without names (items
// aside): elements it closes that it did not open, and elements it opens
// that it does not close. Cheap to join, to find how far a run must grow.
struct Reach {
    int closes = 0;
    int opens = 0;
};

Reach ReachOf(QByteArrayView html) {
    Reach reach;
    // A line it cannot follow is caught by FitOf once the run is found.
    ForEachTag(html, [&reach](QByteArrayView name, bool closing) {
        if (IsVoid(name) || Followed(name) == kLi)
            return true;
        if (!closing)
            reach.opens += 1;
        else if (reach.opens > 0)
            reach.opens -= 1;
        else
            reach.closes += 1;
        return true;
    });
    return reach;
}

// a followed by b.
Reach Join(Reach a, Reach b) {
    const int matched = std::min(a.opens, b.closes);
    return {a.closes + b.closes - matched, a.opens + b.opens - matched};
}

template <typename LineAt>
Reach ReachOfRun(std::size_t from, std::size_t to, const LineAt& lineAt) {
    Reach reach;
    for (std::size_t k = from; k < to; ++k)
        reach = Join(reach, ReachOf(lineAt(k)));
    return reach;
}

}  // namespace

bool SelfContained(QByteArrayView html) {
    bool listed = false;
    const Fit fit = FitOf(0, 1, [&](std::size_t) {
        ForEachTag(html, [&listed](QByteArrayView name, bool) {
            const int element = Followed(name);
            listed = listed || element == kUl || element == kOl || element == kLi;
            return true;
        });
        return html;
    });
    return fit == Fit::Whole && !listed;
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
    std::vector<QByteArray> converted = ConvertLines(now, prefix, newCount);

    // The lines of the page before and after the change, by their number.
    const auto oldLine = [&page](std::size_t k) -> QByteArrayView { return page.html[k]; };
    const auto newLine = [&](std::size_t k) -> QByteArrayView {
        if (k < prefix)
            return page.html[k];
        if (k < prefix + newCount)
            return converted[k - prefix];
        return page.html[k - newCount + oldCount];
    };

    // The smallest run of lines round the change that parses alone, before
    // the change and after it: the changed lines themselves, or the
    // element (a quote, a list, a code box, a tag left open) that holds
    // them. Runs start and end together outside the change.
    std::size_t from = prefix;
    std::size_t oldTo = prefix + oldCount;
    std::size_t newTo = prefix + newCount;
    const std::size_t most = now.size() > 50 ? now.size() / 2 : now.size() + 1;
    bool toEnd = false;
    for (;;) {
        if (oldTo - from > most || newTo - from > most)
            return std::nullopt;  // most of the text: a whole load
        const Fit before = FitOf(from, oldTo, oldLine);
        const Fit after = FitOf(from, newTo, newLine);
        if (before == Fit::Unknown || after == Fit::Unknown)
            return std::nullopt;
        if (before == Fit::NeedsStart || after == Fit::NeedsStart) {
            // Back to the element that holds the run's start: at least one
            // line that opens what the run leaves unmatched at its start.
            int want = std::max({1, ReachOfRun(from, oldTo, oldLine).closes,
                                 ReachOfRun(from, newTo, newLine).closes});
            while (want > 0) {
                if (from == 0)
                    return std::nullopt;  // nothing holds it
                --from;
                const Reach line = ReachOf(oldLine(from));
                want = line.closes + std::max(0, want - line.opens);
                if (oldTo - from > most)
                    return std::nullopt;
            }
            continue;
        }
        if (before == Fit::NeedsEnd || after == Fit::NeedsEnd) {
            if (oldTo == old.size()) {
                // Left open to the end of the text: the element runs to the
                // end of the message, as the page's tail closes it.
                toEnd = true;
                break;
            }
            int want = std::max({1, ReachOfRun(from, oldTo, oldLine).opens,
                                 ReachOfRun(from, newTo, newLine).opens});
            while (want > 0 && oldTo < old.size()) {
                const Reach line = ReachOf(oldLine(oldTo));
                want = line.opens + std::max(0, want - line.closes);
                ++oldTo;
                ++newTo;
                if (oldTo - from > most)
                    return std::nullopt;
            }
            continue;
        }
        break;
    }

    LineUpdate update;
    update.first = int(from);
    update.oldCount = int(oldTo - from);
    update.toEnd = toEnd;
    for (std::size_t k = from; k < newTo; ++k)
        update.newHtml << cp1251::Decode(newLine(k));
    page.html.erase(page.html.begin() + qsizetype(prefix),
                    page.html.begin() + qsizetype(prefix + oldCount));
    page.html.insert(page.html.begin() + qsizetype(prefix),
                     std::make_move_iterator(converted.begin()),
                     std::make_move_iterator(converted.end()));
    page.source = std::move(now);
    return update;
}

bool ParsesInCell(const PageLines& page) {
    const auto inCell = [](QByteArrayView name, bool) {
        return !OneOf(name, {"table",  "tbody",    "thead",    "tfoot",    "tr",       "td",
                             "th",     "caption",  "col",      "colgroup", "html",     "head",
                             "body",   "frameset", "frame",    "template", "select",   "svg",
                             "math",   "script",   "style",    "textarea", "title",    "xmp",
                             "iframe", "noembed",  "noframes", "noscript", "plaintext"});
    };
    for (const QByteArray& line : page.html)
        if (!ForEachTag(line, inCell))
            return false;
    return true;
}
