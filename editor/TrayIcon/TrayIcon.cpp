#include "TrayIcon/TrayIcon.h"

#include <QApplication>
#include <QCursor>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <utility>

namespace {

// Notification areas cut long tips or refuse them; 63 characters fit all.
constexpr qsizetype kTipLength = 63;

QString tipFor(const QString& hint) {
    qsizetype length = qMin(hint.size(), kTipLength);
    // Never half a character.
    if (length > 0 && length < hint.size() && hint[length - 1].isHighSurrogate())
        --length;
    return hint.left(length);
}

// What QMenuBar makes of a one-line caption in the current style.
int menuBarButtonHeight() {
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

}  // namespace

TrayIcon::TrayIcon(QWidget* window, std::function<bool()> trayAvailable)
    : QObject(window),
      window_(window),
      trayAvailable_(std::move(trayAvailable)),
      systemIcon_(new QSystemTrayIcon(this)),
      hint_(QGuiApplication::applicationDisplayName()) {
    RefreshTray();
    connect(systemIcon_, &QSystemTrayIcon::activated, this, &TrayIcon::IconActivated);
    window_->installEventFilter(this);
    connect(window_, &QObject::destroyed, this, [this] { window_ = nullptr; });
}

TrayIcon::~TrayIcon() {
    RemoveFromTray();
}

void TrayIcon::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    if (visible)
        AddToTray();
    else
        RemoveFromTray();
}

void TrayIcon::SetHint(const QString& hint) {
    if (hint == hint_)
        return;
    hint_ = hint;
    RefreshTray();
}

void TrayIcon::SetIcon(const QIcon& icon) {
    icon_ = icon;
    RefreshTray();
}

void TrayIcon::AddToTray() {
    if (!trayAvailable_()) {
        // No notification area: hiding the window would leave the user no
        // way back to it, so it becomes an ordinary minimised window.
        if (window_)
            window_->showMinimized();
        return;
    }
    systemIcon_->show();
    visible_ = true;
    if (!window_)
        return;
    window_->showMinimized();
    window_->hide();
}

void TrayIcon::RemoveFromTray() {
    systemIcon_->hide();
    // Only a window AddToTray hid is shown again.
    const bool wasInTray = std::exchange(visible_, false);
    if (!window_)
        return;
    if (wasInTray)
        window_->show();
    // A closed window stays closed: this brings back a minimised window, it
    // does not open one.
    if (window_->isVisible()) {
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
    }
}

void TrayIcon::RefreshTray() {
    // The system icon keeps them while hidden and shows them once shown.
    systemIcon_->setIcon(icon_);
    systemIcon_->setToolTip(tipFor(hint_));
}

void TrayIcon::AppMinimize() {
    // Without a notification area the window is already what it should be:
    // minimised, with its taskbar button.
    if (actOnMinimize_ && !visible_ && trayAvailable_())
        AddToTray();
}

void TrayIcon::ShowTrayMenu() {
    if (!popupMenu_)
        return;
    // Above the pointer, one menu-bar button per item, so that a menu of
    // ordinary items ends about where the pointer is. popup() rather than
    // exec(): a command of the menu may close the main window, which must not
    // happen inside a nested event loop; the menu closes itself on a click
    // elsewhere.
    const QPoint pointer = QCursor::pos();
    const int above = menuBarButtonHeight() * static_cast<int>(popupMenu_->actions().size());
    popupMenu_->popup({pointer.x(), pointer.y() - above});
}

void TrayIcon::IconActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger)
        RemoveFromTray();
    else if (reason == QSystemTrayIcon::Context)
        ShowTrayMenu();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Acted on once the change is over: showMinimized() shows the window
        // after changing its state, which would undo a hide done here.
        if (window_->isMinimized() && !(change->oldState() & Qt::WindowMinimized)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (window_ && window_->isMinimized())
                        AppMinimize();
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

TrayIcon* CreateProgramTrayIcon(QWidget* mainWindow, QMenu* trayMenu) {
    auto* trayIcon = new TrayIcon(mainWindow);
    trayIcon->setObjectName(QStringLiteral("TrayIcon"));
    trayIcon->SetHint(QStringLiteral("Quillmark"));
    trayIcon->SetIcon(QIcon(QStringLiteral(":/icons/quillmark.png")));
    trayIcon->SetPopupMenu(trayMenu);
    trayIcon->SetActOnMinimize(true);
    return trayIcon;
}
