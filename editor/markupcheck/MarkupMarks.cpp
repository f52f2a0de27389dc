/*
 * Draws dashed underlines on a transparent child widget laid over the editor's viewport, and
 * answers the viewport's tooltip events with the reason of the problem under the pointer. The
 * problems stay in the caller's vector: setProblems keeps only the pointer, which painting and
 * tooltips both read, so the vector must stay alive until another pointer or null is set. Null
 * turns both off. The event filter and the editor's updateRequest keep the widget the size of the
 * viewport.
 */
#include "markupcheck/MarkupMarks.h"

#include "markupcheck/CheckedText.h"
#include "widgets/Contrast.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

MarkupMarks::MarkupMarks(QPlainTextEdit* editor) : QWidget(editor->viewport()), editor_(editor) {
    setObjectName("MarkupMarks");
    // Clicks must reach the viewport beneath, and so do tooltip events, which is why those are
    // caught by the event filter on the viewport.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(editor->viewport()->rect());
    editor->viewport()->installEventFilter(this);
    // Scrolling may move the viewport's children with its pixels.
    connect(editor, &QPlainTextEdit::updateRequest, this, [this] {
        setGeometry(editor_->viewport()->rect());
        update();
    });
}

QColor MarkupMarks::MarkColour(const QColor& background) {
    return ReadableOn(QColor(0, 90, 230), background, 3.0);
}

void MarkupMarks::setProblems(const std::vector<tagforge::check::Problem>* problems) {
    problems_ = problems;
    update();
}

bool MarkupMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_->viewport()) {
        if (event->type() == QEvent::Resize)
            setGeometry(editor_->viewport()->rect());
        if (event->type() == QEvent::ToolTip && problems_ != nullptr) {
            auto* help = static_cast<QHelpEvent*>(event);
            const int at = editor_->cursorForPosition(help->pos()).position();
            if (const auto index = markupcheck::ProblemAt(*problems_, at)) {
                QToolTip::showText(help->globalPos(),
                                   QString::fromStdString((*problems_)[*index].reason),
                                   editor_->viewport());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MarkupMarks::paintEvent(QPaintEvent*) {
    if (problems_ == nullptr || problems_->empty())
        return;
    QPainter painter(this);
    QPen pen(MarkColour(editor_->palette().color(QPalette::Active, QPalette::Base)));
    pen.setWidth(2);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    QTextDocument* document = editor_->document();
    const int top = editor_->cursorForPosition(QPoint(0, 0)).position();
    const int bottom = editor_->cursorForPosition(QPoint(width(), height())).position();
    const int length = document->characterCount();
    // Skips problems ending before the first visible position, which needs the vector sorted by
    // position. With top at 100, a problem spanning 90 to 95 is skipped, while 95 to 105 is kept
    // though it starts above the view.
    auto it = std::lower_bound(
        problems_->begin(), problems_->end(), std::size_t(top),
        [](const tagforge::check::Problem& p, std::size_t at) { return p.start + p.length < at; });
    QTextCursor at(document);
    for (; it != problems_->end() && int(it->start) <= bottom; ++it) {
        // characterCount includes the final paragraph separator: ten characters give 11, so an end
        // at 10 is still a valid cursor position and 11 is not.
        if (int(it->start + it->length) >= length)
            break;  // from a text that has changed since
        at.setPosition(int(it->start));
        const QRect start = editor_->cursorRect(at);
        at.setPosition(int(it->start + it->length));
        const QRect end = editor_->cursorRect(at);
        const auto underline = [&](int left, int right, int y) {
            // Four pixels at least, so that an empty range still shows.
            painter.drawLine(left, y, std::max(left + 4, right), y);
        };
        if (start.top() == end.top()) {
            underline(start.left(), end.left(), start.bottom());
        } else {
            // Wrapped over visual lines: to the edge, then from the edge.
            underline(start.left(), width(), start.bottom());
            underline(0, end.left(), end.bottom());
        }
    }
}
