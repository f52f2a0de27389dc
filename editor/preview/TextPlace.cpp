#include "preview/TextPlace.h"

#include "widgets/MarkupInText.h"

#include <algorithm>

namespace textplace {
namespace {

// How far past the last character found the next one is looked for: past
// that the page shows a character the line does not hold there.
constexpr int kLookAhead = 256;

// A character of the line that the page may show: one character, or an
// entity that shows as one.
struct Unit {
    int start;
    int end;
    bool entity;
};

// The end of an HTML tag typed in the line that starts at i ("<b>",
// "</span>", "<!-- -->"), or -1 when the '<' is text ("1 < 2").
int HtmlTagEnd(QStringView line, int i) {
    if (i + 1 >= line.size())
        return -1;
    const QChar next = line[i + 1];
    if (!(next.isLetter() || next == u'/' || next == u'!' || next == u'?'))
        return -1;
    const qsizetype close = line.indexOf(u'>', i + 1);
    return close < 0 ? int(line.size()) : int(close) + 1;
}

// The end of an entity at i ("&amp;", "&#1025;", "&#x401;"), or -1.
int EntityEnd(QStringView line, int i) {
    constexpr int kLongestName = 32;
    int j = i + 1;
    while (j < line.size() && j - i <= kLongestName &&
           (line[j].isLetterOrNumber() || (j == i + 1 && line[j] == u'#')))
        ++j;
    return j > i + 1 && j < line.size() && line[j] == u';' ? j + 1 : -1;
}

// The characters of line the page may show, in order.
std::vector<Unit> ShownUnits(QStringView line) {
    const int n = int(line.size());
    std::vector<bool> hidden(std::size_t(n), false);
    bool inPicture = false;  // between [img] and [/img]: the picture's address
    int pictureFrom = 0;
    for (const tagforge::markup::Span& span : FindMarkupInText(line)) {
        const int start = int(span.start);
        const int end = int(span.start + span.length);
        std::fill(hidden.begin() + start, hidden.begin() + end, true);
        const QStringView tag = line.sliced(start, end - start);
        if (tag.compare(u"[img]", Qt::CaseInsensitive) == 0) {
            inPicture = true;
            pictureFrom = end;
        } else if (inPicture && tag.compare(u"[/img]", Qt::CaseInsensitive) == 0) {
            std::fill(hidden.begin() + pictureFrom, hidden.begin() + start, true);
            inPicture = false;
        }
    }
    if (inPicture)
        std::fill(hidden.begin() + pictureFrom, hidden.end(), true);

    std::vector<Unit> units;
    units.reserve(std::size_t(n));
    for (int i = 0; i < n;) {
        if (hidden[std::size_t(i)]) {
            ++i;
            continue;
        }
        if (line[i] == u'<') {
            if (const int end = HtmlTagEnd(line, i); end > 0) {
                i = end;
                continue;
            }
        }
        if (line[i] == u'&') {
            if (const int end = EntityEnd(line, i); end > 0) {
                units.push_back({i, end, true});
                i = end;
                continue;
            }
        }
        units.push_back({i, i + 1, false});
        ++i;
    }
    return units;
}

}  // namespace

std::vector<Found> Align(QStringView line, const QStringList& runs) {
    const std::vector<Unit> units = ShownUnits(line);
    std::vector<Found> found;
    std::size_t next = 0;  // the first unit not yet taken
    for (const QString& run : runs) {
        for (const QChar shown : run) {
            const std::size_t last = std::min(units.size(), next + kLookAhead);
            std::size_t k = next;
            while (k < last && !units[k].entity && line[units[k].start] != shown)
                ++k;
            if (k == last) {
                found.push_back({});
                continue;
            }
            found.push_back({units[k].start, units[k].end});
            next = k + 1;
        }
    }
    return found;
}

int CaretColumn(QStringView line, const QStringList& runs, int at) {
    const std::vector<Found> found = Align(line, runs);
    const int shown = int(found.size());
    if (at >= shown)
        return int(line.size());
    at = std::max(at, 0);
    if (found[std::size_t(at)].start >= 0)
        return found[std::size_t(at)].start;
    for (int k = at - 1; k >= 0; --k)
        if (found[std::size_t(k)].end >= 0)
            return found[std::size_t(k)].end;
    for (int k = at + 1; k < shown; ++k)
        if (found[std::size_t(k)].start >= 0)
            return found[std::size_t(k)].start;
    return 0;
}

int EndColumn(QStringView line, const QStringList& runs, int at) {
    const std::vector<Found> found = Align(line, runs);
    for (int k = std::min(at, int(found.size())) - 1; k >= 0; --k)
        if (found[std::size_t(k)].end >= 0)
            return found[std::size_t(k)].end;
    return CaretColumn(line, runs, at);
}

std::pair<int, int> WordAt(QStringView text, int at) {
    const auto inWord = [text](int k) {
        return k >= 0 && k < text.size() && (text[k].isLetterOrNumber() || text[k] == u'_');
    };
    at = std::clamp(at, 0, int(text.size()));
    if (!inWord(at) && inWord(at - 1))
        --at;
    if (!inWord(at))
        return {at, at};
    int start = at;
    int end = at;
    while (inWord(start - 1))
        --start;
    while (inWord(end))
        ++end;
    return {start, end};
}

}  // namespace textplace
