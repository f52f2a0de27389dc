// Handing an address or a file to the desktop, which opens it with the
// user's program for it (browser, mail program, help viewer). The program
// reaches these through TheDesktop() (widgets/Desktop.h), which tests
// replace so that nothing is started.
#pragma once

#include <QUrl>

#include <functional>

// Returns false when the desktop could not open the address.
using DesktopOpener = std::function<bool(const QUrl&)>;

bool OpenWithDesktop(const QUrl& url);

// Opens a local HTML document. False, without trying, where xdg-open would
// find no program for it: no program registered for text/html
// (`xdg-mime query default text/html`), no x-www-browser and no $BROWSER.
// Where xdg-open is missing, Qt looks for a browser itself.
bool OpenPageWithDesktop(const QUrl& url);

// Whether xdg-open has a program for HTML documents, as above.
bool XdgHasPageHandler();
