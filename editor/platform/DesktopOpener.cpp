#include "platform/DesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

bool OpenWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool XdgHasPageHandler() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (query.waitForFinished(3000) && query.exitStatus() == QProcess::NormalExit &&
        query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty())
        return true;
    // For a page without a registered program, xdg-open tries the browsers.
    return !qEnvironmentVariableIsEmpty("BROWSER") ||
           !QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty();
}

bool OpenPageWithDesktop(const QUrl& url) {
    // xdg-open itself reports success once started, whether or not it then
    // finds a program; so ask first.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty() &&
        !XdgHasPageHandler())
        return false;
    return OpenWithDesktop(url);
}
