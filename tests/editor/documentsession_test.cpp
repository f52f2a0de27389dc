// The message being edited, without the main window around it: the text of
// the last session, its recovery copy, the file commands and their titles.
// The desktop's choosers are replaced; errors are collected, not shown.
#include "document/DocumentSession.h"
#include "TestFiles.h"
#include "platform/MemoryRoom.h"
#include "platform/ProgramFolder.h"
#include "widgets/Desktop.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>
#include <memory>

namespace {

// The editor control and its session as the main window wires them: every
// change of the text is due for its recovery copy.
struct Session {
    // The order of the members matters: the editor is a child of the window and the session takes
    // pointers to both. Destruction runs backwards, so the session goes first, and the editor
    // leaves its parent before the window could try to delete it.
    QWidget window;
    MemoEdit memo{&window};
    DocumentSession document{&memo, &window};

    Session() {
        // Connected before restore(), so the signal is already being heard when the saved text
        // goes into the editor.
        QObject::connect(memo.document(), &QTextDocument::contentsChange, &document,
                         &DocumentSession::textEdited);
        document.restore();
    }
};

// The change time the file system gives a file written now.
qint64 ChangeTimeOfANewFile(const QString& path) {
    // The old file is removed first, so each call measures a file made anew. The result is in
    // nanoseconds, for example 2 s and 5 ns give 2000000005, or 0 when the file cannot be made or
    // examined.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    struct stat info {};
    if (::fstat(file.handle(), &info) != 0)
        return 0;
    return info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
}

}  // namespace

// Each test plays one or more runs of the program. It lays out files in a temporary folder, calls
// Start() to restore the autosave at Program/Temp.txt, edits the text or gives file commands, and
// then compares the bytes on disk, the title and the collected errors.
class DocumentSessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    // Filled by the error box replacement that init() installs. Tests compare its size after each
    // step, so an unexpected extra error fails as surely as a missing one.
    QStringList errors_;

    QString Path(const QString& relative) const { return folder_->filePath(relative); }

    static std::unique_ptr<Session> Start() { return std::make_unique<Session>(); }
    static MemoEdit* Memo(Session& session) { return &session.memo; }

    // Replaces the whole Desktop, so choosers a test set earlier no longer apply. The name is
    // captured by value because the chooser stays installed after this method has returned, until
    // the next override or cleanup().
    static void SaveAs(Session& session, const QString& name) {
        Desktop d;
        d.saveFile = [name](QWidget*, const QString&, const QString&) { return name; };
        OverrideDesktopForTesting(d);
        session.document.saveAs();
    }

