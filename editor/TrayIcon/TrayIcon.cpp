#include "TrayIcon/TrayIcon.h"

#include "TrayIcon/SystemTrayArea.h"
#include "TrayIcon/WidgetApplicationShell.h"

#include <QWidget>

namespace {

// The tip field of the Windows notification record holds 63 characters and
// a terminating zero.
constexpr qsizetype kTipLength = 63;

}  // namespace

TrayIcon::TrayIcon(QWidget* mainWindow)
    : TrayIcon(mainWindow, WidgetApplicationShell::ForWindow(mainWindow->window()),
               std::make_shared<SystemTrayArea>()) {}

TrayIcon::TrayIcon(QObject* owner, std::shared_ptr<ApplicationShell> shell,
                   std::shared_ptr<NotificationArea> area, TrayMenuHost menuHost)
    : QObject(owner),
      shell_(std::move(shell)),
      area_(std::move(area)),
      menuHost_(std::move(menuHost)) {
    hint_ = shell_->Title();
    visible_ = false;
    area_->SetMessageHandler(
        [this](unsigned message, unsigned mouseMessage) { TrayWndProc(message, mouseMessage); });
    popupMenu_ = nullptr;
    // Replaces the handler of any component made before this one.
    shell_->BindMinimize(this, [this] { AppMinimize(); });
}

TrayIcon::~TrayIcon() {
    // No minimise may reach a destroyed component; a binding some later
    // component made is left alone.
    shell_->ReleaseMinimize(this);
    RemoveFromTray();
    area_->SetMessageHandler({});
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
    if (!area_->IsAvailable()) {
        // No notification area: hiding the window would leave the user no
        // way back to it, so it becomes an ordinary minimised window.
        shell_->Minimize();
        return;
    }
    area_->Add(icon_, TipFor(hint_));
    visible_ = true;
    shell_->Minimize();
    shell_->HideTopLevel();
}

void TrayIcon::RemoveFromTray() {
    area_->Delete();
    shell_->ShowTopLevel();
    shell_->Restore();
    visible_ = false;
}

void TrayIcon::RefreshTray() {
    if (visible_)
        area_->Modify(icon_, TipFor(hint_));
}

void TrayIcon::AppMinimize() {
    // Without a notification area the application is already what it
    // should be: minimised, with its taskbar button.
    if (actOnMinimize_ && !visible_ && area_->IsAvailable())
        AddToTray();
}

void TrayIcon::ShowTrayMenu() {
    if (!popupMenu_)
        return;
    // QMenu opens with its left edge at the point and closes itself on a
    // click elsewhere, so the Windows steps for alignment, the foreground
    // window and the closing empty message have nothing to do here.
    const QPoint pointer = menuHost_.pointerPos();
    const QPoint topLeft = TrayMenuTopLeft(pointer, menuHost_.menuBarButtonHeight(),
                                           static_cast<int>(popupMenu_->actions().size()));
    menuHost_.popup(popupMenu_, topLeft);
}

void TrayIcon::TrayWndProc(unsigned message, unsigned mouseMessage) {
    if (message != traymessage::kIconCallback)
        return;
    if (mouseMessage == traymessage::kLeftButtonDown)
        RemoveFromTray();
    else if (mouseMessage == traymessage::kRightButtonDown)
        ShowTrayMenu();
}

QString TrayIcon::TipFor(const QString& hint) {
    qsizetype length = qMin(hint.size(), kTipLength);
    // Never half a character.
    if (length > 0 && length < hint.size() && hint[length - 1].isHighSurrogate())
        --length;
    return hint.left(length);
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
