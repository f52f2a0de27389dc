// Finding in the editor's document: every match is counted by a scan in
// slices (BlockScan), so that the window answers while a long text is read;
// next and previous move the selection to a match, wrapping round at the
// ends; Replace and Replace all change the text, the latter as one undo step.
#pragma once

#include "find/TextSearch.h"

#include <QObject>

#include <optional>
#include <vector>

class BlockScan;
class QPlainTextEdit;
class QTextBlock;

class DocumentSearch : public QObject {
    Q_OBJECT

public:
    explicit DocumentSearch(QPlainTextEdit* editor, QObject* parent = nullptr);

    // An invalid expression finds nothing. Counting starts at once.
    void setExpression(const QRegularExpression& expression);
    const QRegularExpression& expression() const { return expression_; }

    // Matches found so far, in document positions, in order.
    struct Match {
        int start;
        int length;
    };
    const std::vector<Match>& matches() const { return matches_; }
    bool complete() const { return complete_; }
    // 1-based number of the match the editor has selected; 0 for none.
    qsizetype currentNumber() const;

    struct Step {
        bool found = false;
        bool wrapped = false;  // went past the end (or the start) to get there
    };
    // Selects the next match after the caret (or the previous one before the
    // selection).
    Step findNext(bool backward);

    // Replaces the selected match, if the selection is one; true if it was.
    bool replaceCurrent(const QString& replacement, bool regularExpression);
    // Every match, as one undo step; the number replaced.
    qsizetype replaceAll(const QString& replacement, bool regularExpression);

signals:
    // The count grew or was made anew.
    void matchesChanged();

private:
    void recount();
    void visit(const QTextBlock& block);
    std::optional<Match> searchDocument(int from, bool backward) const;

    QPlainTextEdit* editor_;
    QRegularExpression expression_;
    BlockScan* scan_;
    std::vector<Match> matches_;
    bool complete_ = false;
    int lastRevision_ = -1;
    // A count anew is due after an edit; a few at once make one.
    class QTimer* recountTimer_;
};
