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
};

// Chromium refuses to start as root with its sandbox on, so the sandbox goes
// off only then. Settings the user made in the environment are kept.
EnvironmentChanges PlanEnvironment(bool runsAsRoot, bool sandboxVariableSet, bool flagsVariableSet);

}  // namespace webengine

// Applies the plan to this process's environment and shares OpenGL contexts
// between windows, as the web view requires. Call before QApplication exists.
void PrepareWebEngineEnvironment();
