/*
 * Keeps a list of one expression's matches, sorted by position, and selects or replaces text by
 * it. recount empties the list and starts the scan, visit fills it, and the scan's finished signal
 * sets complete_; until then findNext reads the document itself against a clock. An edit makes the
 * list incomplete, and a timer counts anew. Replace all keeps its state in replacing_ and runs
 * through replaceSlice, which arms a timer for the next slice until endReplacing drops the state
 * and tells the listeners. applyingSlice_ sets a slice's own edits apart from those made
 * elsewhere, which end the replacement.
 */
#include "find/DocumentSearch.h"

#include "widgets/BlockScan.h"
#include "widgets/MemoEdit.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

std::optional<int> replaceSliceLines;

}  // namespace

void DocumentSearch::OverrideReplaceSliceForTesting(std::optional<int> lines) {
    replaceSliceLines = lines;
}

DocumentSearch::DocumentSearch(MemoEdit* editor, QObject* parent)
    : QObject(parent),
      editor_(editor),
      editorAlive_(editor),
      scan_(new BlockScan(
          editor->document(), [this](const QTextBlock& block) { visit(block); }, this)),
      recountTimer_(new QTimer(this)),
      replaceTimer_(new QTimer(this)) {
    replaceTimer_->setSingleShot(true);
    replaceTimer_->setInterval(0);
    connect(replaceTimer_, &QTimer::timeout, this, [this] { replaceSlice(false); });
    connect(scan_, &BlockScan::finished, this, [this] {
        complete_ = true;
        emit matchesChanged();
    });
    recountTimer_->setSingleShot(true);
    recountTimer_->setInterval(150);
    connect(recountTimer_, &QTimer::timeout, this, &DocumentSearch::recount);
    connect(editor_, &MemoEdit::textEdited, this, [this] {
        // Another edit may have taken the lines a replacement has yet to do.
        if (replacing_ && !applyingSlice_)
            endReplacing();
        if (!expression_.isValid() || expression_.pattern().isEmpty())
            return;
        // matches_ still holds positions from before the edit; with complete_ false, findNext
        // reads the text instead of them. Starting a running timer begins its 150 ms again, so the
        // count waits for a pause.
        complete_ = false;
        recountTimer_->start();
    });
}

DocumentSearch::~DocumentSearch() {
    // Whoever listens may be going too.
    const QSignalBlocker quiet(this);
    finishReplacing();
}

void DocumentSearch::setExpression(const QRegularExpression& expression) {
    expression_ = expression;
    recountTimer_->stop();
    recount();
}

void DocumentSearch::recount() {
    scan_->stop();
    matches_.clear();
    if (!expression_.isValid() || expression_.pattern().isEmpty()) {
        complete_ = true;
        emit matchesChanged();
        return;
    }
    complete_ = false;
    scan_->restart();
    if (!complete_)
        emit matchesChanged();
}

// The block's position turns an offset in the line into one in the document: a match at 4 in a
// block at 120 is stored as 124. Blocks must come in document order, for the binary searches rely
// on rising starts.
void DocumentSearch::visit(const QTextBlock& block) {
    const int at = block.position();
    const QString text = block.text();
    for (const LineMatch& m : FindInLine(text, expression_))
        matches_.push_back({at + int(m.start), int(m.length)});
}

// Both ends must agree with a match. With matches at 5, 20 and 40, each 3 long, a selection of 20
// to 23 gives 2, while 20 to 22 gives 0.
qsizetype DocumentSearch::currentNumber() const {
    const QTextCursor cursor = editor_->textCursor();
    if (!cursor.hasSelection())
        return 0;
    const int start = cursor.selectionStart();
    const auto it = std::lower_bound(matches_.begin(), matches_.end(), start,
                                     [](const Match& m, int s) { return m.start < s; });
    if (it == matches_.end() || it->start != start ||
        it->start + it->length != cursor.selectionEnd())
        return 0;
    return (it - matches_.begin()) + 1;
}

