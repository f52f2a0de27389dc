/*
 * Lays a see-through child widget over the editor's viewport and fills a translucent rectangle
 * over each match. setExpression stores the search and shows or hides the widget, while the
 * editor's updateRequest and the viewport's resize events keep its geometry equal to the
 * viewport's. paintEvent searches the lines on view afresh at each repaint, so no match positions
 * are kept that an edit could make stale.
 */
#include "find/MatchHighlights.h"

#include "find/TextSearch.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

MatchHighlights::MatchHighlights(QPlainTextEdit* editor)
    : QWidget(editor->viewport()), editor_(editor) {
    setObjectName("FindHighlights");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(editor->viewport()->rect());
    // A child widget is not resized along with its parent, so the viewport's own resize events
    // have to be watched.
    editor->viewport()->installEventFilter(this);
    // Scrolling may move the viewport's children with its pixels.
    connect(editor, &QPlainTextEdit::updateRequest, this, [this] {
        if (!isVisible())
            return;
        setGeometry(editor_->viewport()->rect());
        update();
    });
    hide();
}

void MatchHighlights::setExpression(const QRegularExpression& expression) {
    expression_ = expression;
    // A default QRegularExpression is valid but has an empty pattern, so validity alone would not
    // hide the widget.
    setVisible(expression_.isValid() && !expression_.pattern().isEmpty());
    update();
}

bool MatchHighlights::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_->viewport() && event->type() == QEvent::Resize)
        setGeometry(editor_->viewport()->rect());
    return QWidget::eventFilter(watched, event);
}

void MatchHighlights::paintEvent(QPaintEvent*) {
    if (!expression_.isValid() || expression_.pattern().isEmpty())
        return;
    QPainter painter(this);
    const QColor colour(255, 200, 0, 110);
    const int bottom = height();
    QTextDocument* document = editor_->document();
    // The first line on view: the one at the viewport's top left corner.
    QTextBlock block = editor_->cursorForPosition(QPoint(0, 0)).block();
    for (; block.isValid(); block = block.next()) {
        QTextCursor at(document);
        at.setPosition(block.position());
        // Cursor rectangles are in viewport coordinates, which are this widget's too. Stopping at
        // the first block below the bottom keeps the cost to the lines on view.
        if (editor_->cursorRect(at).top() > bottom)
            break;
        for (const LineMatch& m : FindInLine(block.text(), expression_)) {
            at.setPosition(block.position() + int(m.start));
            const QRect start = editor_->cursorRect(at);
            at.setPosition(block.position() + int(m.start + m.length));
            const QRect end = editor_->cursorRect(at);
            if (start.top() == end.top()) {
                painter.fillRect(
                    QRect(QPoint(start.left(), start.top()), QPoint(end.left(), end.bottom())),
                    colour);
            } else {
                // Wrapped over visual lines: to the edge, between, from the edge.
                painter.fillRect(
                    QRect(QPoint(start.left(), start.top()), QPoint(width(), start.bottom())),
                    colour);
                // With start.bottom() 19 and end.top() 40 this fills 20 rows, 20 to 39; with
                // end.top() 20 the two lines touch and nothing lies between.
                if (end.top() > start.bottom() + 1)
                    painter.fillRect(
                        QRect(0, start.bottom() + 1, width(), end.top() - start.bottom() - 1),
                        colour);
                painter.fillRect(QRect(QPoint(0, end.top()), QPoint(end.left(), end.bottom())),
                                 colour);
            }
        }
    }
}
