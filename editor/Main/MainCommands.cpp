// The commands of the main window: files, editing, insertion, preview,
// browser, help.
#include "About/HelpCommand.h"
#include "Browser/PreviewPage.h"
#include "Main/Hints.h"
#include "Main/InsertionRule.h"
#include "Main/Main.h"
#include "Main/MainSettings.h"
#include "Main/TagCommands.h"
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
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <new>

namespace {

const QString kTitle = QStringLiteral("Quillmark");
const QString kTitlePrefix = QStringLiteral("Quillmark - ");
// Files from this size on are loaded with a progress window.
constexpr qint64 kProgressFromBytes = qint64(4) * 1024 * 1024;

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

void MainWindow::WrapSelection(const QString& opening, const QString& closing) {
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

void MainWindow::setTitle(const QString& title, const QString& pathForSave) {
    setWindowTitle(title);
    pathForSave_ = pathForSave;
}

// New, Open and a drop replace the text as one undo step: Undo brings the
// previous text back, and the autosave never loses it without a trace.
void MainWindow::newText() {
    memo_->ReplaceText(QString());
    setTitle(kTitlePrefix + u"безымянный"_qs);
}

bool MainWindow::loadTextFile(const QString& path) {
    // A copy still due is written now: during a long load the editor holds
    // half a text, which must not become the copy.
    if (recoveryTimer_ != nullptr && recoveryTimer_->isActive()) {
        recoveryTimer_->stop();
        writeRecoveryCopy();
    }
    // A file this large takes more than a moment to read and lay out: a
    // progress window shows that the program is at work.
    std::unique_ptr<QProgressDialog> progress;
    if (QFileInfo(path).size() >= kProgressFromBytes) {
        progress = std::make_unique<QProgressDialog>(
            u"Загрузка файла %1"_qs.arg(QFileInfo(path).fileName()), QString(), 0, 100, this);
        progress->setObjectName("LoadProgress");
        progress->setWindowTitle(kTitle);
        progress->setCancelButton(nullptr);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    loadingText_ = true;
    const auto loaded = qScopeGuard([this] { loadingText_ = false; });
    try {
        const QString text = textfile::Read(path);
        if (progress)
            progress->setValue(10);
        memo_->ReplaceText(text, [&progress](qsizetype done, qsizetype total) {
            if (progress)
                progress->setValue(10 + int(90 * done / std::max<qsizetype>(total, 1)));
        });
    } catch (const FileError& error) {
        progress.reset();
        ShowErrorBox(this, error);
        return false;
    } catch (const std::bad_alloc&) {
        progress.reset();
        ShowErrorBox(
            this, u"Недостаточно памяти, чтобы открыть файл «%1». Текст не изменён."_qs.arg(path));
        return false;
    }
    return true;
}

void MainWindow::openFile() {
    const QString path = dialogs_.openFile(this, programfolder::Path(), OpenFilter());
    if (path.isEmpty())
        return;
    setTitle(path);
    if (!loadTextFile(path))
        return;
    setTitle(kTitlePrefix + path);
    memo_->moveCursor(QTextCursor::Start);
}

void MainWindow::saveAs() {
    const QString proposed = pathForSave_.isEmpty() ? windowTitle() : pathForSave_;
    const QString name = dialogs_.saveFile(this, proposed, SaveFilter());
    if (name.isEmpty())
        return;
    // The filter's extension, unless the name has one of its own.
    const QString file = QFileInfo(name).suffix().isEmpty() ? name + ".txt" : name;
    textfile::Encoding written;
    try {
        written = textfile::Write(file, memo_->Text());
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
        return;
    }
    setTitle(kTitlePrefix + name);
    if (written == textfile::Encoding::Utf8)
        statusBar()->showMessage(
            u"Текст содержит символы, которых нет в кодировке Windows-1251: файл сохранён в UTF-8"_qs);
}

void MainWindow::loadDroppedFile(const QString& path) {
    // The title keeps its lower-cased form; saving needs the real path, as
    // Linux file names tell letter case apart.
    setTitle(LowerAsciiLetters(path), path);
    loadTextFile(path);
}

void MainWindow::deleteSelection() {
    QTextCursor cursor = memo_->textCursor();
    cursor.removeSelectedText();
    memo_->setTextCursor(cursor);
}

void MainWindow::chooseEditorFont() {
    const std::optional<QFont> chosen = dialogs_.chooseFont(this, fontDialogFont_);
    if (!chosen)
        return;
    fontDialogFont_ = *chosen;
    memo_->setFont(*chosen);
}

void MainWindow::chooseEditorColour() {
    const std::optional<QColor> chosen = dialogs_.chooseColor(this, colorDialogColor_);
    if (!chosen)
        return;
    colorDialogColor_ = *chosen;
    editorColor_ = NumberFromColor(*chosen);
    applyEditorColors();
}

void MainWindow::insertFontTag() {
    WrapSelection(FontOpening(fontBox_->currentText()), "[/font]");
}

void MainWindow::insertSizeTag() {
    WrapSelection(SizeOpening(sizeBox_->currentText()), "[/size]");
}

void MainWindow::insertSmiley(const QString& code) {
    // The panel's click is left unhandled: it still follows anchors and local
    // pages itself.
    WrapSelection(" " + code + " ", QString());
}

void MainWindow::showSmileyCode() {
    const QString code = smileyPanel_->TitleUnderPointer();
    SetHint(smileyPanel_, code);
    statusBar()->showMessage(code);
}

void MainWindow::loadSmileyPanel() {
    try {
        smileyPanel_->LoadFromFile(programfolder::File("Program/Proimg_default.mlt"));
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
    }
}

void MainWindow::preview() {
    // Open already (the button is off then): F5 refreshes it in place.
    if (!previewButton_->isEnabled()) {
        emit previewRefreshRequested();
        return;
    }
    try {
        WritePreviewPage(memo_->Text(), PreviewPageFile());
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
        return;
    } catch (const std::bad_alloc&) {
        // A text too large to convert in the memory there is: the program
        // and its text stay.
        ShowErrorBox(this, u"Недостаточно памяти, чтобы построить просмотр. Текст не изменён."_qs);
        return;
    }
    QThread::msleep(200);
    emit previewRequested();
}

void MainWindow::chooseBrowser() {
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
}

void MainWindow::startBrowser() {
    // Read on every press, so a browser just chosen starts at once. The path
    // is one program name and the address one argument: nothing goes
    // through a shell. A failed start ("nil" before any choice) says nothing.
    const QString browser = settings_->ReadString("Browser", "Current", "nil");
    dialogs_.startProgram(browser, {QString::fromLatin1(addresses::kForumHomePage)});
}

void MainWindow::showHelp() {
    OpenHelpFile(this);
}

void MainWindow::restoreFromTray() {
    if (trayIcon_ != nullptr)
        trayIcon_->SetVisible(false);
}

QString MainWindow::editorText() const {
    return memo_->Text();
}

void MainWindow::setPreviewAvailable(bool available) {
    previewButton_->setEnabled(available);
}
