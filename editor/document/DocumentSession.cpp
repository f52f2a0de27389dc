#include "document/DocumentSession.h"

#include "document/SessionFile.h"
#include "document/TextMirror.h"
#include "platform/FileError.h"
#include "platform/MemoryRoom.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"
#include "platform/UserFiles.h"
#include "platform/WholeFile.h"
#include "widgets/AccessibleControls.h"
#include "widgets/Desktop.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSessionManager>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <new>

namespace {

const QString kTitle = QStringLiteral("Quillmark");
const QString kTitlePrefix = QStringLiteral("Quillmark - ");
// The recovery copy is written at most this long after a change.
constexpr std::chrono::milliseconds kRecoveryDelay(2000);
std::optional<std::chrono::milliseconds> recoveryDelayForTesting;
// Files from this size on are loaded with a progress window.
constexpr qint64 kProgressFromBytes = qint64(4) * 1024 * 1024;

QString UsualAutosaveFile() {
    return userfiles::Path(userfiles::UserFile::Autosave);
}

QString OpenFilter() {
    // "*.rc*.html" is one pattern and "*htm" matches every name ending in htm.
    return u"Доступные файлы (*.txt *.ini *.pas *.bak *.rc*.html *htm);;Все файлы (*)"_qs;
}

QString SaveFilter() {
    return u"Текстовые файлы (*.txt)"_qs;
}

QString OutOfMemoryForCopy(const QString& file) {
    return u"Недостаточно памяти, чтобы сохранить текст в файл «%1». Текст в окне не изменён."_qs
        .arg(file);
}

QString RestoreRefusal(const QString& file, const QString& size) {
    return u"Недостаточно памяти, чтобы восстановить текст из файла «%1» (%2). "
           u"Редактор открыт пустым, файл не изменён."_qs.arg(file, size);
}

QString OpenRefusal(const QString& file, const QString& size) {
    return u"Недостаточно памяти, чтобы открыть файл «%1» (%2). Текст не изменён."_qs.arg(file,
                                                                                          size);
}

QString ChangedOnDiskQuestion(const QString& file) {
    return u"Файл «%1» изменён на диске другой программой после того, как был открыт или "
           u"сохранён здесь. Заменить его текстом из редактора?"_qs.arg(file);
}

QString NotSavedOverChange(const QString& file) {
    return u"Файл «%1» не сохранён: на диске осталась его изменённая версия."_qs.arg(file);
}

QString MadeAgain(const QString& file) {
    return u"Файл «%1» был удалён с диска и создан заново."_qs.arg(file);
}

bool SameFile(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString FileSize(const QString& file) {
    return memoryroom::SizeCaption(QFileInfo(file).size());
}

// The dropped file's path as the title shows it: only A to Z lower-cased.
QString LowerAsciiLetters(QString path) {
    for (QChar& c : path)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return path;
}

}  // namespace

DocumentSession::DocumentSession(MemoEdit* editor, QWidget* dialogWindow, QObject* parent)
    : QObject(parent),
      editor_(editor),
      dialogWindow_(dialogWindow),
      recoveryTimer_(new QTimer(this)),
      recoveryCopy_(new QFutureWatcher<std::optional<AutosaveFailure>>(this)),
      // Taking the text for a copy must not hold up typing in a long text.
      mirror_(new TextMirror(editor->document())),
      title_(kTitle) {
    recoveryTimer_->setSingleShot(true);
    recoveryTimer_->setInterval(recoveryDelayForTesting.value_or(kRecoveryDelay));
    connect(recoveryTimer_, &QTimer::timeout, this, &DocumentSession::writeRecoveryCopy);
    connect(recoveryCopy_, &QFutureWatcherBase::finished, this,
            &DocumentSession::recoveryCopyWritten);
    // Logging out closes the program without a close: save as a close would.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { saveAtExit(); });
}

bool DocumentSession::saveAtExit() {
    if (finishEdits_)
        finishEdits_();
    return saveAutosave();
}

DocumentSession::~DocumentSession() {
    // The worker holds its own copy of the text; it finishes its write.
    recoveryCopy_->waitForFinished();
}

void DocumentSession::restore() {
    file_ = std::make_unique<SessionFile>(UsualAutosaveFile());
    const QString autosave = autosaveFile();
    if (!QFileInfo::exists(autosave))
        return;
    try {
        const QString text = textfile::Read(autosave);
        if (!editor_->roomFor(text, [&autosave](const QString&) {
                return RestoreRefusal(autosave, FileSize(autosave));
            })) {
            // Kept for a start with more memory; the editor starts empty.
            autosaveRestoreFailed_ = true;
            return;
        }
        editor_->setText(text);
    } catch (const FileError& error) {
        autosaveRestoreFailed_ = true;
        ShowErrorBox(dialogWindow_, error);
    } catch (const std::bad_alloc&) {
        // The editor starts empty; the file stays for a start with more memory.
        editor_->setText(QString());
        autosaveRestoreFailed_ = true;
        ShowErrorBox(dialogWindow_, RestoreRefusal(autosave, FileSize(autosave)));
    }
}

QString DocumentSession::autosaveFile() const {
    return file_ ? file_->path() : UsualAutosaveFile();
}

int DocumentSession::copyNumber() const {
    return file_ ? file_->number() : 1;
}

void DocumentSession::showCopyNote(QStatusBar* status) const {
    if (copyNumber() <= 1)
        return;
    const QString file = autosaveFile();
    auto* note = new QLabel(u"Программа уже запущена: текст этого окна сохраняется в %1"_qs.arg(
                                QFileInfo(file).fileName()),
                            status);
    note->setObjectName("SessionNote");
    note->setToolTip(QDir::toNativeSeparators(file));
    status->addPermanentWidget(note);
    Announce(status, note->text());
}

void DocumentSession::setTitle(const QString& title, const QString& pathForSave) {
    title_ = title;
    pathForSave_ = pathForSave;
    emit titleChanged(title);
}

void DocumentSession::newText() {
    editor_->replaceText(QString());
    format_ = {};
    diskFile_.clear();
    diskStamp_.reset();
    setTitle(kTitlePrefix + u"безымянный"_qs);
}

bool DocumentSession::loadTextFile(const QString& path) {
    // A copy still due is written now: during a long load the editor holds
    // half a text, which must not become the copy.
    if (recoveryTimer_->isActive()) {
        recoveryTimer_->stop();
        writeRecoveryCopy();
    }
    // A file this large takes more than a moment to read and lay out: a
    // progress window shows that the program is at work.
    std::unique_ptr<QProgressDialog> progress;
    if (QFileInfo(path).size() >= kProgressFromBytes) {
        progress = std::make_unique<QProgressDialog>(
            u"Загрузка файла %1"_qs.arg(QFileInfo(path).fileName()), QString(), 0, 100,
            dialogWindow_);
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
        textfile::Format format;
        // Taken before the read: a change while it reads counts as one after.
        const std::optional<wholefile::Stamp> stamp = wholefile::StampOf(path);
        const QString text = textfile::Read(path, &format);
        if (!editor_->roomFor(
                text, [&path](const QString&) { return OpenRefusal(path, FileSize(path)); })) {
            progress.reset();
            return false;
        }
        if (progress)
            progress->setValue(10);
        editor_->replaceText(text, [&progress](qsizetype done, qsizetype total) {
            if (progress)
                progress->setValue(10 + int(90 * done / std::max<qsizetype>(total, 1)));
        });
        format_ = format;
        diskFile_ = path;
        diskStamp_ = stamp;
    } catch (const FileError& error) {
        progress.reset();
        ShowErrorBox(dialogWindow_, error);
        return false;
    } catch (const std::bad_alloc&) {
        progress.reset();
        ShowErrorBox(dialogWindow_, OpenRefusal(path, FileSize(path)));
        return false;
    }
    return true;
}

void DocumentSession::open() {
    const QString path = TheDesktop().openFile(dialogWindow_, programfolder::Path(), OpenFilter());
    if (path.isEmpty())
        return;
    openFile(path);
}

void DocumentSession::openFile(const QString& path) {
    setTitle(path);
    if (!loadTextFile(path))
        return;
    setTitle(kTitlePrefix + path);
    editor_->moveCursor(QTextCursor::Start);
    emit fileUsed(path);
}

void DocumentSession::loadDroppedFile(const QString& path) {
    // The title keeps its lower-cased form; saving needs the real path, as
    // Linux file names tell letter case apart.
    // Loaded, it reads as after Ctrl+O: the program's name, then the file.
    const QString shown = LowerAsciiLetters(path);
    setTitle(shown, path);
    if (!loadTextFile(path))
        return;
    setTitle(kTitlePrefix + shown, path);
    emit fileUsed(path);
}

void DocumentSession::saveAs() {
    const QString proposed = pathForSave_.isEmpty() ? title_ : pathForSave_;
    const QString name = TheDesktop().saveFile(dialogWindow_, proposed, SaveFilter());
    if (name.isEmpty())
        return;
    // The filter's extension, unless the name has one of its own.
    const QString file = QFileInfo(name).suffix().isEmpty() ? name + ".txt" : name;
    // The text's own file: another program may have written it meanwhile,
    // or deleted it.
    bool madeAgain = false;
    if (!diskFile_.isEmpty() && SameFile(file, diskFile_)) {
        const std::optional<wholefile::Stamp> now = wholefile::StampOf(file);
        madeAgain = !now;
        if (now && now != diskStamp_ &&
            !TheDesktop().askYesNo(dialogWindow_, ChangedOnDiskQuestion(file))) {
            emit statusMessage(NotSavedOverChange(file));
            return;
        }
    }
    textfile::Format written;
    try {
        // In the form the file was read in, where the text fits it.
        written = textfile::Write(file, editor_->text(), format_);
    } catch (const FileError& error) {
        ShowErrorBox(dialogWindow_, error);
        return;
    }
    diskFile_ = file;
    diskStamp_ = wholefile::StampOf(file);
    setTitle(kTitlePrefix + name);
    emit fileUsed(QFileInfo(file).absoluteFilePath());
    const bool fellBack = format_.encoding == textfile::Encoding::Windows1251 &&
                          written.encoding == textfile::Encoding::Utf8;
    format_ = written;
    if (fellBack)
        emit statusMessage(
            u"Текст содержит символы, которых нет в кодировке Windows-1251: файл сохранён в UTF-8"_qs);
    else if (madeAgain)
        emit statusMessage(MadeAgain(file));
}

void DocumentSession::OverrideRecoveryDelayForTesting(
    std::optional<std::chrono::milliseconds> delay) {
    recoveryDelayForTesting = delay;
}

void DocumentSession::textEdited() {
    // Not restarted by further changes: a change is never more than the
    // delay away from its copy, however long the typing goes on.
    if (!recoveryTimer_->isActive())
        recoveryTimer_->start();
}

bool DocumentSession::autosaveMayBeReplaced() const {
    return !autosaveRestoreFailed_ || editor_->document()->isModified();
}

void DocumentSession::writeRecoveryCopy() {
    if (loadingText_) {
        recoveryTimer_->start();  // the editor holds half a text yet
        return;
    }
    if (!autosaveMayBeReplaced())
        return;
    if (recoveryCopy_->isRunning()) {
        recoveryCopyDue_ = true;
        return;
    }
    TextMirror::Pieces raw;
    try {
        raw = mirror_->take();
    } catch (const std::bad_alloc&) {
        reportRecoveryCopyFailure({OutOfMemoryForCopy(autosaveFile()), true});
        return;
    }
    recoveryCopy_->setFuture(QtConcurrent::run(
        [path = autosaveFile(), raw = std::move(raw)]() mutable -> std::optional<AutosaveFailure> {
            try {
                QString text = TextMirror::Join(raw);
                raw.clear();
                return writeAutosaveFile(path, MemoEdit::TextFromRaw(std::move(text)));
            } catch (const std::bad_alloc&) {
                return AutosaveFailure{OutOfMemoryForCopy(path), true};
            }
        }));
}

void DocumentSession::recoveryCopyWritten() {
    std::optional<AutosaveFailure> failure;
    try {
        failure = recoveryCopy_->result();
    } catch (...) {
        // The worker's own catch covers its work; an allocation failing in
        // handing its result over comes back here as an exception.
        failure = AutosaveFailure{OutOfMemoryForCopy(autosaveFile()), true};
    }
    if (failure)
        reportRecoveryCopyFailure(*failure);
    if (recoveryCopyDue_) {
        recoveryCopyDue_ = false;
        writeRecoveryCopy();
    }
}

void DocumentSession::reportRecoveryCopyFailure(const AutosaveFailure& failure) {
    // Not a box every few seconds: the exit reports a failed write in one.
    // Running out of memory is told in a box once: the text stays on screen
    // and the copy is tried again at the next change.
    if (failure.outOfMemory && !outOfMemoryReported_) {
        outOfMemoryReported_ = true;
        ShowErrorBox(dialogWindow_, failure.message);
    }
    emit statusMessage(failure.message);
}

bool DocumentSession::saveAutosave() {
    recoveryTimer_->stop();
    // The exit's write is the last: a copy still being written finishes
    // first, and none is started after it.
    recoveryCopyDue_ = false;
    recoveryCopy_->waitForFinished();
    const std::optional<AutosaveFailure> failure = writeAutosave();
    if (failure)
        ShowErrorBox(dialogWindow_, failure->message);
    return !failure;
}

std::optional<DocumentSession::AutosaveFailure> DocumentSession::writeAutosave() {
    if (!autosaveMayBeReplaced())
        return std::nullopt;
    try {
        return writeAutosaveFile(autosaveFile(), editor_->text());
    } catch (const std::bad_alloc&) {
        return AutosaveFailure{OutOfMemoryForCopy(autosaveFile()), true};
    }
}

std::optional<DocumentSession::AutosaveFailure> DocumentSession::writeAutosaveFile(
    const QString& path, const QString& text) {
    try {
        // The autosave is the program's own file: a link in its place, to a
        // file anywhere or to none, is replaced, never written through.
        if (QFileInfo(path).isSymLink() && !QFile::remove(path))
            return AutosaveFailure{u"Не удаётся заменить ссылку «%1» файлом."_qs.arg(path), false};
        textfile::Write(path, text);
        return std::nullopt;
    } catch (const FileError& error) {
        return AutosaveFailure{error.message(), false};
    } catch (const std::bad_alloc&) {
        return AutosaveFailure{OutOfMemoryForCopy(path), true};
    }
}
