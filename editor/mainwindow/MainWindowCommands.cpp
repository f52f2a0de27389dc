// The commands of the main window: editing, insertion, browser, help. The
// file commands are the document session's.
#include "help/HelpCommand.h"
#include "mainwindow/Hints.h"
#include "mainwindow/InsertionRule.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/TagCommands.h"
#include "platform/Addresses.h"
#include "platform/FileError.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "tray/TrayIcon.h"
#include "widgets/Desktop.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"
#include "widgets/MemoEdit.h"

#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>

namespace {

QString BrowserFilter() {
    // Programs here carry no ".exe"; the first choice shows every file that could be one.
    return u"Исполняемые файлы (*);;Все файлы (*)"_qs;
}

}  // namespace

void MainWindow::wrapSelection(const QString& opening, const QString& closing) {
    const QTextCursor cursor = memo_->textCursor();
    EditorState state;
    state.text = memo_->text();
    state.selectionStart = cursor.selectionStart();
    state.selectionLength = cursor.selectionEnd() - cursor.selectionStart();
    const InsertionResult result = ApplyInsertion(state, opening, closing);
    memo_->setSelText(result.inserted);
    QTextCursor caret = memo_->textCursor();
    caret.setPosition(result.caret);
    memo_->setTextCursor(caret);
    // The insertion may come from the palette or the smileys window.
    activateWindow();
    memo_->setFocus();
}

void MainWindow::deleteSelection() {
    QTextCursor cursor = memo_->textCursor();
    cursor.removeSelectedText();
    memo_->setTextCursor(cursor);
}

void MainWindow::chooseEditorFont() {
    const std::optional<QFont> chosen = TheDesktop().chooseFont(this, fontDialogFont_);
    if (!chosen)
        return;
    fontDialogFont_ = *chosen;
    memo_->setFont(*chosen);
}

void MainWindow::chooseEditorColour() {
    const std::optional<QColor> chosen = TheDesktop().chooseColor(this, colourDialogColour_);
    if (!chosen)
        return;
    colourDialogColour_ = *chosen;
    editorColor_ = NumberFromColor(*chosen);
    applyEditorColours();
}

void MainWindow::chooseBrowser() {
    const QString path =
        TheDesktop().chooseBrowser(this, u"Укажите путь к файлу браузера"_qs, BrowserFilter());
    if (path.isEmpty())
        return;
    try {
        settings_->writeString(SettingKey::Browser, "'" + path + "'");
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
        return;
    }
}

void MainWindow::startBrowser() {
    // Read on every press, so a browser just chosen starts at once. The path
    // is one program name and the address one argument: nothing goes
    // through a shell. A failed start ("nil" before any choice) says nothing.
    const QString browser = settings_->readString(SettingKey::Browser, "nil");
    TheDesktop().startProgram(browser, {QString::fromLatin1(addresses::kForumHomePage)});
}

void MainWindow::showHelp() {
    OpenHelpFile(this);
}

void MainWindow::restoreFromTray() {
    if (trayIcon_ != nullptr)
        trayIcon_->setVisible(false);
}

QString MainWindow::editorText() const {
    return memo_->text();
}

void MainWindow::setPreviewAvailable(bool available) {
    previewButton_->setEnabled(available);
}
