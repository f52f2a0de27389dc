/*
 * Turns the typed text and options into one expression and applies it to single lines, keeping no
 * state between calls. CompileSearch gives either an expression or an error text, and the
 * expression then goes to FindInLine or ReplaceInLine. Both walk the matches in the same way and
 * skip empty ones, so what is found and what is replaced agree.
 */
#include "find/TextSearch.h"

CompiledSearch CompileSearch(const QString& text, const SearchOptions& options) {
    CompiledSearch result;
    // Empty text gives no error and an empty pattern, which FindInLine and ReplaceInLine treat as
    // no search.
    if (text.isEmpty())
        return result;
    QString pattern = options.regularExpression ? text : QRegularExpression::escape(text);
    // The group makes the bounds hold for the whole of a|b, not just its outer halves, and being
    // non-capturing it leaves the numbers of the user's groups unchanged.
    if (options.wholeWord)
        pattern = "(?<![\\w])(?:" + pattern + ")(?![\\w])";
    // An expression that backtracks without end ((a|aa)+c before "aaa…ax")
    // would hold the window for seconds at each line: past this many steps
    // at one place in a line it gives up there.
    qsizetype prefix = 0;
    // The limit only counts at the very start of the pattern, so it goes in after the word bounds.
    // Its length is kept to correct error offsets.
    if (options.regularExpression) {
        const QString limit = u"(*LIMIT_MATCH=%1)"_qs.arg(kSearchStepLimit);
        pattern.prepend(limit);
        prefix = limit.size();
    }
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.caseSensitive)
        flags |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression expression(pattern, flags);
    if (!expression.isValid()) {
        // The offset is in the pattern as typed, before the word bounds were added.
        qsizetype offset = expression.patternErrorOffset() - prefix;
        // 12 is the length of the text put before the pattern for whole words. With a 21-character
        // limit, a reported offset of 36 becomes 15, then 3, shown as position 4.
        if (options.wholeWord)
            offset -= 12;
        // An error reported in the added closing part is moved to the last typed character. The
        // text is not empty here, so the upper bound is never below 0.
        offset = std::clamp<qsizetype>(offset, 0, text.size() - 1);
        result.error =
            u"Ошибка в регулярном выражении: %1 (позиция %2)"_qs.arg(expression.errorString())
                .arg(offset + 1);
        return result;
    }
    expression.optimize();
    result.expression = expression;
    return result;
}

QList<LineMatch> FindInLine(QStringView line, const QRegularExpression& expression) {
    QList<LineMatch> matches;
    if (!expression.isValid() || expression.pattern().isEmpty())
        return matches;
    auto it = expression.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // A pattern such as x* also matches between characters, with length 0.
        if (match.capturedLength() > 0)
            matches.append({match.capturedStart(), match.capturedLength()});
    }
    return matches;
}

QString ReplacementFor(const QRegularExpressionMatch& match, const QString& replacement,
                       bool regularExpression) {
    if (!regularExpression)
        return replacement;
    QString result;
    result.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        // A lone backslash at the end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == replacement.size()) {
            result += c;
            continue;
        }
        // Just one digit is read: \12 is group 1 followed by the character 2. A group that took no
        // part in the match adds nothing.
        const QChar next = replacement[++i];
        if (next.isDigit())
            result += match.captured(next.digitValue());
        else if (next == u'n')
            result += u'\n';
        else if (next == u't')
            result += u'\t';
        else
            result += next;  // "\\" and any other escaped character stand for themselves
    }
    return result;
}

LineReplacement ReplaceInLine(const QString& line, const QRegularExpression& expression,
                              const QString& replacement, bool regularExpression) {
    LineReplacement result;
    if (!expression.isValid() || expression.pattern().isEmpty()) {
        result.line = line;
        return result;
    }
    // End of the part of line already dealt with. For "a1b2" with \d replaced by "#", it goes 0,
    // 2, 4 and the result is "a#b#" with count 2.
    qsizetype copied = 0;
    auto it = expression.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Leaves copied where it is, so the text around an empty match comes over with the next
        // slice.
        if (match.capturedLength() == 0)
            continue;
        result.line += QStringView(line).sliced(copied, match.capturedStart() - copied);
        result.line += ReplacementFor(match, replacement, regularExpression);
        copied = match.capturedEnd();
        ++result.count;
    }
    if (result.count == 0) {
        result.line = line;  // shared, not copied: most lines of a long text have no match
        return result;
    }
    result.line += QStringView(line).sliced(copied);
    return result;
}

QString MatchCountCaption(qsizetype current, qsizetype total, bool complete) {
    if (complete && total == 0)
        return u"Не найдено"_qs;
    const QString totalText = QString::number(total) + (complete ? "" : "…");
    // A current of 0 or less means no match is selected, so only the total is given; an unfinished
    // count of 0 reads "0… найдено".
    if (current <= 0)
        return u"%1 найдено"_qs.arg(totalText);
    return u"%1 из %2"_qs.arg(current).arg(totalText);
}
