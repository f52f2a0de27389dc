// TrayIcon moves the program into the notification area: when its window is
// minimised (with actOnMinimize() on) it shows an icon with the hint
// (setHint) as its tip and hides the window, so that the taskbar button goes
// too; a left press on the icon brings the window back, a right press opens
// popupMenu() above the pointer.
//
// Its destruction removes the icon and shows the window again if it hid it;
// the main window keeps it as a child or deletes it in its destructor.
//
// Where the desktop has no notification area, an icon there could never be
// pressed, so the window must stay reachable: minimising then leaves it an
// ordinary minimised window with its taskbar button, visible() stays false,
// and setVisible(true) only minimises it.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

class QWidget;

class TrayIcon : public QObject {
    Q_OBJECT

public:
    // Works on window, whose child it becomes. Whether the desktop has a
    // notification area is asked of TheDesktop().
    explicit TrayIcon(QWidget* window);
    ~TrayIcon() override;

    bool visible() const { return visible_; }
    void setVisible(bool visible);
    bool actOnMinimize() const { return actOnMinimize_; }
    void setActOnMinimize(bool act) { actOnMinimize_ = act; }
    const QString& hint() const { return hint_; }
    void setHint(const QString& hint);
    const QIcon& icon() const { return icon_; }
    void setIcon(const QIcon& icon);
    // Not owned; a menu destroyed meanwhile counts as none.
    QMenu* popupMenu() const { return popupMenu_; }
    void setPopupMenu(QMenu* menu) { popupMenu_ = menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addToTray();
    void removeFromTray();
    void refreshTray();
    // Run once the window has been minimised.
    void appMinimize();
    void showTrayMenu();
    // A press on the icon: a click restores, a context request shows the
    // menu, anything else (the second half of a double click) does nothing.
    void iconActivated(QSystemTrayIcon::ActivationReason reason);

    // Cleared when the window starts its destruction, before its children
    // go, so that a component destroyed with it leaves it alone.
    QWidget* window_;
    QSystemTrayIcon* systemIcon_;
    // Whether the icon is shown and the window hidden.
    bool visible_ = false;
    bool actOnMinimize_ = false;
    QString hint_;
    QIcon icon_;
    QPointer<QMenu> popupMenu_;
};

// The main window's TrayIcon: hint "Quillmark", the program's icon, minimise
// to the tray on, and its menu (Восстановить, О программе, Выход; about runs
// the middle one). Both are children of the window.
TrayIcon* CreateProgramTrayIcon(QWidget* mainWindow, const std::function<void()>& about);
