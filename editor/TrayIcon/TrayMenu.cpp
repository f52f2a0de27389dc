#include "TrayIcon/TrayMenu.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionMenuItem>

TrayMenuHost TrayMenuHost::Desktop() {
    return {
        [] { return QCursor::pos(); },
        [] { return MenuBarButtonHeight(); },
        // popup() rather than exec(): a command of the menu may close the
        // main window, which must not happen inside a nested event loop
        // started from the icon's message. A popup menu closes by itself
        // on a click elsewhere.
        [](QMenu* menu, const QPoint& topLeft) { menu->popup(topLeft); },
    };
}

QPoint TrayMenuTopLeft(const QPoint& pointer, int menuBarButtonHeight, int itemCount) {
    return {pointer.x(), pointer.y() - menuBarButtonHeight * itemCount};
}

int MenuBarButtonHeight() {
    // What QMenuBar makes of a one-line caption in the current style.
    const QFont font = QApplication::font("QMenuBar");
    QStyleOptionMenuItem option;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, QStringLiteral("Xy"));
    return QApplication::style()
        ->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, nullptr)
        .height();
}
