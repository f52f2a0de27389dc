// The application shell over the program's main window: the window is the
// application's top-level window, and its being minimised is the
// application's minimise notification.
#pragma once

#include "TrayIcon/ApplicationShell.h"

#include <QObject>

#include <memory>

class QWidget;

class WidgetApplicationShell : public QObject, public ApplicationShell {
    Q_OBJECT

public:
    // The one shell of a window, so that every component on it shares one
    // minimise binding, as they would share the one application object.
    static std::shared_ptr<WidgetApplicationShell> ForWindow(QWidget* window);

    explicit WidgetApplicationShell(QWidget* window);
    ~WidgetApplicationShell() override;

    QString Title() const override;
    void Minimize() override;
    void Restore() override;
    void ShowTopLevel() override;
    void HideTopLevel() override;

    QWidget* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notifyIfStillMinimized();
    // Takes this shell out of the registry of ForWindow.
    void forget();

    // Cleared when the window starts its destruction (before its children
    // go), so that components destroyed with it leave it alone.
    QWidget* window_;
    // Whether HideTopLevel hid the window: ShowTopLevel brings back only
    // what it hid, never a window that was closed.
    bool hiddenByShell_ = false;
};
