// Where the tray menu opens: above the pointer, by one menu-bar button per
// item, so that a menu of ordinary items ends about where the pointer is.
#pragma once

#include <QPoint>

#include <functional>

class QMenu;

// The desktop services the tray menu needs; tests put their own in.
struct TrayMenuHost {
    std::function<QPoint()> pointerPos;
    std::function<int()> menuBarButtonHeight;
    std::function<void(QMenu* menu, const QPoint& topLeft)> popup;

    // The pointer, the style's menu-bar button and QMenu::popup.
    static TrayMenuHost Desktop();
};

// The menu's top-left corner: the pointer's x, and the pointer's y less one
// menu-bar button height per item.
QPoint TrayMenuTopLeft(const QPoint& pointer, int menuBarButtonHeight, int itemCount);

// The height of one button of a menu bar in the application's style.
int MenuBarButtonHeight();
