#include "widgets/ClickableLabel.h"

#include "widgets/AccessibleControls.h"
#include "widgets/Contrast.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    InstallAccessibleControls();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    qApp->installEventFilter(this);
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
    // The desktop's palette: the label's own is the style sheet's once it has one.
    const QString sheet =
        QStringLiteral("color: %1;").arg(CaptionColour(QApplication::palette(this)).name());
    // Setting it changes the palette again; the same sheet is not set twice.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

bool ClickableLabel::eventFilter(QObject* watched, QEvent* event) {
    // The application hears of the desktop's new palette; a label with a
    // style sheet of its own does not.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        applyColour();
    return QLabel::eventFilter(watched, event);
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
