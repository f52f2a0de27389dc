// TrayIcon moves the application into the notification area: when the
// application is minimised (with ActOnMinimize on) it puts an icon with the
// Hint as its tip there and hides the main window; a left press on the icon
// brings the application back, a right press opens PopupMenu.
//
// Use, in the main window (CreateProgramTrayIcon below does just this):
//
//     TrayIcon = new TrayIcon(this);
//     TrayIcon->setObjectName("TrayIcon");
//     TrayIcon->SetHint("Quillmark");
//     TrayIcon->SetIcon(QIcon(":/icons/quillmark.png"));
//     TrayIcon->SetPopupMenu(PopupMenu2);
//     TrayIcon->SetActOnMinimize(true);
//
// Its destruction removes the icon and brings a window it hid back; delete
// it in the window's destructor, or leave it to the window as its child.
// Setting Visible to false (the menu's "Восстановить") restores the window.
//
// Where the desktop has no notification area, an icon there could never be
// pressed, so the window must stay reachable: minimising then leaves it an
// ordinary minimised window with its taskbar button, and Visible stays
// false; setting Visible to true only minimises it.
#pragma once

#include "TrayIcon/ApplicationShell.h"
#include "TrayIcon/NotificationArea.h"
#include "TrayIcon/TrayMenu.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

class TrayIcon : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool ActOnMinimize READ ActOnMinimize WRITE SetActOnMinimize)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QIcon Icon READ Icon WRITE SetIcon)
    Q_PROPERTY(QMenu* PopupMenu READ PopupMenu WRITE SetPopupMenu)

public:
    // The program's: the application is the main window, the icon goes to
    // the desktop's notification area.
    explicit TrayIcon(QWidget* mainWindow);
    TrayIcon(QObject* owner, std::shared_ptr<ApplicationShell> shell,
             std::shared_ptr<NotificationArea> area,
             TrayMenuHost menuHost = TrayMenuHost::Desktop());
    ~TrayIcon() override;

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool ActOnMinimize() const { return actOnMinimize_; }
    void SetActOnMinimize(bool act) { actOnMinimize_ = act; }
    const QString& Hint() const { return hint_; }
    void SetHint(const QString& hint);
    const QIcon& Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);
    // Not owned; a menu destroyed meanwhile counts as none.
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    void AddToTray();
    void RemoveFromTray();
    void RefreshTray();
    void AppMinimize();
    void ShowTrayMenu();

    // The icon's messages: the callback with a left press restores, with a
    // right press shows the menu; everything else does nothing.
    virtual void TrayWndProc(unsigned message, unsigned mouseMessage);

    // The tip as the notification area gets it: the first 63 characters.
    static QString TipFor(const QString& hint);

private:
    std::shared_ptr<ApplicationShell> shell_;
    std::shared_ptr<NotificationArea> area_;
    TrayMenuHost menuHost_;
    bool visible_ = false;
    bool actOnMinimize_ = false;
    QString hint_;
    QIcon icon_;
    QPointer<QMenu> popupMenu_;
};

// The main window's TrayIcon: hint "Quillmark", the program's icon, the tray
// menu, minimise to the tray on. A child of the window.
TrayIcon* CreateProgramTrayIcon(QWidget* mainWindow, QMenu* trayMenu);
