// Handing an address or a file to the desktop, which opens it with the
// user's program for it (browser, mail program, help viewer). Replaceable so
// that callers can be tried without starting anything.
#pragma once

#include <QUrl>

#include <functional>

// Returns false when the desktop could not open the address.
using DesktopOpener = std::function<bool(const QUrl&)>;

bool OpenWithDesktop(const QUrl& url);
