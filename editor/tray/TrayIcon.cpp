#include "tray/TrayIcon.h"

#include "widgets/Desktop.h"

#include <QAction>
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

QString TipFor(const QString& hint) {
    qsizetype length = qMin(hint.size(), kTipLength);
    // Never half a character.
    if (length > 0 && length < hint.size() && hint[length - 1].isHighSurrogate())
        --length;
    return hint.left(length);
}

// What QMenuBar makes of a one-line caption in the current style.
int MenuBarButtonHeight() {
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

TrayIcon::TrayIcon(QWidget* window)
    : QObject(window),
      window_(window),
      systemIcon_(new QSystemTrayIcon(this)),
      hint_(QGuiApplication::applicationDisplayName()) {
    refreshTray();
    connect(systemIcon_, &QSystemTrayIcon::activated, this, &TrayIcon::iconActivated);
    window_->installEventFilter(this);
    connect(window_, &QObject::destroyed, this, [this] { window_ = nullptr; });
}

TrayIcon::~TrayIcon() {
    removeFromTray();
}

void TrayIcon::setVisible(bool visible) {
    if (visible == visible_)
        return;
    if (visible)
        addToTray();
    else
        removeFromTray();
}

void TrayIcon::setHint(const QString& hint) {
    if (hint == hint_)
        return;
    hint_ = hint;
    refreshTray();
}

void TrayIcon::setIcon(const QIcon& icon) {
    icon_ = icon;
    refreshTray();
}

void TrayIcon::addToTray() {
    if (!TheDesktop().hasTray()) {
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

void TrayIcon::removeFromTray() {
    systemIcon_->hide();
    // Only a window addToTray hid is shown again.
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

void TrayIcon::refreshTray() {
    // The system icon keeps them while hidden and shows them once shown.
    systemIcon_->setIcon(icon_);
    systemIcon_->setToolTip(TipFor(hint_));
}

void TrayIcon::appMinimize() {
    // Without a notification area the window is already what it should be:
    // minimised, with its taskbar button.
    if (actOnMinimize_ && !visible_ && TheDesktop().hasTray())
        addToTray();
}

void TrayIcon::showTrayMenu() {
    if (!popupMenu_)
        return;
    // Above the pointer, one menu-bar button per item, so that a menu of
    // ordinary items ends about where the pointer is. popup() rather than
    // exec(): a command of the menu may close the main window, which must not
    // happen inside a nested event loop; the menu closes itself on a click
    // elsewhere.
    const QPoint pointer = QCursor::pos();
    const int above = MenuBarButtonHeight() * static_cast<int>(popupMenu_->actions().size());
    popupMenu_->popup({pointer.x(), pointer.y() - above});
}

void TrayIcon::iconActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger)
        removeFromTray();
    else if (reason == QSystemTrayIcon::Context)
        showTrayMenu();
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
                        appMinimize();
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

TrayIcon* CreateProgramTrayIcon(QWidget* mainWindow, const std::function<void()>& about) {
    auto* trayIcon = new TrayIcon(mainWindow);
    trayIcon->setObjectName(QStringLiteral("TrayIcon"));
    trayIcon->setHint(QStringLiteral("Quillmark"));
    trayIcon->setIcon(QIcon(QStringLiteral(":/icons/quillmark.png")));
    trayIcon->setActOnMinimize(true);

    auto* menu = new QMenu(mainWindow);
    menu->setObjectName(QStringLiteral("PopupMenu2"));
    const auto item = [menu](const QString& caption, const char* name, auto run) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        QObject::connect(action, &QAction::triggered, menu, run);
    };
    item(u"Восстановить"_qs, "N9", [trayIcon] { trayIcon->setVisible(false); });
    item(u"О программе"_qs, "N11", about);
    item(u"Выход"_qs, "N10", [mainWindow] { mainWindow->close(); });
    trayIcon->setPopupMenu(menu);
    return trayIcon;
}
