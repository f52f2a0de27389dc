/*
 * Each caret move restarts a zero-length single-shot timer, so a burst of moves ends in one
 * report, sent only if the line differs from the last one reported.
 */
#include "preview/CaretLine.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>

CaretLine::CaretLine(QPlainTextEdit* editor) : QObject(editor), editor_(editor) {
    due_.setSingleShot(true);
    due_.setInterval(0);
    connect(&due_, &QTimer::timeout, this, &CaretLine::report);
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, &due_, qOverload<>(&QTimer::start));
}

void CaretLine::report() {
    const int line = editor_->textCursor().blockNumber();
    if (line == line_)
        return;
    line_ = line;
    const double height = std::max(1, editor_->viewport()->height());
    // A caret top at 100 in a viewport 400 high gives 0.25.
    emit lineChanged(line, std::clamp(editor_->cursorRect().top() / height, 0.0, 1.0));
}