private slots:
    // Qt Test calls this before each test and before each row of a data-driven one, so no file,
    // error or chooser carries over from one to the next.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        QVERIFY(QDir(folder_->path()).mkpath("Program"));
        programfolder::OverrideForTesting(folder_->path());
        errors_.clear();
        OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
        // Every chooser answers "cancelled" unless a test says otherwise.
        Desktop none;
        // An empty name is how a cancelled chooser answers. The yes/no question is left unset
        // here; a test that expects one sets askYesNo itself.
        none.openFile = [](QWidget*, const QString&, const QString&) { return QString(); };
        none.saveFile = none.openFile;
        OverrideDesktopForTesting(none);
    }

    void cleanup() {
        // Runs after a failed test as well. The replacements are global, and many choosers refer
        // to locals of the test that has just ended, so they must be taken out before anything
        // else can call them.
        OverrideErrorBoxForTesting({});
        OverrideDesktopForTesting(std::nullopt);
        programfolder::OverrideForTesting(QString());
        folder_.reset();
    }

    void cancelledChoosersChangeNothing() {
        auto form = Start();
        Memo(*form)->setText("text");
        form->document.open();
        form->document.saveAs();
        QCOMPARE(form->document.title(), QString("Quillmark"));
        QCOMPARE(Memo(*form)->text(), QString("text"));
        QVERIFY(errors_.isEmpty());
    }

    void textComesBackExactlyAfterARestart() {
        {
            // The block ends the first session before the file is read and the second one started,
            // so the text can have come back only through the file.
            auto form = Start();
            Memo(*form)->setText(u"Привет, [b]мир[/b]\nвторая строка\n\nконец"_qs);
            QVERIFY(form->document.saveAutosave());
        }
        const QByteArray saved = readBytes(Path("Program/Temp.txt"));
        // The autosave is Windows-1251 with CRLF line ends: the first letter П is the single byte
        // CF, and the empty line shows as two CRLF pairs in a row. Nothing is added after the last
        // line.
        QCOMPARE(saved, QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, [b]\xEC\xE8\xF0[/b]\r\n"
                                   "\xE2\xF2\xEE\xF0\xE0\xFF \xF1\xF2\xF0\xEE\xEA\xE0\r\n\r\n"
                                   "\xEA\xEE\xED\xE5\xF6"));
        auto again = Start();
        QCOMPARE(Memo(*again)->text(), u"Привет, [b]мир[/b]\nвторая строка\n\nконец"_qs);
    }

    void emptyEditorLeavesAZeroByteAutosave() {
        // The file starts out non-empty, so the test tells an autosave that was emptied from one
        // that was never written.
        writeBytes(Path("Program/Temp.txt"), "old text");
        {
            auto form = Start();
            Memo(*form)->clear();
            QVERIFY(form->document.saveAutosave());
        }
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray());
        // The temporary session lives to the end of the full expression, so the editor pointer is
        // still valid while its text is read.
        QVERIFY(Memo(*Start())->text().isEmpty());
    }

    void bareLineFeedsComeBackAsCrLf() {
        // A lone LF and a lone CR both count as line ends. They show as \n in the editor and go
        // out as CRLF, so the restored file is rewritten in this form although nobody typed
        // anything.
        writeBytes(Path("Program/Temp.txt"), "one\ntwo\rthree");
        auto form = Start();
        QCOMPARE(Memo(*form)->text(), QString("one\ntwo\nthree"));
        QVERIFY(form->document.saveAutosave());
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("one\r\ntwo\r\nthree"));
    }

    void unreadableAutosaveIsNotOverwrittenByAnUntouchedEditor() {
        // A folder where the file should be cannot be read as text.
        QVERIFY(QDir(Path("Program")).mkpath("Temp.txt"));
        auto form = Start();
        QCOMPARE(errors_.size(), 1);
        // The save reports success without writing: the restore failed and the editor was not
        // touched since, so its empty text says nothing about what the autosave held. A second
        // error here would mean that a write was attempted.
        QVERIFY(form->document.saveAutosave());
        QCOMPARE(errors_.size(), 1);
        QVERIFY(QFileInfo(Path("Program/Temp.txt")).isDir());
    }

    // A link in the autosave's place is read, but its target is never
    // written: the link gives way to the program's own file.
    void anAutosaveThatIsALinkIsNeverWrittenThrough() {
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("outside.txt");
        writeBytes(outside, "someone else's file");
        struct Case {
            const char* name;
            QString target;
        };
        for (const Case& c :
             {Case{"outside", outside}, Case{"dangling", elsewhere.filePath("none")}}) {
            // On a link this removes the link itself and not its target. In the second round it
            // clears away the regular file that the first round's save left.
            QFile::remove(Path("Program/Temp.txt"));
            QVERIFY(QFile::link(c.target, Path("Program/Temp.txt")));
            auto form = Start();
            // Typing makes the session differ from what was restored, so the save has to write.
            // With the first link the text also holds the target's content, which is why the last
            // check looks for "typed" inside the file and not for equality.
            Memo(*form)->setSelText("typed");
            QVERIFY2(form->document.saveAutosave(), c.name);
            QCOMPARE(readBytes(outside), QByteArray("someone else's file"));
            // A write through the dangling link would have created its missing target.
            QVERIFY2(!QFileInfo::exists(elsewhere.filePath("none")), c.name);
            QVERIFY2(!QFileInfo(Path("Program/Temp.txt")).isSymLink(), c.name);
            QVERIFY(readBytes(Path("Program/Temp.txt")).contains("typed"));
        }
        QVERIFY(errors_.isEmpty());
    }

    void typedTextIsCopiedAMomentAfterTheLastChange() {
        // A kill -9 or a crash loses no more than these few seconds: the
        // autosave is written while the window is still open.
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->setFocus();
        QTest::keyClicks(memo, "typed before a crash");
        // The waiting macro runs the event loop, without which the timer for the copy would never
        // fire. The test makes no call to saveAutosave(), so the file's content comes from the
        // delayed copy.
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(Path("Program/Temp.txt")),
                                  QByteArray("typed before a crash"), 5000);
        QTest::keyClicks(memo, "!");
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(Path("Program/Temp.txt")),
                                  QByteArray("typed before a crash!"), 5000);
        QVERIFY(errors_.isEmpty());
        // Gone without a close, as after a crash: the next start has it.
        form.reset();
        QCOMPARE(Memo(*Start())->text(), QString("typed before a crash!"));
    }

    // -- Out of memory: the program and the text stay ------------------------

    void outOfMemoryForTheRecoveryCopyKeepsTheText() {
        if (!kAddressSpaceLimitsWork)
            QSKIP("no address-space limit under AddressSanitizer");
        // The delay is global, so the guard puts the default back even when a check returns early.
        DocumentSession::OverrideRecoveryDelayForTesting(std::chrono::milliseconds(10));
        const auto restore =
            qScopeGuard([] { DocumentSession::OverrideRecoveryDelayForTesting(std::nullopt); });
        auto form = Start();
        // 22 characters a line make 8.8 million, or 17.6 MB as UTF-16. That is more than twice the
        // 8 MiB of address space left below, so fetching the text is bound to fail.
        const QString text = QString("a line of the message\n").repeated(400000);  // 9 MB
        Memo(*form)->setText(text);
        // Every failed copy is told in the status bar; only the first in a box.
        QSignalSpy told(&form->document, &DocumentSession::statusMessage);
        {
            // Taking the text for the copy needs more than this leaves.
            const ResourceLimit limit(RLIMIT_AS, CurrentVirtualMemory() + (rlim_t(8) << 20));
            QVERIFY(limit.set());
            // The text does not change here, so the copy is asked for by hand. Each round waits
            // for its own message before the next request, as requests made close together could
            // end in a single copy.
            for (int copy = 1; copy <= 3; ++copy) {
                form->document.textEdited();
                QTRY_COMPARE_WITH_TIMEOUT(told.size(), copy, 20000);
            }
        }
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_[0].contains(u"Недостаточно памяти"_qs), qPrintable(errors_[0]));
        QCOMPARE(Memo(*form)->text(), text);
        // With memory again the copy is written.
        QVERIFY(form->document.saveAutosave());
        // The text is plain ASCII, so a character takes one byte, and each of the 400000 line ends
        // gains a CR: 8.8 million characters become 9.2 million bytes.
        QCOMPARE(readBytes(Path("Program/Temp.txt")).size(), text.size() + 400000);
    }

    void outOfMemoryAtStartLeavesTheAutosaveAlone() {
        if (!kAddressSpaceLimitsWork)
            QSKIP("no address-space limit under AddressSanitizer");
        const QByteArray kept = QByteArray("a line of the message\r\n").repeated(400000);
        writeBytes(Path("Program/Temp.txt"), kept);
        // Declared outside the block so that the session outlives the limit: only the start runs
        // short of memory, and the checks after it have enough.
        std::unique_ptr<Session> form;
        {
            const ResourceLimit limit(RLIMIT_AS, CurrentVirtualMemory() + (rlim_t(8) << 20));
            QVERIFY(limit.set());
            form = Start();
        }
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_[0].contains(u"Недостаточно памяти"_qs), qPrintable(errors_[0]));
        QVERIFY(Memo(*form)->text().isEmpty());
        // An editor left empty by a failed restore must not be taken for one the writer has
        // emptied. The save succeeds and the 9.2 MB on disk stay as they were.
        QVERIFY(form->document.saveAutosave());
        QCOMPARE(readBytes(Path("Program/Temp.txt")), kept);
    }

    // Qt's text engine crashes when memory runs out inside it: a text that
    // would not fit is refused before it goes in, wherever it comes from.
    void aTextThatDoesNotFitIsRefusedWhereverItComesFrom() {
        // 1 MiB in one line needs some 100 MB; in short lines some 30 MB.
        const QByteArray oneLine = QByteArray("a word ").repeated(150000);
        // Nearly the same size as the long line, 1040000 bytes against 1050000, so the outcomes
        // differ because of the line lengths and not the amount of text.
        const QByteArray shortLines = QByteArray("a word\r\n").repeated(130000);
        writeBytes(Path("Program/Temp.txt"), oneLine);
        writeBytes(Path("one line.txt"), oneLine);
        // 60 MiB lies between the two needs named above: too little for the single line, enough
        // for the short ones. The figure is an override, so the test does not depend on the memory
        // of the machine.
        memoryroom::OverrideAvailableForTesting(qint64(60) << 20);
        const auto room =
            qScopeGuard([] { memoryroom::OverrideAvailableForTesting(std::nullopt); });

        auto form = Start();
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(
            errors_[0].contains(u"Недостаточно памяти"_qs) && errors_[0].contains(u"(1,0 МБ)"_qs),
            qPrintable(errors_[0]));
        QVERIFY(Memo(*form)->text().isEmpty());
        QVERIFY(form->document.saveAutosave());  // the untouched editor leaves the file
        QCOMPARE(readBytes(Path("Program/Temp.txt")), oneLine);

        // Gives the next two refusals something to lose. The open and the paste must each add
        // exactly one error and leave this text as it is.
        Memo(*form)->setText("kept");
        form->document.openFile(Path("one line.txt"));
        QCOMPARE(errors_.size(), 2);
        QVERIFY2(errors_[1].contains(Path("one line.txt")), qPrintable(errors_[1]));
        QCOMPARE(Memo(*form)->text(), QString("kept"));

        QApplication::clipboard()->setText(QString::fromLatin1(oneLine));
        Memo(*form)->paste();
        QCOMPARE(errors_.size(), 3);
        QVERIFY2(errors_[2].contains(u"вставить"_qs), qPrintable(errors_[2]));
        QCOMPARE(Memo(*form)->text(), QString("kept"));

        // The same size in short lines fits.
        writeBytes(Path("short lines.txt"), shortLines);
        form->document.openFile(Path("short lines.txt"));
        QCOMPARE(errors_.size(), 3);
        // Each line loses its CR: 1040000 - 130000 = 910000 characters.
        QCOMPARE(Memo(*form)->text().size(), shortLines.size() - 130000);
    }

    // The probe's case: a 10 MB line restored with the address space limited.
    void aLongLineAtStartUnderAnAddressSpaceLimitIsRefused() {
        if (!kAddressSpaceLimitsWork)
            QSKIP("no address-space limit under AddressSanitizer");
        // 22 bytes taken 480000 times are 10560000 bytes in one line, which is 10.07 MiB and
        // appears in the message as 10,1.
        const QByteArray kept = QByteArray("a line of the message ").repeated(480000);
        writeBytes(Path("Program/Temp.txt"), kept);
        std::unique_ptr<Session> form;
        {
            const ResourceLimit limit(RLIMIT_AS, CurrentVirtualMemory() + (rlim_t(400) << 20));
            QVERIFY(limit.set());
            form = Start();
            // Runs the events the start has queued while the limit still holds, so work put off
            // until then meets the same shortage.
            QCoreApplication::processEvents();
        }
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_[0].contains(u"(10,1 МБ)"_qs), qPrintable(errors_[0]));
        QVERIFY(Memo(*form)->text().isEmpty());
        QVERIFY(form->document.saveAutosave());
        QCOMPARE(readBytes(Path("Program/Temp.txt")), kept);
    }

    void theExitsWriteComesAfterACopyStillBeingWritten() {
        auto form = Start();
        // Long enough that its copy takes a good while to encode and write.
        Memo(*form)->setText(QString("a long line of the message\n").repeated(1000000));
        form->document.textEdited();
        // The copy starts the moment the session's timer for it runs out.
        auto* due = form->document.findChild<QTimer*>();
        QVERIFY(due != nullptr && due->isActive());
        QElapsedTimer waited;
        waited.start();
        // The loop is left as soon as the timer has run out, when the copy of some 27 MB has been
        // started and is likely still under way. The 20 seconds only keep a timer that never fires
        // from hanging the test.
        while (due->isActive() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QVERIFY(!due->isActive());
        Memo(*form)->setText("final");
        QVERIFY(form->document.saveAutosave());
        // An old copy that finished late would put the long text over "final". Waiting for the
        // pool and then delivering what it has queued for this thread gives such a write its
        // chance before the file is read.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("final"));
        QVERIFY(errors_.isEmpty());
    }

    void newOpenAndSaveSetTheTitle() {
        auto form = Start();
        writeBytes(Path("letter source.txt"), "first\nsecond");
        QString proposed;
        Desktop d;
        d.openFile = [&](QWidget*, const QString& folder, const QString&) {
            // On failure QCOMPARE does a plain return, which would not compile in a function that
            // returns a QString. The inner lambda returns nothing, so the check can stand there.
            [&] { QCOMPARE(folder, programfolder::Path()); }();
            return Path("letter source.txt");
        };
        d.saveFile = [&](QWidget*, const QString& name, const QString&) {
            proposed = name;
            return Path("letter");
        };
        OverrideDesktopForTesting(d);

        // Without a file the chooser is offered the title as the name, both at the start and after
        // newText(). Once a file has been opened and saved, the title shows its path.
        form->document.saveAs();
        QCOMPARE(proposed, QString("Quillmark"));
        form->document.newText();
        QCOMPARE(form->document.title(), u"Quillmark - безымянный"_qs);
        form->document.saveAs();
        QCOMPARE(proposed, u"Quillmark - безымянный"_qs);

        form->document.open();
        QCOMPARE(form->document.title(), "Quillmark - " + Path("letter source.txt"));
        QCOMPARE(Memo(*form)->text(), QString("first\nsecond"));
        QCOMPARE(Memo(*form)->textCursor().position(), 0);

        form->document.saveAs();
        // The source had a bare LF and the saved file has CRLF, while the source itself stays
        // untouched. The file gets the .txt that was added, but the title keeps the name as
        // chosen, without it.
        QCOMPARE(readBytes(Path("letter.txt")), QByteArray("first\r\nsecond"));
        QCOMPARE(form->document.title(), "Quillmark - " + Path("letter"));
        QCOMPARE(readBytes(Path("letter source.txt")), QByteArray("first\nsecond"));

        QVERIFY(errors_.isEmpty());
    }

    void failedOpenAndSaveReportTheFile() {
        auto form = Start();
        Memo(*form)->setText("kept");
        Desktop d;
        d.openFile = [&](QWidget*, const QString&, const QString&) { return Path("nowhere.txt"); };
        d.saveFile = [&](QWidget*, const QString&, const QString&) {
            return Path("no folder/name");
        };
        OverrideDesktopForTesting(d);
        form->document.open();
        // A failed open still puts the path in the title, without the program's name before it,
        // while the text stays. The failed save that follows leaves that title alone.
        QCOMPARE(form->document.title(), Path("nowhere.txt"));
        QCOMPARE(Memo(*form)->text(), QString("kept"));
        form->document.saveAs();
        QCOMPARE(form->document.title(), Path("nowhere.txt"));
        QCOMPARE(errors_.size(), 2);
        QVERIFY(errors_[0].contains("nowhere.txt"));
        // The chosen name was "name", so the extension is added before the write is tried and the
        // error shows the name that would have been written.
        QVERIFY(errors_[1].contains("name.txt"));
    }

    void textOutsideWindows1251IsSavedAsUtf8() {
        auto form = Start();
        Desktop d;
        d.saveFile = [&](QWidget*, const QString&, const QString&) { return Path("mixed"); };
        OverrideDesktopForTesting(d);
        QSignalSpy messages(&form->document, &DocumentSession::statusMessage);
        Memo(*form)->setText(u"check ✓"_qs);
        form->document.saveAs();
        // The check mark has no place in Windows-1251, so the whole text goes out as UTF-8 behind
        // its three-byte mark. The literal is split because the c of "check" is a hex digit and
        // would be read as part of the escape before it.
        QCOMPARE(readBytes(Path("mixed.txt")), QByteArray("\xEF\xBB\xBF"
                                                          "check \xE2\x9C\x93"));
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages[0][0].toString().contains("UTF-8"));
    }

    void aFileIsSavedInTheFormItWasOpenedIn_data() {
        QTest::addColumn<QByteArray>("opened");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("short UTF-8") << QByteArray("\xd0\x9c\xd0\xb8\xd1\x80")
                                     << QByteArray("\xd0\x9c\xd0\xb8\xd1\x80 \xd0\xb4\xd0\xb0");
        QTest::newRow("UTF-8 with a mark")
            << QByteArray("\xEF\xBB\xBF\xd0\x9c\xd0\xb8\xd1\x80")
            << QByteArray("\xEF\xBB\xBF\xd0\x9c\xd0\xb8\xd1\x80 \xd0\xb4\xd0\xb0");
        // The length is given because the saved text contains a zero byte, the upper half of the
        // space, and a plain C string would end there. Mark and three letters are 8 bytes; the
        // space and two more letters make 14.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE\x1C\x04\x38\x04\x40\x04", 8)
                                << QByteArray("\xFF\xFE\x1C\x04\x38\x04\x40\x04 \0\x34\x04\x30\x04",
                                              14);
        QTest::newRow("Windows-1251")
            << QByteArray("\xCC\xE8\xF0") << QByteArray("\xCC\xE8\xF0 \xE4\xE0");
    }

    void aFileIsSavedInTheFormItWasOpenedIn() {
        QFETCH(QByteArray, opened);
        QFETCH(QByteArray, saved);
        writeBytes(Path("mir.txt"), opened);
        auto form = Start();
        Desktop d;
        d.openFile = [&](QWidget*, const QString&, const QString&) { return Path("mir.txt"); };
        d.saveFile = [&](QWidget*, const QString&, const QString&) { return Path("mir.txt"); };
        OverrideDesktopForTesting(d);
        form->document.open();
        QCOMPARE(Memo(*form)->text(), u"Мир"_qs);
        // An opened file leaves the cursor at the start, so it has to move before the addition can
        // go to the end.
        Memo(*form)->moveCursor(QTextCursor::End);
        Memo(*form)->insertPlainText(u" да"_qs);
        form->document.saveAs();
        QCOMPARE(readBytes(Path("mir.txt")), saved);
        QVERIFY(errors_.isEmpty());
    }

    // Another program writes the open file: a save into it asks first, No
    // leaves that program's version on the disk, and the program's own
    // saves are no change.
    void aFileChangedOnDiskIsReplacedOnlyWhenTheWriterSaysSo_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("written longer") << "longer";
        // The hardest of the three to notice: neither the size nor the modification time gives the
        // change away.
        QTest::newRow("written over, its size and time kept") << "in place";
        QTest::newRow("replaced by a rename") << "renamed";
    }
    void aFileChangedOnDiskIsReplacedOnlyWhenTheWriterSaysSo() {
        QFETCH(QString, change);
        const QString file = Path("letter.txt");
        writeBytes(file, "ours");
        auto form = Start();
        QStringList questions;
        // The chooser captures this by reference, so setting it to true further down changes the
        // answer without a new Desktop.
        bool answer = false;
        Desktop d;
        d.openFile = [&](QWidget*, const QString&, const QString&) { return file; };
        d.saveFile = d.openFile;
        d.askYesNo = [&](QWidget*, const QString& question) {
            questions << question;
            return answer;
        };
        OverrideDesktopForTesting(d);
        form->document.open();
        QSignalSpy status(&form->document, &DocumentSession::statusMessage);
        Memo(*form)->setText("mine");
        form->document.saveAs();
        QCOMPARE(readBytes(file), QByteArray("mine"));
        // The file on disk was still the one that had been opened, so the first save into it asks
        // nothing.
        QVERIFY(questions.isEmpty());

        // The file clock must move on first, or a change within the same
        // tick would carry the very times of the save.
        struct stat saved {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &saved), 0);
        // Polls with fresh files until the file system hands out a change time other than that of
        // the save. File times advance in steps, so two writes close together can carry the same
        // one.
        QTRY_VERIFY(ChangeTimeOfANewFile(Path("clock")) !=
                    saved.st_ctim.tv_nsec + saved.st_ctim.tv_sec * 1000000000LL);
        QByteArray theirs;
        if (change == "longer") {
            theirs = "theirs, longer";
            writeBytes(file, theirs);
        } else if (change == "in place") {
            theirs = "MINE";
            writeBytes(file, theirs);
            // utimensat can put back the access and modification times but not the change time,
            // which the call itself moves on. "MINE" is as long as "mine", so the change time and
            // the content are all that differ.
            const timespec times[2] = {saved.st_atim, saved.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        } else {
            // The rename puts another file in the place of the first, with the same length of four
            // bytes.
            theirs = "them";
            writeBytes(Path("theirs.tmp"), theirs);
            QVERIFY(::rename(QFile::encodeName(Path("theirs.tmp")).constData(),
                             QFile::encodeName(file).constData()) == 0);
        }

        Memo(*form)->setText("mine again");
        form->document.saveAs();
        QCOMPARE(readBytes(file), theirs);
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions[0].contains(file));
        QVERIFY(status.last()[0].toString().contains(u"не сохранён"_qs));
        QCOMPARE(form->document.title(), "Quillmark - " + file);

        answer = true;
        form->document.saveAs();
        QCOMPARE(readBytes(file), QByteArray("mine again"));
        QCOMPARE(questions.size(), 2);
        // The save just before wrote this file itself, so its new state counts as known and the
        // question does not come a third time.
        form->document.saveAs();
        QCOMPARE(questions.size(), 2);
        QVERIFY(errors_.isEmpty());
    }

    void aFileDeletedWhileOpenIsMadeAgainOnSave() {
        const QString file = Path("letter.txt");
        writeBytes(file, "ours");
        auto form = Start();
        Desktop d;
        d.openFile = [&](QWidget*, const QString&, const QString&) { return file; };
        d.saveFile = d.openFile;
        OverrideDesktopForTesting(d);  // no question may be asked
        form->document.open();
        QVERIFY(QFile::remove(file));
        QSignalSpy status(&form->document, &DocumentSession::statusMessage);
        Memo(*form)->setText("mine");
        form->document.saveAs();
        QCOMPARE(readBytes(file), QByteArray("mine"));
        // A missing file holds no version that a save could destroy, so it is written without a
        // question and the writer is told in a single status message.
        QCOMPARE(status.size(), 1);
        QVERIFY(status[0][0].toString().contains(u"создан заново"_qs));
        QVERIFY(errors_.isEmpty());
    }

    void droppedFileTitleLowersOnlyLatinLetters() {
        auto form = Start();
        QVERIFY(QDir(folder_->path()).mkpath(u"Папка ABC"_qs));
        // In the title ABC becomes abc and .TXT becomes .txt, while the Cyrillic capitals stay.
        // The temporary folder's own path may hold Latin capitals too, so the expected title
        // lowers that part as well.
        const QString path = Path(u"Папка ABC/Письмо.TXT"_qs);
        writeBytes(path, "dropped\r\ntext");
        form->document.loadDroppedFile(path);
        // The form Ctrl+O gives, for a drop and a file named on the command line alike.
        QCOMPARE(form->document.title(),
                 "Quillmark - " + Path(u"Папка abc/Письмо.txt"_qs)
                                      .replace(folder_->path(), folder_->path().toLower()));
        QCOMPARE(Memo(*form)->text(), QString("dropped\ntext"));
    }

    void savingAfterADropUsesTheRealPath() {
        auto form = Start();
        QVERIFY(QDir(folder_->path()).mkpath(u"Папка ABC"_qs));
        const QString dropped = Path(u"Папка ABC/Письмо.TXT"_qs);
        writeBytes(dropped, "dropped");
        form->document.loadDroppedFile(dropped);
        QString proposed;
        Desktop d;
        d.saveFile = [&](QWidget*, const QString& name, const QString&) {
            proposed = name;
            return name;
        };
        OverrideDesktopForTesting(d);
        Memo(*form)->setText("edited");
        form->document.saveAs();
        // The proposed name is the path as dropped, capitals included. The lowered form from the
        // title would name another file on a case-sensitive file system, and the edit would not
        // reach the dropped one.
        QCOMPARE(proposed, dropped);
        QCOMPARE(readBytes(dropped), QByteArray("edited"));
        QCOMPARE(form->document.title(), "Quillmark - " + dropped);
        // After the save the title names the file again.
        form->document.saveAs();
        QCOMPARE(proposed, "Quillmark - " + dropped);
    }

    void saveAddsTheExtensionOnlyToANameWithout_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "letter"
                                      << "letter.txt";
        QTest::newRow(".txt") << "letter.txt"
                              << "letter.txt";
        QTest::newRow("another extension") << "notes.md"
                                           << "notes.md";
        // Only a dot in the last part of the path counts as the start of an extension, so
        // v1.2/letter still gets .txt.
        QTest::newRow("dot in the folder only") << "v1.2/letter"
                                                << "v1.2/letter.txt";
    }

    void saveAddsTheExtensionOnlyToANameWithout() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QVERIFY(QDir(folder_->path()).mkpath("v1.2"));
        auto form = Start();
        Memo(*form)->setText("body");
        SaveAs(*form, Path(chosen));
        QCOMPARE(readBytes(Path(written)), QByteArray("body"));
        // Catches a doubled extension, such as letter.txt.txt for the row that already names
        // letter.txt.
        QVERIFY(!QFile::exists(Path(written + ".txt")));
        QCOMPARE(form->document.title(), "Quillmark - " + Path(chosen));
    }

    void replacingTheTextIsOneUndoStep_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("New") << "New";
        QTest::newRow("Open") << "Open";
        QTest::newRow("drop") << "drop";
    }

    void replacingTheTextIsOneUndoStep() {
        QFETCH(QString, command);
        writeBytes(Path("other.txt"), "other\ntext");
        auto form = Start();
        Desktop d;
        d.openFile = [&](QWidget*, const QString&, const QString&) { return Path("other.txt"); };
        OverrideDesktopForTesting(d);
        MemoEdit* memo = Memo(*form);
        memo->setText("line one\n");
        // Typing has to go after "line one" and its line end, since the later checks expect the
        // typed word on the second line.
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, "typed");
        if (command == "drop")
            form->document.loadDroppedFile(Path("other.txt"));
        else if (command == "New")
            form->document.newText();
        else
            form->document.open();
        QVERIFY(memo->text() != "line one\ntyped");
        // One undo must bring back the whole former text. Had the replacement been recorded as a
        // removal and an insertion, this would stop at an empty editor; had it cleared the
        // history, nothing would come back.
        memo->undo();
        QCOMPARE(memo->text(), QString("line one\ntyped"));
        // And the editor's own history before it is still there.
        memo->undo();
        QCOMPARE(memo->text(), QString("line one\n"));
        QVERIFY(errors_.isEmpty());
    }

    void fileSizeLimitOnSaveIsAnError() {
        // The signal's own default: without the fix it ends this process.
        std::signal(SIGXFSZ, SIG_DFL);
        auto form = Start();
        // Each ж is one byte in Windows-1251, so the file would take 100000 bytes, far beyond the
        // 1024 allowed below.
        Memo(*form)->setText(QString(100000, u'ж'));
        {
            // The limit alone, the signal left at its default.
            const ResourceLimit small(RLIMIT_FSIZE, 1024);
            QVERIFY(small.set());
            SaveAs(*form, Path("big"));
        }
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("big.txt"));
        // The box has to give a real reason for the failure and not the text Qt uses when no error
        // was recorded.
        QVERIFY(!errors_[0].contains("Unknown error"));
        QCOMPARE(form->document.title(), QString("Quillmark"));
        QCOMPARE(Memo(*form)->text(), QString(100000, u'ж'));
        // No cut-off file may stay behind under the chosen name.
        QVERIFY(!QFile::exists(Path("big.txt")));
    }

    void onlyRegularFilesAreOpened() {
        // A FIFO as the autosave would hang the start; /dev/zero opened
        // would fill the memory.
        const QString fifo = Path("Program/Temp.txt");
        // Opening a FIFO for reading waits until some process opens it for writing, and here none
        // ever does. A start that opened it would not return, so reaching the next check is itself
        // part of the test.
        QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        auto form = Start();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("Temp.txt"));
        Desktop d;
        d.openFile = [](QWidget*, const QString&, const QString&) { return QString("/dev/zero"); };
        OverrideDesktopForTesting(d);
        Memo(*form)->setText("kept");
        Memo(*form)->document()->setModified(false);
        form->document.open();
        QCOMPARE(errors_.size(), 2);
        QVERIFY(errors_[1].contains("/dev/zero"));
        QCOMPARE(Memo(*form)->text(), QString("kept"));
    }

    void largeFileLoadsWithProgress() {
        // Reading and laying out some megabytes takes a moment: the window
        // shows a progress window meanwhile, not a frozen face.
        const QByteArray line = QByteArray("[b]a line of a long message[/b] ").repeated(3) + "\r\n";
        // A line is three times 32 characters and CRLF, 98 bytes, so 6 MiB divided by 98 gives
        // 64198 whole lines.
        const qsizetype lines = 6 * 1024 * 1024 / line.size();
        writeBytes(Path("large.txt"), line.repeated(lines));
        auto form = Start();
        Desktop d;
        d.openFile = [&](QWidget*, const QString&, const QString&) { return Path("large.txt"); };
        OverrideDesktopForTesting(d);
        bool progressSeen = false;
        // open() does not return until the file is loaded, so this can run in time only if the
        // load itself lets events through. It then looks for the progress window by its object
        // name and notes whether it is visible.
        QTimer::singleShot(0, &form->window, [&] {
            auto* progress = form->window.findChild<QProgressDialog*>("LoadProgress");
            progressSeen = progress != nullptr && progress->isVisible();
        });
        form->document.open();
        QVERIFY(progressSeen);
        // The window must be gone, and not merely hidden, by the time open() returns.
        QVERIFY(form->window.findChild<QProgressDialog*>("LoadProgress") == nullptr);
        // Each line loses its CR.
        QCOMPARE(Memo(*form)->text().size(), lines * (line.size() - 1));
    }
};

int main(int argc, char** argv) {
    // The application object has to exist before any widget is made and outlive the test object,
    // which the order of these two lines ensures. qExec returns 0 only when no test has failed,
    // and that becomes the exit code.
    QApplication app(argc, argv);
    DocumentSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "documentsession_test.moc"