// Begins with the line that holds `from`, so matches on its wrong side are passed over there.
// Going back, a match has to end at or before `from`: in a block at 100 with matches 2 to 5 and 10
// to 13, a `from` of 110 rejects the one ending at 113 and gives 102.
std::optional<DocumentSearch::Match> DocumentSearch::searchDocument(int from, bool backward,
                                                                    const QElapsedTimer& clock,
                                                                    bool* outOfTime) const {
    QTextDocument* document = editor_->document();
    QTextBlock block = document->findBlock(from);
    while (block.isValid()) {
        // A pattern that matches nowhere would read all of a long text here
        // at once, slow lines and all.
        if (clock.elapsed() >= kFindNextMilliseconds) {
            *outOfTime = true;
            return std::nullopt;
        }
        const int at = block.position();
        const QList<LineMatch> found = FindInLine(block.text(), expression_);
        if (backward) {
            for (auto it = found.rbegin(); it != found.rend(); ++it)
                if (at + it->start + it->length <= from)
                    return Match{at + int(it->start), int(it->length)};
            block = block.previous();
        } else {
            for (const LineMatch& m : found)
                if (at + m.start >= from)
                    return Match{at + int(m.start), int(m.length)};
            block = block.next();
        }
    }
    return std::nullopt;
}

DocumentSearch::Step DocumentSearch::findNext(bool backward) {
    Step step;
    if (!expression_.isValid() || expression_.pattern().isEmpty() ||
        (complete_ && matches_.empty()))
        return step;
    const QTextCursor cursor = editor_->textCursor();
    const int from = backward ? cursor.selectionStart() : cursor.selectionEnd();
    std::optional<Match> match;
    if (complete_) {
        if (backward) {
            // Finds the first match that ends past `from` and takes the one before it: with
            // matches 5 to 8 and 20 to 23 and `from` 20, that is the one at 5. This needs the ends
            // to rise like the starts, which holds while matches do not overlap.
            auto it =
                std::lower_bound(matches_.begin(), matches_.end(), from,
                                 [](const Match& m, int f) { return m.start + m.length <= f; });
            if (it != matches_.begin())
                match = *(it - 1);
        } else {
            auto it = std::lower_bound(matches_.begin(), matches_.end(), from,
                                       [](const Match& m, int f) { return m.start < f; });
            if (it != matches_.end())
                match = *it;
        }
        if (!match) {
            step.wrapped = true;
            match = backward ? matches_.back() : matches_.front();
        }
    } else {
        QElapsedTimer clock;
        clock.start();
        bool outOfTime = false;
        match = searchDocument(from, backward, clock, &outOfTime);
        if (!match && !outOfTime) {
            step.wrapped = true;
            match = searchDocument(backward ? editor_->document()->characterCount() : 0, backward,
                                   clock, &outOfTime);
        }
        if (!match && outOfTime) {
            step.wrapped = false;
            step.pending = true;
            return step;
        }
    }
    if (!match)
        return step;
    step.found = true;
    QTextCursor select(editor_->document());
    select.setPosition(match->start);
    select.setPosition(match->start + match->length, QTextCursor::KeepAnchor);
    editor_->setTextCursor(select);
    editor_->ensureCursorVisible();
    return step;
}

// Matches the whole line again, not just the selected text, so that lookarounds and word
// boundaries see their surroundings and the captures are there for the replacement. Without a
// match of the same start and length nothing is changed.
bool DocumentSearch::replaceCurrent(const QString& replacement, bool regularExpression) {
    QTextCursor cursor = editor_->textCursor();
    if (replacing_ || !cursor.hasSelection() || !expression_.isValid())
        return false;
    const QTextBlock block = editor_->document()->findBlock(cursor.selectionStart());
    const int inBlock = cursor.selectionStart() - block.position();
    const int length = cursor.selectionEnd() - cursor.selectionStart();
    const QString text = block.text();
    auto it = expression_.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() == inBlock && match.capturedLength() == length) {
            cursor.insertText(ReplacementFor(match, replacement, regularExpression));
            // The cursor now stands after the inserted text, so a forward search does not look
            // inside it.
            editor_->setTextCursor(cursor);
            return true;
        }
        if (match.capturedStart() > inBlock)
            break;
    }
    return false;
}

