// Finding in the editor's document: every match is counted by a scan in
// slices (BlockScan), so that the window answers while a long text is read;
// next and previous move the selection to a match, wrapping round at the
// ends; Replace and Replace all change the text, the latter as one undo step.
// Replace all of a long text runs in slices too, line by line from the end:
// each slice edits for a few milliseconds and joins the same undo step, and
// the editor is read-only until the last.
#pragma once

#include "find/TextSearch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTextBlock>

class MemoEdit;
class QPlainTextEdit;

#include <optional>
#include <vector>

class BlockScan;
class MemoEdit;

class DocumentSearch : public QObject {
    Q_OBJECT

public:
    explicit DocumentSearch(MemoEdit* editor, QObject* parent = nullptr);
    // A replacement still running is finished first: the text is never left
    // half replaced.
    ~DocumentSearch() override;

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
        // While the count is still being made, the search for the next match
        // runs for kFindNextMilliseconds at most: none found by then, the
        // complete count will have the answer.
        bool pending = false;
    };
    static constexpr int kFindNextMilliseconds = 50;
    // Selects the next match after the caret (or the previous one before the
    // selection).
    Step findNext(bool backward);

    // Replaces the selected match, if the selection is one; true if it was.
    bool replaceCurrent(const QString& replacement, bool regularExpression);
    // Every match, as one undo step, at once; the number replaced.
    qsizetype replaceAll(const QString& replacement, bool regularExpression);

    // Every match, as one undo step, in slices from the event loop; a text
    // done within the first slice is done before this returns. The editor is
    // read-only until replaceAllFinished. An edit made meanwhile by other
    // means (a command, a file opened) stops it where it is: what it replaced
    // stays one undo step.
    void startReplaceAll(const QString& replacement, bool regularExpression);
    bool replacing() const { return replacing_.has_value(); }
    // The rest of a running replacement at once (the window closing).
    void finishReplacing();

    // The number of lines a slice of Replace all reads, in place of its time
    // limit, so that a short text takes many slices.
    static void OverrideReplaceSliceForTesting(std::optional<int> lines);
    // The longest a slice of Replace all edits before giving way; the
    // editor's reactions to its edits come on top.
    static constexpr int kReplaceSliceMilliseconds = 5;

signals:
    // The count grew or was made anew.
    void matchesChanged();
    // After each slice of a replacement that goes on: the matches replaced so far.
    void replaceAllProgressed(qsizetype replaced);
    // The replacement is over (or stopped by an edit from elsewhere).
    void replaceAllFinished(qsizetype replaced);

private:
    void recount();
    void visit(const QTextBlock& block);
    // outOfTime: set when `clock` passed kFindNextMilliseconds first.
    std::optional<Match> searchDocument(int from, bool backward, const QElapsedTimer& clock,
                                        bool* outOfTime) const;
    // One slice of a replacement, or all the rest.
    void replaceSlice(bool toTheEnd);
    void endReplacing();

    struct Replacing {
        QRegularExpression expression;  // as it was when started
        QString replacement;
        bool regularExpression = false;
        QTextBlock next;              // the line to do next, going back to the first
        qsizetype count = 0;          // replaced so far
        bool undoStepOpened = false;  // later slices join the first one's undo step
        bool madeReadOnly = false;
    };

    MemoEdit* editor_;
    // The editor may go first when a window is taken down.
    QPointer<QPlainTextEdit> editorAlive_;
    QRegularExpression expression_;
    BlockScan* scan_;
    std::vector<Match> matches_;
    bool complete_ = false;
    // A count anew is due after an edit; a few at once make one.
    class QTimer* recountTimer_;
    std::optional<Replacing> replacing_;
    bool applyingSlice_ = false;
    class QTimer* replaceTimer_;
};
