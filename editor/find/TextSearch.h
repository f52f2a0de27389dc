// The search rules of the find bar, over plain values: what the user typed
// and the three check boxes become one regular expression (or an error in
// Qt's words), matched line by line as the editor holds its lines. A match
// never spans a line break and is never empty.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

struct SearchOptions {
    bool caseSensitive = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

struct CompiledSearch {
    QRegularExpression expression;  // invalid when there is nothing to find
    QString error;                  // why the regular expression is refused; empty when it is not
    bool usable() const { return error.isEmpty() && expression.isValid(); }
};

// The steps a regular expression may take at one place in a line before it
// gives up there (and on the rest of the line): a few milliseconds of work.
inline constexpr int kSearchStepLimit = 100000;

CompiledSearch CompileSearch(const QString& text, const SearchOptions& options);

struct LineMatch {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const LineMatch&, const LineMatch&) = default;
};

// Every match in one line, left to right, none overlapping.
QList<LineMatch> FindInLine(QStringView line, const QRegularExpression& expression);

// What replaces one match: the text as typed, or, for a regular
// expression, with \0 to \9 standing for its groups, \n, \t and \\.
QString ReplacementFor(const QRegularExpressionMatch& match, const QString& replacement,
                       bool regularExpression);

struct LineReplacement {
    QString line;
    qsizetype count = 0;
};
// Every match of one line replaced.
LineReplacement ReplaceInLine(const QString& line, const QRegularExpression& expression,
                              const QString& replacement, bool regularExpression);

// "3 из 17"; "0 из 0" reads "Не найдено"; while the count is still being
// made the total is followed by "…".
QString MatchCountCaption(qsizetype current, qsizetype total, bool complete);