// The number comes by the signal, sent within these calls. An earlier run is finished before
// connecting, so that its number is not taken for this one; the connection is cut because the
// lambda refers to a local.
qsizetype DocumentSearch::replaceAll(const QString& replacement, bool regularExpression) {
    finishReplacing();
    qsizetype count = 0;
    const auto finished = connect(this, &DocumentSearch::replaceAllFinished, this,
                                  [&count](qsizetype replaced) { count = replaced; });
    startReplaceAll(replacement, regularExpression);
    finishReplacing();
    disconnect(finished);
    return count;
}

void DocumentSearch::startReplaceAll(const QString& replacement, bool regularExpression) {
    if (replacing_)
        return;
    if (!expression_.isValid() || expression_.pattern().isEmpty()) {
        emit replaceAllFinished(0);
        return;
    }
    Replacing r;
    r.expression = expression_;
    r.replacement = replacement;
    r.regularExpression = regularExpression;
    // Line by line from the end, so that the positions of the lines before
    // stay as they are.
    r.next = editor_->document()->lastBlock();
    replacing_ = std::move(r);
    replaceSlice(false);
    if (replacing_ && !editor_->isReadOnly()) {
        // The lines still to do must stay where they are.
        editor_->setReadOnly(true);
        replacing_->madeReadOnly = true;
    }
}

void DocumentSearch::finishReplacing() {
    if (replacing_)
        replaceSlice(true);
}

void DocumentSearch::replaceSlice(bool toTheEnd) {
    // The lines to do went with the editor.
    if (!editorAlive_) {
        endReplacing();
        return;
    }
    Replacing& r = *replacing_;
    QElapsedTimer clock;
    clock.start();
    QTextCursor cursor(editor_->document());
    bool edited = false;
    int lines = 0;
    applyingSlice_ = true;
    while (r.next.isValid()) {
        if (!toTheEnd && (replaceSliceLines ? lines >= *replaceSliceLines
                                            : clock.elapsed() >= kReplaceSliceMilliseconds))
            break;
        ++lines;
        const QTextBlock block = r.next;
        r.next = block.previous();
        const QString text = block.text();
        const LineReplacement replaced =
            ReplaceInLine(text, r.expression, r.replacement, r.regularExpression);
        if (replaced.count == 0)
            continue;
        // The undo step is opened at the first change, so a text without matches gets none.
        // Joining takes whatever step came last, which is why an edit from elsewhere has to end
        // the replacement.
        if (!edited) {
            if (r.undoStepOpened)
                cursor.joinPreviousEditBlock();
            else
                cursor.beginEditBlock();
            r.undoStepOpened = edited = true;
        }
        // The selection stops before the line's end mark, so neighbouring lines are not merged.
        // Line breaks in the replacement add blocks behind r.next, which are not read again.
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + int(text.size()), QTextCursor::KeepAnchor);
        cursor.insertText(replaced.line);
        r.count += replaced.count;
    }
    // The document tells of the slice's changes here, as one.
    if (edited)
        cursor.endEditBlock();

    // Cleared after endEditBlock, because the signals for this slice go out during that call. From
    // there on r is left alone: a listener's endReplacing destroys what it refers to.
    applyingSlice_ = false;
    // A listener to the change may have ended it.
    if (!replacing_)
        return;
    if (!replacing_->next.isValid()) {
        endReplacing();
        return;
    }
    emit replaceAllProgressed(replacing_->count);
    replaceTimer_->start();
}

// The state is moved out and cleared before the signal, so that a listener sees replacing() false
// and can start another replacement. The timer is stopped because replaceSlice needs replacing_ to
// be set.
void DocumentSearch::endReplacing() {
    if (!replacing_)
        return;
    const Replacing done = std::move(*replacing_);
    replacing_.reset();
    replaceTimer_->stop();
    if (done.madeReadOnly && editorAlive_)
        editor_->setReadOnly(false);
    emit replaceAllFinished(done.count);
}
