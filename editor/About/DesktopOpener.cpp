/*
 * Passes an address to Qt's desktop services and returns their answer unchanged.
 */
#include "About/DesktopOpener.h"

#include <QDesktopServices>

bool OpenWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
