#include "spell/ProseWords.h"

#include "widgets/MarkupInText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace spelling {
namespace {

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// Inside a word only: "кто-то", "don't", "don’t".
bool IsJoiner(QChar c) {
    return c == u'-' || c == u'\'' || c == u'\u2019';
}

// Where a run of text ends that an address or a word may fill.
bool EndsRun(QChar c) {
    return c.isSpace() || c == u'[' || c == u']';
}

// A bracket token "[name...]" or "[/name...]" starting at `i`: one past its
// ']', or -1 when the bracket is plain punctuation.
qsizetype TagEnd(QStringView line, qsizetype i) {
    const qsizetype n = line.size();
    qsizetype j = i + 1;
    if (j < n && line[j] == u'/')
        ++j;
    if (j >= n || !(line[j].isLetter() || line[j] == u'*'))
        return -1;
    for (; j < n; ++j) {
        if (line[j] == u']')
            return j + 1;
        if (line[j] == u'[')
            return -1;
    }
    return -1;
}

bool IsAddress(QStringView run) {
    if (run.contains(u"://") || run.contains(u'@'))
        return true;
    qsizetype i = 0;
    while (i < run.size() && !IsWordChar(run[i]))
        ++i;
    const QStringView rest = run.mid(i);
    return rest.startsWith(u"www.", Qt::CaseInsensitive) ||
           rest.startsWith(u"mailto:", Qt::CaseInsensitive);
}

bool IsProse(QStringView word) {
    bool lower = false;
    int letters = 0;
    for (QChar c : word) {
        if (c.isNumber() || c == u'_')
            return false;
        if (c.isLetter()) {
            ++letters;
            lower = lower || !c.isUpper();
        }
    }
    // Single letters and abbreviations in capitals are not worth a red line.
    return letters > 1 && lower;
}

const QStringView kOpeners[] = {u"[code]", u"[codebox]"};
const QStringView kClosers[] = {u"[/code]", u"[/codebox]"};

LineStart OpenedBlock(QStringView tag) {
    if (tag.compare(kOpeners[0], Qt::CaseInsensitive) == 0)
        return LineStart::Code;
    if (tag.compare(kOpeners[1], Qt::CaseInsensitive) == 0)
        return LineStart::CodeBox;
    return LineStart::Prose;
}

// Where each smiley code starts and ends.
using CodeSpans = std::vector<std::pair<qsizetype, qsizetype>>;

// The line's smiley codes in order: the codes the converter turns into
// pictures, as its own markup reader finds them.
CodeSpans SmileyCodes(QStringView line) {
    CodeSpans codes;
    for (const tagforge::markup::Span& span : FindMarkupInText(line))
        if (span.kind == tagforge::markup::Kind::Smiley)
            codes.emplace_back(qsizetype(span.start), qsizetype(span.start + span.length));
    return codes;
}

// Words go to `words` when it is given.
LineStart Scan(QStringView line, LineStart state, QList<WordSpan>* words) {
    const qsizetype n = line.size();
    const CodeSpans smileys = words == nullptr ? CodeSpans() : SmileyCodes(line);
    auto smiley = smileys.begin();
    qsizetype i = 0;
    while (i < n) {
        if (state != LineStart::Prose) {
            const QStringView closer = kClosers[state == LineStart::Code ? 0 : 1];
            const qsizetype at = line.indexOf(closer, i, Qt::CaseInsensitive);
            if (at < 0)
                return state;
            i = at + closer.size();
            state = LineStart::Prose;
            continue;
        }
        const QChar c = line[i];
        if (c == u'[') {
            const qsizetype end = TagEnd(line, i);
            if (end < 0) {
                ++i;
                continue;
            }
            state = OpenedBlock(line.sliced(i, end - i));
            i = end;
            continue;
        }
        if (EndsRun(c)) {
            ++i;
            continue;
        }
        qsizetype runEnd = i;
        while (runEnd < n && !EndsRun(line[runEnd]))
            ++runEnd;
        if (words == nullptr || IsAddress(line.sliced(i, runEnd - i))) {
            i = runEnd;
            continue;
        }
        while (i < runEnd) {
            while (smiley != smileys.end() && smiley->first < i)
                ++smiley;
            if (smiley != smileys.end() && smiley->first == i) {
                i = std::min(smiley->second, runEnd);
                continue;
            }
            if (!IsWordChar(line[i])) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < runEnd) {
                if (IsWordChar(line[j]))
                    ++j;
                else if (IsJoiner(line[j]) && j + 1 < runEnd && IsWordChar(line[j + 1]))
                    j += 2;
                else
                    break;
            }
            if (IsProse(line.sliced(i, j - i)))
                words->append({i, j - i});
            i = j;
        }
    }
    return state;
}

}  // namespace

LineWords ScanLine(QStringView line, LineStart start) {
    LineWords result;
    result.next = Scan(line, start, &result.words);
    return result;
}

LineStart NextLineStart(QStringView line, LineStart start) {
    // Only a bracket can open or close a block.
    if (!line.contains(u'['))
        return start;
    return Scan(line, start, nullptr);
}

}  // namespace spelling
