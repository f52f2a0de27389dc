#include "TrayIcon/WidgetApplicationShell.h"

#include <QGuiApplication>
#include <QHash>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace {

QHash<QWidget*, std::weak_ptr<WidgetApplicationShell>>& shells() {
    static QHash<QWidget*, std::weak_ptr<WidgetApplicationShell>> registry;
    return registry;
}

}  // namespace

std::shared_ptr<WidgetApplicationShell> WidgetApplicationShell::ForWindow(QWidget* window) {
    auto& registry = shells();
    if (auto shell = registry.value(window).lock(); shell && shell->window() == window)
        return shell;
    auto shell = std::make_shared<WidgetApplicationShell>(window);
    registry.insert(window, shell);
    return shell;
}

WidgetApplicationShell::WidgetApplicationShell(QWidget* window) : window_(window) {
    window_->installEventFilter(this);
    connect(window_, &QObject::destroyed, this, [this] {
        forget();
        window_ = nullptr;
    });
}

WidgetApplicationShell::~WidgetApplicationShell() {
    if (window_) {
        window_->removeEventFilter(this);
        forget();
    }
}

void WidgetApplicationShell::forget() {
    auto& registry = shells();
    const auto it = registry.constFind(window_);
    if (it == registry.constEnd())
        return;
    // Expired: this shell is being destroyed and was the registered one.
    const auto registered = it->lock();
    if (!registered || registered.get() == this)
        registry.erase(it);
}

QString WidgetApplicationShell::Title() const {
    return QGuiApplication::applicationDisplayName();
}

void WidgetApplicationShell::Minimize() {
    if (window_)
        window_->showMinimized();
}

void WidgetApplicationShell::Restore() {
    // A closed window stays closed: restoring brings back a minimised
    // application, it does not open windows.
    if (!window_ || !window_->isVisible())
        return;
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

void WidgetApplicationShell::ShowTopLevel() {
    if (!window_ || !hiddenByShell_)
        return;
    hiddenByShell_ = false;
    window_->show();
}

void WidgetApplicationShell::HideTopLevel() {
    if (!window_ || !window_->isVisible())
        return;
    hiddenByShell_ = true;
    window_->hide();
}

bool WidgetApplicationShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Told once the state change is over: showMinimized() shows the
        // window after it has changed the state, which would undo a hide
        // done by the handler right away.
        if (window_->isMinimized() && !(change->oldState() & Qt::WindowMinimized))
            QMetaObject::invokeMethod(this, &WidgetApplicationShell::notifyIfStillMinimized,
                                      Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void WidgetApplicationShell::notifyIfStillMinimized() {
    if (window_ && window_->isMinimized())
        NotifyMinimized();
}
