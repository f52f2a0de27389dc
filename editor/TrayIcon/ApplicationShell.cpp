#include "TrayIcon/ApplicationShell.h"

void ApplicationShell::BindMinimize(const void* owner, std::function<void()> handler) {
    minimizeOwner_ = owner;
    onMinimize_ = std::move(handler);
}

void ApplicationShell::ReleaseMinimize(const void* owner) {
    if (minimizeOwner_ != owner)
        return;
    minimizeOwner_ = nullptr;
    onMinimize_ = nullptr;
}

void ApplicationShell::NotifyMinimized() {
    // A copy: the handler may bind another one while it runs.
    const auto handler = onMinimize_;
    if (handler)
        handler();
}
