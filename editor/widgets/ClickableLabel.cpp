#include "widgets/ClickableLabel.h"

#include "widgets/AccessibleControls.h"
#include "widgets/Contrast.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    InstallAccessibleControls();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    f.setBold(true);
    setFont(f);
    applyColour();
}

QColor ClickableLabel::CaptionColour(const QPalette& palette) {
    return ReadableOn(palette.color(QPalette::Link), palette.color(QPalette::Window));
}

void ClickableLabel::applyColour() {
    // A style sheet, because the widget style may paint labels in its own colour.
    setStyleSheet(QStringLiteral("color: %1;").arg(CaptionColour(palette()).name()));
}

void ClickableLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The style sheet itself changes the palette: only the window's change counts.
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyColour();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ClickableLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit clicked();
            event->accept();
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}
