// The commands of the main window: files, editing, insertion, preview,
// browser, help.
#include "About/About.h"
#include "About/HelpCommand.h"
#include "AllSmiel/AllSmiel.h"
#include "Browser/Browser.h"
#include "Browser/PreviewPage.h"
#include "Main/Hints.h"
#include "Main/InsertionRule.h"
#include "Main/Main.h"
#include "Main/MainSettings.h"
#include "Main/TagCommands.h"
#include "Palette/Palette.h"
#include "TrayIcon/TrayIcon.h"
#include "platform/Addresses.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"
#include "widgets/MemoEdit.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTextCursor>
#include <QThread>

namespace {

const QString kTitle = QStringLiteral("Quillmark");
const QString kTitlePrefix = QStringLiteral("Quillmark - ");

QString OpenFilter() {
    // "*.rc*.html" is one pattern and "*htm" matches every name ending in htm.
    return u"Доступные файлы (*.txt *.ini *.pas *.bak *.rc*.html *htm);;Все файлы (*)"_qs;
}

QString SaveFilter() {
    return u"Текстовые файлы (*.txt)"_qs;
}

QString BrowserFilter() {
    // Programs here carry no ".exe"; the first choice shows every file that could be one.
    return u"Исполняемые файлы (*);;Все файлы (*)"_qs;
}

// The dropped file's path as the title shows it: only A to Z lower-cased.
QString LowerAsciiLetters(QString path) {
    for (QChar& c : path)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return path;
}

}  // namespace

void TForm1::WrapSelection(const QString& opening, const QString& closing) {
    const QTextCursor cursor = memo_->textCursor();
    EditorState state;
    state.text = memo_->Text();
    state.selectionStart = cursor.selectionStart();
    state.selectionLength = cursor.selectionEnd() - cursor.selectionStart();
    const InsertionResult result = ApplyInsertion(state, opening, closing);
    memo_->SetSelText(result.inserted);
    QTextCursor caret = memo_->textCursor();
    caret.setPosition(result.caret);
    memo_->setTextCursor(caret);
    // The insertion may come from the palette or the smileys window.
    activateWindow();
    memo_->setFocus();
}

void TForm1::N_newClick() {
    memo_->clear();
    setWindowTitle(kTitlePrefix + u"безымянный"_qs);
}

void TForm1::N_openClick() {
    const QString path = dialogs_.openFile(this, programfolder::Path(), OpenFilter());
    if (path.isEmpty())
        return;
    setWindowTitle(path);
    try {
        memo_->SetText(textfile::Read(path));
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
        return;
    }
    setWindowTitle(kTitlePrefix + path);
    memo_->moveCursor(QTextCursor::Start);
}

void TForm1::N_saveasClick() {
    const QString name = dialogs_.saveFile(this, windowTitle(), SaveFilter());
    if (name.isEmpty())
        return;
    textfile::Encoding written;
    try {
        written = textfile::Write(name + ".txt", memo_->Text());
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
        return;
    }
    setWindowTitle(kTitlePrefix + name);
    if (written == textfile::Encoding::Utf8)
        statusBar()->showMessage(
            u"Текст содержит символы, которых нет в кодировке Windows-1251: файл сохранён в UTF-8"_qs);
}

void TForm1::LoadDroppedFile(const QString& path) {
    setWindowTitle(LowerAsciiLetters(path));
    try {
        memo_->SetText(textfile::Read(path));
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
    }
}

void TForm1::N_exitClick() {
    close();
}
void TForm1::N_undoClick() {
    memo_->undo();
}
void TForm1::N_cutClick() {
    memo_->cut();
}
void TForm1::N_copyClick() {
    memo_->copy();
}
void TForm1::N_pasteClick() {
    memo_->paste();
}
void TForm1::N_selectallClick() {
    memo_->selectAll();
}

void TForm1::N_clearClick() {
    QTextCursor cursor = memo_->textCursor();
    cursor.removeSelectedText();
    memo_->setTextCursor(cursor);
}

void TForm1::FontClick() {
    const std::optional<QFont> chosen = dialogs_.chooseFont(this, fontDialogFont_);
    if (!chosen)
        return;
    fontDialogFont_ = *chosen;
    memo_->setFont(*chosen);
}

void TForm1::ColorClick() {
    const std::optional<QColor> chosen = dialogs_.chooseColor(this, colorDialogColor_);
    if (!chosen)
        return;
    colorDialogColor_ = *chosen;
    editorColor_ = NumberFromColor(*chosen);
    ApplyEditorColors();
}

void TForm1::SpeedButton1Click() {
    ApplyWordWrap();
}

void TForm1::ComboBox1Click() {
    WrapSelection(FontOpening(fontBox_->currentText()), "[/font]");
}

void TForm1::ComboBox2Click() {
    WrapSelection(SizeOpening(sizeBox_->currentText()), "[/size]");
}

void TForm1::ToolButton12Click() {
    if (form2_ != nullptr)
        form2_->Open();
}

void TForm1::SmailViewerHotSpotClick(const QString& src, bool& /*handled*/) {
    // Left unhandled, the panel still follows anchors and local pages itself.
    WrapSelection(" " + src + " ", QString());
}

void TForm1::SmailViewerImageOver() {
    const QString code = smailViewer_->TitleUnderPointer();
    SetHint(smailViewer_, code);
    statusBar()->showMessage(code);
}

void TForm1::SmailLabelClick() {
    try {
        smailViewer_->LoadFromFile(programfolder::File("Program/Proimg_default.mlt"));
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
    }
}

void TForm1::AllSmailesLabelClick() {
    if (form3_ != nullptr)
        form3_->OpenAllSmiles();
}

void TForm1::BBcodeHelpLabelClick() {
    if (form3_ != nullptr)
        form3_->OpenBBcodeHelp();
}

void TForm1::PreviewBtnClick() {
    try {
        WritePreviewPage(memo_->Text(), PreviewPageFile());
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
        return;
    }
    QThread::msleep(200);
    if (form4_ != nullptr)
        form4_->show();
}

void TForm1::BrowserClick() {
    const QString path =
        dialogs_.chooseBrowser(this, u"Укажите путь к файлу браузера"_qs, BrowserFilter());
    if (path.isEmpty())
        return;
    try {
        settings_->WriteString("Browser", "Current", "'" + path + "'");
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
        return;
    }
    FlushIniFile(settings_->fileName());
}

void TForm1::ToolButton36Click() {
    // Read on every press, so a browser just chosen starts at once. The path
    // is one program name and the address one argument: nothing goes
    // through a shell. A failed start ("nil" before any choice) says nothing.
    const QString browser = settings_->ReadString("Browser", "Current", "nil");
    dialogs_.startProgram(browser, {QString::fromLatin1(addresses::kForumHomePage)});
}

void TForm1::N_contentClick() {
    OpenHelpFile(this);
}

void TForm1::N_aboutClick() {
    if (aboutBox_ != nullptr)
        aboutBox_->exec();
}

void TForm1::N9Click() {
    if (trayIcon_ != nullptr)
        trayIcon_->SetVisible(false);
}
