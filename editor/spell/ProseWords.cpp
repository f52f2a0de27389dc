#include "spell/ProseWords.h"

namespace spelling {
namespace {

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// Inside a word only: "кто-то", "don't", "don’t".
bool IsJoiner(QChar c) {
    return c == u'-' || c == u'\'' || c == u'\u2019';
}

bool IsSmileyNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'!';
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

// Smiley codes with letters: ":lol:", ":40:", ":mad!:", and ":D", ":P", ":o",
// ":x". One past the code, or -1.
qsizetype SmileyEnd(QStringView line, qsizetype i, qsizetype runEnd) {
    qsizetype j = i + 1;
    while (j < runEnd && IsSmileyNameChar(line[j]))
        ++j;
    if (j > i + 1 && j < runEnd && line[j] == u':')
        return j + 1;
    if (i + 1 < runEnd && QStringView(u"DPox").contains(line[i + 1]) &&
        (i + 2 >= runEnd || !IsWordChar(line[i + 2])))
        return i + 2;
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

// Words go to `words` when it is given.
LineStart Scan(QStringView line, LineStart state, QList<WordSpan>* words) {
    const qsizetype n = line.size();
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
            if (line[i] == u':') {
                const qsizetype end = SmileyEnd(line, i, runEnd);
                i = end < 0 ? i + 1 : end;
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
