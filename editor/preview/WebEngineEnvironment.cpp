/*
 * Works out which web engine settings to add to the environment and applies them. The decision is
 * a function of four plain booleans; the second function gathers these from the process and then
 * sets only the variables the plan asks for.
 */
#include "preview/WebEngineEnvironment.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <unistd.h>

namespace webengine {

EnvironmentChanges PlanEnvironment(bool runsAsRoot, bool sandboxVariableSet, bool flagsVariableSet,
                                   bool accessibilityVariableSet) {
    EnvironmentChanges changes;
    changes.disableSandbox = runsAsRoot && !sandboxVariableSet;
    changes.enableAccessibility = !accessibilityVariableSet;
    // A variable that is present but empty still counts as set, so even then chromiumFlags stays
    // without a value and nothing is written over it.
    if (!flagsVariableSet)
        changes.chromiumFlags = QByteArray(kDefaultChromiumFlags);
    return changes;
}

}  // namespace webengine

void PrepareWebEngineEnvironment() {
    const auto changes = webengine::PlanEnvironment(
        ::geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
        qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"),
        qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"));
    if (changes.disableSandbox)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (changes.chromiumFlags)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", *changes.chromiumFlags);
    if (changes.enableAccessibility)
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
