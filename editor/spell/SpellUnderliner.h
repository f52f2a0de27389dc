// Red wavy lines under the misspelt words of an editor, drawn as the
// editor's extra selections. Only the text on screen is checked: after an
// edit (once typing pauses), a scroll or a resize. The word being typed at
// the caret is left alone until the caret leaves it.
//
// Whether a line starts inside a code block depends on every line above it;
// those answers are kept and recomputed from the first changed line on, only
// as far down as the screen reaches, a few milliseconds per turn of the event
// loop: the end of a long text just loaded is underlined a moment later
// instead of the editor stopping while every line above it is read.
#pragma once

#include "spell/ProseWords.h"

#include <QColor>
#include <QObject>
#include <QTextCursor>
#include <QTimer>

#include <vector>

class QPlainTextEdit;
class QTextBlock;
class SpellChecker;

class SpellUnderliner : public QObject {
    Q_OBJECT

public:
    SpellUnderliner(QPlainTextEdit* editor, QObject* parent);

    // The lines' red on the editor's background, with the contrast of text.
    static QColor UnderlineColour(const QColor& background);

    // No checker: no underlines.
    void setChecker(SpellChecker* checker);

    // Checks the text on screen now instead of after the pause.
    void refreshNow();

    // The prose word under a point of the editor's viewport, selected; a null
    // cursor over a tag, an address, code, a blank...
    QTextCursor wordAt(const QPoint& viewportPoint);

    spelling::LineStart lineStartOf(const QTextBlock& block);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule(int delayMs);
    void forgetFrom(int position);
    // Reads lines' starts on up to line `number` for at most budgetMs (none:
    // as long as it takes); whether that line's start is known now.
    bool learnLineStarts(int number, int budgetMs);

    QPlainTextEdit* editor_;
    SpellChecker* checker_ = nullptr;
    QTimer timer_;
    // Where each line starts, known for the first lines up to size().
    std::vector<spelling::LineStart> lineStarts_;
    // Where the last edit ended: a word ending there under the caret is the
    // one being typed.
    int lastEditEnd_ = -1;
    bool typedWordLeftOut_ = false;
};
