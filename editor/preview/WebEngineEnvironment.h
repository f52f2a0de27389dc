// What the web engine needs before the application object exists.
#pragma once

#include <QByteArray>

#include <optional>

namespace webengine {

// Chromium's flags for this program when the user has set none: the program
// never talks to the network on its own, so no background fetches or
// component updates.
inline constexpr char kDefaultChromiumFlags[] =
    "--disable-background-networking --disable-component-update";

struct EnvironmentChanges {
    bool disableSandbox = false;              // set QTWEBENGINE_DISABLE_SANDBOX=1
    std::optional<QByteArray> chromiumFlags;  // set QTWEBENGINE_CHROMIUM_FLAGS
    bool enableAccessibility = false;         // set QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY=1
};

// Chromium refuses to start as root with its sandbox on, so the sandbox goes
// off only then. On Linux the engine hides the page from screen readers
// unless told otherwise, and the message shown is what the program is for:
// the page's tree is offered, built only while a screen reader is listening.
// Settings the user made in the environment are kept.
EnvironmentChanges PlanEnvironment(bool runsAsRoot, bool sandboxVariableSet, bool flagsVariableSet,
                                   bool accessibilityVariableSet);

}  // namespace webengine

// Applies the plan to this process's environment and shares OpenGL contexts
// between windows, as the web view requires. Call before QApplication exists.
void PrepareWebEngineEnvironment();
