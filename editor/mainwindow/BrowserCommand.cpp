/*
 * Stores the chosen program's path under the Browser key, and starts whatever that key holds with
 * the forum's address as argument. The settings are the only link between the two commands.
 */
#include "mainwindow/BrowserCommand.h"

#include "platform/Addresses.h"
#include "platform/FileError.h"
#include "platform/Settings.h"
#include "widgets/Desktop.h"
#include "widgets/ErrorBox.h"

namespace {

QString BrowserFilter() {
    // Programs here carry no ".exe"; the first choice shows every file that could be one.
    return u"Исполняемые файлы (*);;Все файлы (*)"_qs;
}

}  // namespace

void ChooseBrowser(QWidget* parent, Settings& settings) {
    const QString path =
        TheDesktop().chooseBrowser(parent, u"Укажите путь к файлу браузера"_qs, BrowserFilter());
    // An empty path leaves the stored setting as it was.
    if (path.isEmpty())
        return;
    try {
        // The value carries its own single quotes.
        settings.writeString(SettingKey::Browser, "'" + path + "'");
    } catch (const FileError& error) {
        ShowErrorBox(parent, error);
    }
}

void StartBrowser(const Settings& settings) {
    const QString browser = settings.readString(SettingKey::Browser);
    TheDesktop().startProgram(browser, {QString::fromLatin1(addresses::kForumHomePage)});
}
