// What the program asks of the user and the desktop: the modal choices (a
// file to open or save, a browser, a font, a colour), the programs it starts
// and the addresses it hands over. Every window takes these from here, so a
// test replaces them once for the whole process, the same way it replaces
// the program's folders (programfolder, userfiles) and the error box.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

struct Desktop {
    std::function<QString(QWidget*, const QString& folder, const QString& filter)> openFile;
    // No question before replacing a file: the save command replaces it,
    // and asks on its own only when the file changed on disk meanwhile.
    std::function<QString(QWidget*, const QString& proposedName, const QString& filter)> saveFile;
    std::function<QString(QWidget*, const QString& title, const QString& filter)> chooseBrowser;
    std::function<std::optional<QFont>(QWidget*, const QFont& initial)> chooseFont;
    std::function<std::optional<QColor>(QWidget*, const QColor& initial)> chooseColour;
    // A question answered Yes or No, No by default; true for Yes.
    std::function<bool(QWidget*, const QString& question)> askYesNo;
    // Starts a program directly, without a shell; false when it cannot.
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
    // Hands an address (a web page, a mail address) to the user's program
    // for it; false when the desktop could not.
    std::function<bool(const QUrl&)> openAddress;
    // Opens a local HTML document with the user's program for it; false,
    // without trying, where the desktop has none (see OpenPageWithDesktop).
    std::function<bool(const QUrl&)> openPage;
    // Whether the desktop has a notification area for the tray icon now.
    std::function<bool()> hasTray;
};

// The real desktop, or what a test put in its place.
const Desktop& TheDesktop();

// Tests: replaces the desktop until called again; nullopt brings the real
// one back. A choice the test leaves empty must not be asked for.
void OverrideDesktopForTesting(std::optional<Desktop> desktop);
