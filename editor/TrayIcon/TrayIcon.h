// TrayIcon moves the program into the notification area: when its window is
// minimised (with ActOnMinimize on) it shows an icon with the Hint as its tip
// and hides the window, so that the taskbar button goes too; a left press on
// the icon brings the window back, a right press opens PopupMenu above the
// pointer.
//
// Its destruction removes the icon and shows the window again if it hid it;
// the main window keeps it as a child or deletes it in its destructor.
//
// Where the desktop has no notification area, an icon there could never be
// pressed, so the window must stay reachable: minimising then leaves it an
// ordinary minimised window with its taskbar button, Visible stays false, and
// setting Visible to true only minimises it.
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
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool ActOnMinimize READ ActOnMinimize WRITE SetActOnMinimize)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QIcon Icon READ Icon WRITE SetIcon)
    Q_PROPERTY(QMenu* PopupMenu READ PopupMenu WRITE SetPopupMenu)

public:
    // Works on window, whose child it becomes. trayAvailable tells whether
    // the desktop has a notification area; tests put in their own answer.
    explicit TrayIcon(QWidget* window, std::function<bool()> trayAvailable =
                                           &QSystemTrayIcon::isSystemTrayAvailable);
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

public slots:
    void AddToTray();
    void RemoveFromTray();
    void RefreshTray();
    // Run once the window has been minimised.
    void AppMinimize();
    void ShowTrayMenu();
    // A press on the icon: a click restores, a context request shows the
    // menu, anything else (the second half of a double click) does nothing.
    void IconActivated(QSystemTrayIcon::ActivationReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Cleared when the window starts its destruction, before its children
    // go, so that a component destroyed with it leaves it alone.
    QWidget* window_;
    std::function<bool()> trayAvailable_;
    QSystemTrayIcon* systemIcon_;
    // Whether the icon is shown and the window hidden.
    bool visible_ = false;
    bool actOnMinimize_ = false;
    QString hint_;
    QIcon icon_;
    QPointer<QMenu> popupMenu_;
};

// The main window's TrayIcon: hint "Quillmark", the program's icon, the tray
// menu, minimise to the tray on. A child of the window.
TrayIcon* CreateProgramTrayIcon(QWidget* mainWindow, QMenu* trayMenu);
