#include "spell/SpellUnderliner.h"

#include "widgets/Contrast.h"

#include "spell/SpellChecker.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

using spelling::LineStart;
using spelling::WordSpan;

namespace {

// An edit is followed by more typing; scrolling wants its lines soon.
constexpr int kAfterEditMs = 150;
constexpr int kAfterScrollMs = 30;
// Of a line longer than the screen (a whole file without line breaks) only
// the part on screen and this much around it is checked.
constexpr int kMarginChars = 200;
// What a refresh may spend reading the lines above the screen before it lets
// the event loop run (keys, paints) and goes on.
constexpr int kLineStartsSliceMs = 5;

QTextCharFormat UnderlineFormat(const QColor& background) {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(SpellUnderliner::UnderlineColour(background));
    return format;
}

bool SameUnderlines(const QList<QTextEdit::ExtraSelection>& a,
                    const QList<QTextEdit::ExtraSelection>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].cursor.selectionStart() != b[i].cursor.selectionStart() ||
            a[i].cursor.selectionEnd() != b[i].cursor.selectionEnd())
            return false;
    }
    return true;
}

}  // namespace

SpellUnderliner::SpellUnderliner(QPlainTextEdit* editor, QObject* parent)
    : QObject(parent), editor_(editor) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SpellUnderliner::refreshNow);
    connect(editor_->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) {
                forgetFrom(position);
                // A key or two adds a character or two; a paste or a loaded
                // file types no word.
                lastEditEnd_ = added >= 1 && added <= 2 ? position + added : -1;
                schedule(kAfterEditMs);
            });
    // The editor scrolls itself to the caret with the scroll bar's signals
    // blocked; its update requests tell of every scroll.
    connect(editor_, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0 || rect.contains(editor_->viewport()->rect()))
            schedule(kAfterScrollMs);
    });
    connect(editor_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { schedule(kAfterScrollMs); });
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // The caret left the place of the last edit: no word is being typed,
        // also when it comes back.
        if (editor_->textCursor().position() != lastEditEnd_)
            lastEditEnd_ = -1;
        if (typedWordLeftOut_)
            schedule(kAfterEditMs);
    });
    editor_->viewport()->installEventFilter(this);
}

void SpellUnderliner::setChecker(SpellChecker* checker) {
    checker_ = checker;
    refreshNow();
}

void SpellUnderliner::schedule(int delayMs) {
    if (checker_ == nullptr)
        return;
    // A later, longer wait does not put off a refresh already due sooner.
    if (timer_.isActive() && timer_.remainingTime() <= delayMs)
        return;
    timer_.start(delayMs);
}

bool SpellUnderliner::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        schedule(kAfterScrollMs);
    return QObject::eventFilter(watched, event);
}

void SpellUnderliner::forgetFrom(int position) {
    // The line holding the change starts as before; the ones after may not.
    const int block = editor_->document()->findBlock(position).blockNumber();
    if (int(lineStarts_.size()) > block + 1)
        lineStarts_.resize(size_t(block + 1));
}

bool SpellUnderliner::learnLineStarts(int number, int budgetMs) {
    if (lineStarts_.empty())
        lineStarts_.push_back(LineStart::Prose);
    QElapsedTimer clock;
    clock.start();
    QTextBlock line = editor_->document()->findBlockByNumber(int(lineStarts_.size()) - 1);
    for (int read = 1; int(lineStarts_.size()) <= number && line.isValid(); ++read) {
        lineStarts_.push_back(spelling::NextLineStart(line.text(), lineStarts_.back()));
        line = line.next();
        if (budgetMs >= 0 && read % 256 == 0 && clock.elapsed() >= budgetMs)
            break;
    }
    return int(lineStarts_.size()) > number;
}

LineStart SpellUnderliner::lineStartOf(const QTextBlock& block) {
    learnLineStarts(block.blockNumber(), -1);
    return lineStarts_[size_t(block.blockNumber())];
}

void SpellUnderliner::refreshNow() {
    timer_.stop();
    typedWordLeftOut_ = false;
    QList<QTextEdit::ExtraSelection> underlines;
    if (checker_ != nullptr) {
        const QRect screen = editor_->viewport()->rect();
        const int top = editor_->cursorForPosition(screen.topLeft()).position();
        const int bottom = editor_->cursorForPosition(screen.bottomRight()).position();
        const int first = top - kMarginChars;
        const int last = bottom + kMarginChars;
        const int caret = editor_->textCursor().position();
        const QTextCharFormat format =
            UnderlineFormat(editor_->palette().color(QPalette::Active, QPalette::Base));
        if (!learnLineStarts(editor_->document()->findBlock(bottom).blockNumber(),
                             kLineStartsSliceMs)) {
            // The underlines there are stay (they move with the text) until
            // the lines above the screen have all been read.
            schedule(0);
            return;
        }
        for (QTextBlock block = editor_->document()->findBlock(top);
             block.isValid() && block.position() <= bottom; block = block.next()) {
            const QString text = block.text();
            const int at = block.position();
            for (const WordSpan& word : spelling::ScanLine(text, lineStartOf(block)).words) {
                if (at + word.end() < first || at + word.start > last)
                    continue;
                if (at + word.end() == caret && caret == lastEditEnd_) {
                    typedWordLeftOut_ = true;
                    continue;
                }
                if (checker_->isCorrect(text.sliced(word.start, word.length)))
                    continue;
                QTextEdit::ExtraSelection underline;
                underline.cursor = QTextCursor(editor_->document());
                underline.cursor.setPosition(at + int(word.start));
                underline.cursor.setPosition(at + int(word.end()), QTextCursor::KeepAnchor);
                underline.format = format;
                underlines.append(underline);
            }
        }
    }
    // Setting them repaints the editor; most refreshes change nothing.
    if (!SameUnderlines(underlines, editor_->extraSelections()))
        editor_->setExtraSelections(underlines);
}

QTextCursor SpellUnderliner::wordAt(const QPoint& viewportPoint) {
    const QTextCursor at = editor_->cursorForPosition(viewportPoint);
    const QTextBlock block = at.block();
    const int inBlock = at.position() - block.position();
    for (const WordSpan& word : spelling::ScanLine(block.text(), lineStartOf(block)).words) {
        if (word.start <= inBlock && inBlock <= word.end()) {
            QTextCursor selected(editor_->document());
            selected.setPosition(block.position() + int(word.start));
            selected.setPosition(block.position() + int(word.end()), QTextCursor::KeepAnchor);
            return selected;
        }
    }
    return {};
}

QColor SpellUnderliner::UnderlineColour(const QColor& background) {
    // Red as ever, as dark or as light as the editor's own colour needs.
    return ReadableOn(QColor(Qt::red), background);
}
