// The application as a whole, as the tray icon component works on it:
// minimise and restore it, hide and show the window that carries its
// taskbar button, and one minimise notification, as the application object
// has one minimise handler.
#pragma once

#include <QString>

#include <functional>

class ApplicationShell {
public:
    virtual ~ApplicationShell() = default;

    // The application's title.
    virtual QString Title() const = 0;

    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    // Show and hide the window that carries the taskbar button.
    virtual void ShowTopLevel() = 0;
    virtual void HideTopLevel() = 0;

    // Binds the handler run whenever the application is minimised, replacing
    // whatever handler was bound; owner names who bound it.
    void BindMinimize(const void* owner, std::function<void()> handler);
    // Unbinds, but only while owner's handler is the one bound: a later
    // binding by someone else stays.
    void ReleaseMinimize(const void* owner);

protected:
    // The shell calls this when the application has been minimised.
    void NotifyMinimized();

private:
    const void* minimizeOwner_ = nullptr;
    std::function<void()> onMinimize_;
};
