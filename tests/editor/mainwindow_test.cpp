// The main window as a user meets it: start-up with and without the files of
// the last run, the autosave, the settings file, the file and edit commands,
// the insertion controls and the browser commands. Dialogs are replaced;
// controls are found by their object names.
#include "Main/Main.h"
#include "TestFiles.h"
#include "TrayIcon/TrayIcon.h"
#include "platform/IniFile.h"
#include "platform/OnScreen.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/WholeFile.h"
#include "spell/Dictionaries.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The process's address space in bytes, as the kernel counts it for RLIMIT_AS.
rlim_t CurrentVirtualMemory() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    }
    return 0;
}

// A first copy of the program as another process sees it: holds the lock
// on the autosave until it is killed.
int HoldLock(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLockFile lock(QString::fromLocal8Bit(argv[2]));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 1;
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    for (;;)
        pause();
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    QStringList errors_;

    QString Path(const QString& relative) const { return folder_->filePath(relative); }

    std::unique_ptr<MainWindow> Start() {
        auto form = std::make_unique<MainWindow>();
        MainWindow::Dialogs none;
        none.openFile = [](QWidget*, const QString&, const QString&) { return QString(); };
        none.saveFile = none.openFile;
        none.chooseBrowser = none.openFile;
        none.chooseFont = [](QWidget*, const QFont&) { return std::optional<QFont>(); };
        none.chooseColor = [](QWidget*, const QColor&) { return std::optional<QColor>(); };
        none.startProgram = [](const QString&, const QStringList&) { return false; };
        form->setDialogs(none);
        return form;
    }

    template <typename T>
    static T* Find(MainWindow& form, const char* name) {
        T* control = form.findChild<T*>(name);
        if (control == nullptr)
            qWarning("no control %s", name);
        return control;
    }

    static MemoEdit* Memo(MainWindow& form) { return Find<MemoEdit>(form, "Memo"); }

    static void Trigger(MainWindow& form, const char* action) {
        Find<QAction>(form, action)->trigger();
    }

    void SaveAs(MainWindow& form, const QString& name) {
        MainWindow::Dialogs d;
        d.saveFile = [name](QWidget*, const QString&, const QString&) { return name; };
        form.setDialogs(d);
        Trigger(form, "N_saveas");
    }

    static void Select(MemoEdit* memo, int start, int length) {
        QTextCursor c = memo->textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        memo->setTextCursor(c);
    }

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        QVERIFY(QDir(folder_->path()).mkpath("Program"));
        QFile::copy(QUILLMARK_SOURCE_DIR "/data/Program/Proimg_default.mlt",
                    Path("Program/Proimg_default.mlt"));
        programfolder::OverrideForTesting(folder_->path());
        // No dictionaries loading beside the window: the memory tests count
        // on the address space the window itself uses.
        OverrideDictionaryFoldersForTesting(QStringList());
        errors_.clear();
        SetErrorBoxHandlerForTesting([this](const QString& message) { errors_ << message; });
    }

    void cleanup() {
        SetErrorBoxHandlerForTesting({});
        programfolder::OverrideForTesting(QString());
        OverrideDictionaryFoldersForTesting(std::nullopt);
        folder_.reset();
    }

    void firstStartUsesTheLayoutAndDefaults() {
        auto form = Start();
        QCOMPARE(form->windowTitle(), QString("Quillmark"));
        QCOMPARE(form->pos(), QPoint(200, 112));
        MemoEdit* memo = Memo(*form);
        QVERIFY(memo->Text().isEmpty());
        QCOMPARE(memo->font().family(), QString("Tahoma"));
        QCOMPARE(memo->font().pointSize(), 10);
        QVERIFY(memo->WordWrap());
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(Find<QToolButton>(*form, "SpeedButton1")->isChecked());
        QCOMPARE(form->size(), form->minimumSize());
        QCOMPARE(form->size(), form->maximumSize());
        QVERIFY(errors_.isEmpty());
        QCOMPARE(Find<QComboBox>(*form, "ComboBox1")->currentText(), u"Шрифт"_qs);
        QCOMPARE(Find<QComboBox>(*form, "ComboBox2")->currentText(), u"Размер"_qs);
        QCOMPARE(Find<QToolButton>(*form, "ToolButton13")->toolTip().split("\r\n").size(), 3);
        QVERIFY(!Find<HtmlViewer>(*form, "SmailViewer")->toPlainText().isNull());
    }

    void textComesBackExactlyAfterARestart() {
        {
            auto form = Start();
            Memo(*form)->SetText(u"Привет, [b]мир[/b]\nвторая строка\n\nконец"_qs);
            form->show();
            QVERIFY(form->close());
        }
        const QByteArray saved = readBytes(Path("Program/Temp.txt"));
        QCOMPARE(saved, QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, [b]\xEC\xE8\xF0[/b]\r\n"
                                   "\xE2\xF2\xEE\xF0\xE0\xFF \xF1\xF2\xF0\xEE\xEA\xE0\r\n\r\n"
                                   "\xEA\xEE\xED\xE5\xF6"));
        auto again = Start();
        QCOMPARE(Memo(*again)->Text(), u"Привет, [b]мир[/b]\nвторая строка\n\nконец"_qs);
    }

    void emptyEditorLeavesAZeroByteAutosave() {
        writeBytes(Path("Program/Temp.txt"), "old text");
        {
            auto form = Start();
            Memo(*form)->clear();
            QVERIFY(form->close());
        }
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray());
        QVERIFY(Memo(*Start())->Text().isEmpty());
    }

    void bareLineFeedsComeBackAsCrLf() {
        writeBytes(Path("Program/Temp.txt"), "one\ntwo\rthree");
        auto form = Start();
        QCOMPARE(Memo(*form)->Text(), QString("one\ntwo\nthree"));
        QVERIFY(form->close());
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("one\r\ntwo\r\nthree"));
    }

    void failedAutosaveKeepsTheWindowOpen() {
        auto form = Start();
        form->show();
        Memo(*form)->SetText("precious");
        QVERIFY(QDir(Path("Program")).removeRecursively());
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(Memo(*form)->Text(), QString("precious"));
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("Temp.txt"));
        QVERIFY(QDir(folder_->path()).mkpath("Program"));
        QVERIFY(form->close());
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("precious"));
    }

    void missingSmileyPanelStillRestoresTheText() {
        QFile::remove(Path("Program/Proimg_default.mlt"));
        writeBytes(Path("Program/Temp.txt"), "kept");
        {
            IniFile ini(Path("BBcode.ini"));
            ini.WriteBool("Editor", "WordWpap", false);
        }
        auto form = Start();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("Proimg_default.mlt"));
        QCOMPARE(Memo(*form)->Text(), QString("kept"));
        QVERIFY(!Find<QToolButton>(*form, "SpeedButton1")->isChecked());
        QVERIFY(form->acceptDrops());
        QVERIFY(form->close());
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("kept"));
    }

    void unreadableAutosaveIsNotOverwrittenByAnUntouchedEditor() {
        // A folder where the file should be cannot be read as text.
        QVERIFY(QDir(Path("Program")).mkpath("Temp.txt"));
        auto form = Start();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(form->close());
        QCOMPARE(errors_.size(), 1);
        QVERIFY(QFileInfo(Path("Program/Temp.txt")).isDir());
    }

    void firstExitWritesTheSettingsInOrder() {
        Start().reset();
        const QByteArray ini = readBytes(Path("BBcode.ini"));
        QCOMPARE(ini,
                 QByteArray("[Position]\r\nTop=112\r\nLeft=200\r\nWidth=802\r\nHeight=606\r\n"
                            "WindowState=0\r\n[Editor]\r\nCharSet=204\r\nFontColor=-16777208\r\n"
                            "FontSize=10\r\nFontStyle=0\r\nEditorColor=-16777211\r\nWordWpap=1\r\n"
                            "[Spelling]\r\nCheck=1\r\n"
                            "[Writing]\r\nLivePreview=1\r\nHighlighting=1\r\n"));
    }

    void spellCheckingSwitchIsRemembered() {
        OverrideDictionaryFoldersForTesting(std::nullopt);
        {
            auto form = Start();
            QAction* toggle = Find<QAction>(*form, "N_spelling");
            QCOMPARE(toggle->text(), u"Проверка орфографии"_qs);
            QVERIFY(Find<QMenu>(*form, "optio")->actions().contains(toggle));
            QVERIFY(toggle->isEnabled());  // the test machine has the dictionaries
            QVERIFY(toggle->isChecked());
            toggle->trigger();
        }
        QVERIFY(readBytes(Path("BBcode.ini")).contains("[Spelling]\r\nCheck=0\r\n"));
        auto form = Start();
        QVERIFY(!Find<QAction>(*form, "N_spelling")->isChecked());
    }

    void noDictionaryGreysTheSpellingSwitch() {
        auto form = Start();
        QAction* toggle = Find<QAction>(*form, "N_spelling");
        QVERIFY(!toggle->isEnabled());
        QVERIFY(!toggle->isChecked());
        QVERIFY(toggle->statusTip().contains("hunspell-ru"));
        QVERIFY(errors_.isEmpty());
        form.reset();
        // The choice stays as it was, for when a dictionary is installed.
        QVERIFY(readBytes(Path("BBcode.ini")).contains("[Spelling]\r\nCheck=1\r\n"));
    }

    void writingComfortsSurviveARestart() {
        {
            auto form = Start();
            QVERIFY(form->livePreview());
            QVERIFY(Find<QAction>(*form, "N_highlight")->isChecked());
            Find<QAction>(*form, "N_highlight")->trigger();
            form->setLivePreview(false);  // the preview window's check box
        }
        IniFile ini(Path("BBcode.ini"));
        QCOMPARE(ini.ReadInteger("Writing", "LivePreview", -1), 0);
        QCOMPARE(ini.ReadInteger("Writing", "Highlighting", -1), 0);

        auto form = Start();
        QVERIFY(!form->livePreview());
        QVERIFY(!Find<QAction>(*form, "N_highlight")->isChecked());
        MemoEdit* memo = Memo(*form);
        memo->SetText("[b]x[/b]");
        QCoreApplication::processEvents();
        QVERIFY(memo->document()->firstBlock().layout()->formats().isEmpty());
        Find<QAction>(*form, "N_highlight")->trigger();
        QCOMPARE(memo->document()->firstBlock().layout()->formats().size(), 2);
    }

    void anOlderFileKeepsItsSectionsAndKeysInTheirOrder() {
        // Written by an older version: the browser chosen, the smileys window
        // closed. The new section goes after everything that was there.
        writeBytes(Path("BBcode.ini"),
                   "[Position]\r\nWindowState1=0\r\nTop=112\r\nLeft=200\r\nWidth=802\r\n"
                   "Height=606\r\nWindowState=0\r\n[Editor]\r\nCharSet=204\r\n"
                   "FontColor=-16777208\r\nFontSize=10\r\nFontStyle=0\r\n"
                   "EditorColor=-16777211\r\nWordWpap=1\r\n[Browser]\r\nCurrent='/usr/bin/b'\r\n");
        const QByteArray before = readBytes(Path("BBcode.ini"));
        Start().reset();
        QCOMPARE(
            readBytes(Path("BBcode.ini")),
            before + "[Spelling]\r\nCheck=1\r\n[Writing]\r\nLivePreview=1\r\nHighlighting=1\r\n");
    }

    void settingsAreReadBackAtStart() {
        writeBytes(Path("BBcode.ini"),
                   "[position]\r\ntop=300\r\nLEFT=0x10\r\nWidth=5000\r\nWindowState=7\r\n"
                   "[editor]\r\nFontSize=0x0C\r\nCharSet=0\r\nWordWpap=5\r\n"
                   "EditorColor=255\r\n");
        auto form = Start();
        QCOMPARE(form->pos(), QPoint(16, 300));
        QCOMPARE(Memo(*form)->font().pointSize(), 12);
        QVERIFY(Find<QToolButton>(*form, "SpeedButton1")->isChecked());
        QCOMPARE(Memo(*form)->palette().color(QPalette::Base), QColor(Qt::red));
        form->show();
        QVERIFY(!(form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)));
        form.reset();
        IniFile ini(Path("BBcode.ini"));
        QCOMPARE(ini.ReadInteger("Position", "Width", 0), 802);
        QCOMPARE(ini.ReadInteger("Editor", "CharSet", -1), 0);
        QCOMPARE(ini.ReadInteger("Editor", "EditorColor", -1), 255);
    }

    void wordWrapOffFromTheSetting() {
        writeBytes(Path("BBcode.ini"), "[Editor]\r\nWordWpap=0\r\n");
        auto form = Start();
        auto* button = Find<QToolButton>(*form, "SpeedButton1");
        QVERIFY(!button->isChecked());
        QVERIFY(!Memo(*form)->WordWrap());
        QCOMPARE(Memo(*form)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        Memo(*form)->SetText("some text");
        button->click();
        QVERIFY(Memo(*form)->WordWrap());
        button->click();
        QVERIFY(!Memo(*form)->WordWrap());
        QCOMPARE(Memo(*form)->Text(), QString("some text"));
        form.reset();
        QCOMPARE(IniFile(Path("BBcode.ini")).ReadBool("Editor", "WordWpap", true), false);
    }

    void newOpenAndSaveSetTheTitle() {
        auto form = Start();
        writeBytes(Path("letter source.txt"), "first\nsecond");
        QString proposed;
        MainWindow::Dialogs d;
        d.openFile = [&](QWidget*, const QString& folder, const QString&) {
            [&] { QCOMPARE(folder, programfolder::Path()); }();
            return Path("letter source.txt");
        };
        d.saveFile = [&](QWidget*, const QString& name, const QString&) {
            proposed = name;
            return Path("letter");
        };
        form->setDialogs(d);

        Trigger(*form, "N_saveas");
        QCOMPARE(proposed, QString("Quillmark"));
        Trigger(*form, "N_new");
        QCOMPARE(form->windowTitle(), u"Quillmark - безымянный"_qs);
        Trigger(*form, "N_saveas");
        QCOMPARE(proposed, u"Quillmark - безымянный"_qs);

        Trigger(*form, "N_open");
        QCOMPARE(form->windowTitle(), "Quillmark - " + Path("letter source.txt"));
        QCOMPARE(Memo(*form)->Text(), QString("first\nsecond"));
        QCOMPARE(Memo(*form)->textCursor().position(), 0);

        Trigger(*form, "N_saveas");
        QCOMPARE(readBytes(Path("letter.txt")), QByteArray("first\r\nsecond"));
        QCOMPARE(form->windowTitle(), "Quillmark - " + Path("letter"));
        QCOMPARE(readBytes(Path("letter source.txt")), QByteArray("first\nsecond"));

        QVERIFY(errors_.isEmpty());
    }

    void failedOpenAndSaveReportTheFile() {
        auto form = Start();
        Memo(*form)->SetText("kept");
        MainWindow::Dialogs d;
        d.openFile = [&](QWidget*, const QString&, const QString&) { return Path("nowhere.txt"); };
        d.saveFile = [&](QWidget*, const QString&, const QString&) {
            return Path("no folder/name");
        };
        form->setDialogs(d);
        Trigger(*form, "N_open");
        QCOMPARE(form->windowTitle(), Path("nowhere.txt"));
        QCOMPARE(Memo(*form)->Text(), QString("kept"));
        Trigger(*form, "N_saveas");
        QCOMPARE(form->windowTitle(), Path("nowhere.txt"));
        QCOMPARE(errors_.size(), 2);
        QVERIFY(errors_[0].contains("nowhere.txt"));
        QVERIFY(errors_[1].contains("name.txt"));
    }

    void cancelledDialogsChangeNothing() {
        auto form = Start();
        Memo(*form)->SetText("text");
        Trigger(*form, "N_open");
        Trigger(*form, "N_saveas");
        Trigger(*form, "Font");
        Trigger(*form, "Color");
        Trigger(*form, "Browser");
        QCOMPARE(form->windowTitle(), QString("Quillmark"));
        QCOMPARE(Memo(*form)->Text(), QString("text"));
        QVERIFY(!QFile::exists(Path("BBcode.ini")));
    }

    void textOutsideWindows1251IsSavedAsUtf8() {
        auto form = Start();
        MainWindow::Dialogs d;
        d.saveFile = [&](QWidget*, const QString&, const QString&) { return Path("mixed"); };
        form->setDialogs(d);
        Memo(*form)->SetText(u"check ✓"_qs);
        Trigger(*form, "N_saveas");
        QCOMPARE(readBytes(Path("mixed.txt")), QByteArray("\xEF\xBB\xBF"
                                                          "check \xE2\x9C\x93"));
        QVERIFY(form->statusBar()->currentMessage().contains("UTF-8"));
    }

    void droppedFileTitleLowersOnlyLatinLetters() {
        auto form = Start();
        QVERIFY(QDir(folder_->path()).mkpath(u"Папка ABC"_qs));
        const QString path = Path(u"Папка ABC/Письмо.TXT"_qs);
        writeBytes(path, "dropped\r\ntext");
        form->loadDroppedFile(path);
        QCOMPARE(
            form->windowTitle(),
            Path(u"Папка abc/Письмо.txt"_qs).replace(folder_->path(), folder_->path().toLower()));
        QCOMPARE(Memo(*form)->Text(), QString("dropped\ntext"));
    }

    // -- The text survives every end of the program --------------------------

    void typedTextIsCopiedAMomentAfterTheLastChange() {
        // A kill -9 or a crash loses no more than these few seconds: the
        // autosave is written while the window is still open.
        auto form = Start();
        form->show();
        MemoEdit* memo = Memo(*form);
        memo->setFocus();
        QTest::keyClicks(memo, "typed before a crash");
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(Path("Program/Temp.txt")),
                                  QByteArray("typed before a crash"), 5000);
        QTest::keyClicks(memo, "!");
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(Path("Program/Temp.txt")),
                                  QByteArray("typed before a crash!"), 5000);
        QVERIFY(errors_.isEmpty());
        // Gone without a close, as after a crash: the next start has it.
        form.reset();
        QCOMPARE(Memo(*Start())->Text(), QString("typed before a crash!"));
    }

    void terminationSignalsSaveAsAClose_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void terminationSignalsSaveAsAClose() {
        // As the program wires it; without the handlers the signal ends
        // this process and the test with it.
        QFETCH(int, signalNumber);
        auto form = Start();
        form->show();
        Memo(*form)->SetText("kept on a shutdown");
        TerminationSignals handlers;
        connect(&handlers, &TerminationSignals::received, form.get(), &QWidget::close);
        QSignalSpy closed(form.get(), &MainWindow::closed);
        QCOMPARE(std::raise(signalNumber), 0);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("kept on a shutdown"));
    }

    void secondCopyOfTheProgramKeepsItsOwnText() {
        writeBytes(Path("Program/Temp.txt"), "first copy's text");
        // The first copy of the program, in a process of its own.
        QProcess first;
        first.start(QCoreApplication::applicationFilePath(),
                    {"--hold-lock", Path("Program/Temp.txt.lock")});
        QVERIFY(first.waitForReadyRead(10000));
        {
            auto second = Start();
            QVERIFY(Memo(*second)->Text().isEmpty());
            auto* note = Find<QLabel>(*second, "SessionNote");
            QVERIFY(note != nullptr);
            QVERIFY(note->text().contains("Temp2.txt"));
            Memo(*second)->SetText("second copy's text");
            QVERIFY(second->close());
        }
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("first copy's text"));
        QCOMPARE(readBytes(Path("Program/Temp2.txt")), QByteArray("second copy's text"));
        {
            // Started again beside the first: its own text comes back.
            auto again = Start();
            QCOMPARE(Memo(*again)->Text(), QString("second copy's text"));
        }
        // The first copy dies without releasing its lock: the next start
        // takes the lock over and has the first text again.
        first.kill();
        QVERIFY(first.waitForFinished());
        auto next = Start();
        QCOMPARE(Memo(*next)->Text(), QString("first copy's text"));
        QVERIFY(next->findChild<QLabel*>("SessionNote") == nullptr);
    }

    // -- New, Open and a drop can be undone -----------------------------------

    void replacingTheTextIsOneUndoStep_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("New") << "N_new";
        QTest::newRow("Open") << "N_open";
        QTest::newRow("drop") << "drop";
    }

    void replacingTheTextIsOneUndoStep() {
        QFETCH(QString, command);
        writeBytes(Path("other.txt"), "other\ntext");
        auto form = Start();
        MainWindow::Dialogs d;
        d.openFile = [&](QWidget*, const QString&, const QString&) { return Path("other.txt"); };
        form->setDialogs(d);
        MemoEdit* memo = Memo(*form);
        memo->SetText("line one\n");
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, "typed");
        if (command == "drop")
            form->loadDroppedFile(Path("other.txt"));
        else
            Trigger(*form, command.toLatin1().constData());
        QVERIFY(memo->Text() != "line one\ntyped");
        Trigger(*form, "N_undo");
        QCOMPARE(memo->Text(), QString("line one\ntyped"));
        // And the editor's own history before it is still there.
        Trigger(*form, "N_undo");
        QCOMPARE(memo->Text(), QString("line one\n"));
        QVERIFY(errors_.isEmpty());
    }

    // -- Faults reported, text kept ------------------------------------------

    void previewOutOfMemoryKeepsTheText() {
        auto form = Start();
        // Smileys grow to pictures about fifteen times their size; the page is
        // written a line at a time, so it takes one long line to run out.
        const QString text = QString(":) ").repeated(300000) + "\nend";
        Memo(*form)->SetText(text);
        {
            // Memory runs out past this much address space.
            const ResourceLimit limit(RLIMIT_AS, CurrentVirtualMemory() + (rlim_t(8) << 20));
            QVERIFY(limit.set());
            Find<QPushButton>(*form, "PreviewBtn")->click();
        }
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_[0].contains(u"Недостаточно памяти"_qs), qPrintable(errors_[0]));
        QCOMPARE(Memo(*form)->Text(), text);
    }

    void fileSizeLimitOnSaveIsAnError() {
        // The signal's own default: without the fix it ends this process.
        std::signal(SIGXFSZ, SIG_DFL);
        auto form = Start();
        Memo(*form)->SetText(QString(100000, u'ж'));
        {
            // The limit alone, the signal left at its default.
            const ResourceLimit small(RLIMIT_FSIZE, 1024);
            QVERIFY(small.set());
            SaveAs(*form, Path("big"));
        }
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("big.txt"));
        QVERIFY(!errors_[0].contains("Unknown error"));
        QCOMPARE(form->windowTitle(), QString("Quillmark"));
        QCOMPARE(Memo(*form)->Text(), QString(100000, u'ж'));
        QVERIFY(!QFile::exists(Path("big.txt")));
    }

    void clipboardKeepsTheNoBreakSpace() {
        // The list's closing tag needs the no-break space before it.
        const QString list = QStringLiteral(u"[list]\n[*]one\n\u00A0[/list]");
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->SetText(list);
        Trigger(*form, "N_selectall");
        Trigger(*form, "N_copy");
        QCOMPARE(QGuiApplication::clipboard()->text(), list);
        Trigger(*form, "N_cut");
        QVERIFY(memo->Text().isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), list);
        Trigger(*form, "N_paste");
        Trigger(*form, "N_paste");
        QCOMPARE(memo->Text(), list + list);
    }

    void savingAfterADropUsesTheRealPath() {
        auto form = Start();
        QVERIFY(QDir(folder_->path()).mkpath(u"Папка ABC"_qs));
        const QString dropped = Path(u"Папка ABC/Письмо.TXT"_qs);
        writeBytes(dropped, "dropped");
        form->loadDroppedFile(dropped);
        QString proposed;
        MainWindow::Dialogs d;
        d.saveFile = [&](QWidget*, const QString& name, const QString&) {
            proposed = name;
            return name;
        };
        form->setDialogs(d);
        Memo(*form)->SetText("edited");
        Trigger(*form, "N_saveas");
        QCOMPARE(proposed, dropped);
        QCOMPARE(readBytes(dropped), QByteArray("edited"));
        QCOMPARE(form->windowTitle(), "Quillmark - " + dropped);
        // After the save the title names the file again.
        Trigger(*form, "N_saveas");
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
        QTest::newRow("dot in the folder only") << "v1.2/letter"
                                                << "v1.2/letter.txt";
    }

    void saveAddsTheExtensionOnlyToANameWithout() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QVERIFY(QDir(folder_->path()).mkpath("v1.2"));
        auto form = Start();
        Memo(*form)->SetText("body");
        SaveAs(*form, Path(chosen));
        QCOMPARE(readBytes(Path(written)), QByteArray("body"));
        QVERIFY(!QFile::exists(Path(written + ".txt")));
        QCOMPARE(form->windowTitle(), "Quillmark - " + Path(chosen));
    }

    void onlyRegularFilesAreOpened() {
        // A FIFO as the autosave would hang the start; /dev/zero opened
        // would fill the memory.
        const QString fifo = Path("Program/Temp.txt");
        QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        auto form = Start();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("Temp.txt"));
        MainWindow::Dialogs d;
        d.openFile = [](QWidget*, const QString&, const QString&) { return QString("/dev/zero"); };
        form->setDialogs(d);
        Memo(*form)->SetText("kept");
        Memo(*form)->document()->setModified(false);
        Trigger(*form, "N_open");
        QCOMPARE(errors_.size(), 2);
        QVERIFY(errors_[1].contains("/dev/zero"));
        QCOMPARE(Memo(*form)->Text(), QString("kept"));
    }

    void largeFileLoadsWithProgress() {
        // Reading and laying out some megabytes takes a moment: the window
        // shows a progress window meanwhile, not a frozen face.
        const QByteArray line = QByteArray("[b]a line of a long message[/b] ").repeated(3) + "\r\n";
        const qsizetype lines = 6 * 1024 * 1024 / line.size();
        writeBytes(Path("large.txt"), line.repeated(lines));
        auto form = Start();
        form->show();
        MainWindow::Dialogs d;
        d.openFile = [&](QWidget*, const QString&, const QString&) { return Path("large.txt"); };
        form->setDialogs(d);
        bool progressSeen = false;
        QTimer::singleShot(0, form.get(), [&] {
            auto* progress = form->findChild<QProgressDialog*>("LoadProgress");
            progressSeen = progress != nullptr && progress->isVisible();
        });
        Trigger(*form, "N_open");
        QVERIFY(progressSeen);
        QVERIFY(form->findChild<QProgressDialog*>("LoadProgress") == nullptr);
        // Each line loses its CR.
        QCOMPARE(Memo(*form)->Text().size(), lines * (line.size() - 1));
    }

    void storedPositionFarOffScreenIsBroughtBack() {
        writeBytes(Path("BBcode.ini"), "[Position]\r\nTop=-5000\r\nLeft=99999\r\n");
        auto form = Start();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect titleBar(form->pos(), QSize(form->frameGeometry().width(), 30));
        const QRect shown = titleBar.intersected(screen);
        QCOMPARE(shown.height(), 30);
        QVERIFY(shown.width() >= 100);
    }

    void tagButtonsWrapTheSelectionAndUndoTakesItBack() {
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->SetText("abc");
        Select(memo, 0, 3);
        Find<QToolButton>(*form, "ToolButton7")->click();
        QCOMPARE(memo->Text(), QString("[b]abc[/b]"));
        QCOMPARE(memo->textCursor().position(), 10);
        QVERIFY(!memo->textCursor().hasSelection());
        Find<QToolButton>(*form, "ToolButton8")->click();
        QCOMPARE(memo->Text(), QString("[b]abc[/b][i][/i]"));
        Trigger(*form, "N_undo");
        QCOMPARE(memo->Text(), QString("[b]abc[/b]"));
        Trigger(*form, "N_undo");
        QCOMPARE(memo->Text(), QString("abc"));

        memo->SetText("");
        Find<QToolButton>(*form, "ToolButton3")->click();
        QCOMPARE(memo->Text(), QString("[list]\n[*]\n") + QChar(0x00A0) + "[/list]");
    }

    void styleKeysWrapLikeTheirButtonsInOneUndoStep() {
        auto form = Start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MemoEdit* memo = Memo(*form);
        const struct {
            Qt::Key key;
            const char* button;
            const char* wrapped;
        } cases[] = {{Qt::Key_B, "ToolButton7", "[b]abc[/b]"},
                     {Qt::Key_I, "ToolButton8", "[i]abc[/i]"},
                     {Qt::Key_U, "ToolButton9", "[u]abc[/u]"}};
        for (const auto& c : cases) {
            memo->SetText("abc");
            Select(memo, 0, 3);
            memo->setFocus();
            QTest::keyClick(memo, c.key, Qt::ControlModifier);
            QCOMPARE(memo->Text(), QString(c.wrapped));
            Trigger(*form, "N_undo");
            QCOMPARE(memo->Text(), QString("abc"));
            // The key is in the button's hint.
            const QString keyText =
                QKeySequence(Qt::CTRL | c.key).toString(QKeySequence::NativeText);
            QVERIFY(Find<QToolButton>(*form, c.button)->toolTip().endsWith("(" + keyText + ")"));
        }
        QCOMPARE(Find<QAction>(*form, "N_content")->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(Find<QPushButton>(*form, "PreviewBtn")->toolTip().endsWith("(F5)"));
    }

    void f5PreviewsOrRefreshesTheOpenPreview() {
        auto form = Start();
        QVERIFY(QDir(folder_->path()).mkpath("Program"));
        QSignalSpy previews(form.get(), &MainWindow::previewRequested);
        QSignalSpy refreshes(form.get(), &MainWindow::previewRefreshRequested);
        Trigger(*form, "N_preview");
        QCOMPARE(previews.count(), 1);
        QVERIFY(QFile::exists(Path("Program/Temp.html")));
        form->setPreviewAvailable(false);  // the preview window is open
        Trigger(*form, "N_preview");
        QCOMPARE(previews.count(), 1);
        QCOMPARE(refreshes.count(), 1);
    }

    void onlyChangesOfTheTextAskForARefresh() {
        auto form = Start();
        QSignalSpy changes(form.get(), &MainWindow::editorTextChanged);
        Memo(*form)->SetText("[b]x[/b]");
        QCoreApplication::processEvents();
        const int afterLoad = changes.count();
        QVERIFY(afterLoad > 0);
        Trigger(*form, "N_highlight");  // colouring off and on repaints only
        Trigger(*form, "N_highlight");
        QCOMPARE(changes.count(), afterLoad);
        Find<QToolButton>(*form, "ToolButton8")->click();
        QCOMPARE(changes.count(), afterLoad + 1);
    }

    void selectionStaysVisibleWithoutTheFocus() {
        auto form = Start();
        const QPalette p = Memo(*form)->palette();
        QCOMPARE(p.color(QPalette::Inactive, QPalette::Highlight),
                 p.color(QPalette::Active, QPalette::Highlight));
        QVERIFY(p.color(QPalette::Inactive, QPalette::Highlight) !=
                p.color(QPalette::Inactive, QPalette::Base));
    }

    void fontAndSizeBoxesInsertTheChosenItem() {
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->SetText("hi");
        Select(memo, 0, 2);
        auto* fonts = Find<QComboBox>(*form, "ComboBox1");
        fonts->setCurrentIndex(fonts->findText("Comic Sans Ms"));
        emit fonts->activated(fonts->currentIndex());
        QCOMPARE(memo->Text(), QString("[font=Comic Sans Ms]hi[/font]"));
        QCOMPARE(fonts->currentText(), QString("Comic Sans Ms"));

        memo->SetText("");
        auto* sizes = Find<QComboBox>(*form, "ComboBox2");
        sizes->setCurrentIndex(6);
        emit sizes->activated(6);
        QCOMPARE(memo->Text(), QString("[size=7][/size]"));
    }

    void menuKeysActOnTheEditorFromTheBoxes() {
        auto form = Start();
        form->show();
        QApplication::setActiveWindow(form.get());
        MemoEdit* memo = Memo(*form);
        memo->SetText("copy me");
        Select(memo, 0, 4);
        QGuiApplication::clipboard()->setText("before");
        QLineEdit* boxEdit = Find<QComboBox>(*form, "ComboBox1")->lineEdit();
        boxEdit->setFocus();
        QTest::keyClick(boxEdit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("copy"));

        // Shift+Del deletes the selection and leaves the clipboard alone.
        memo->setFocus();
        Select(memo, 4, 3);
        QTest::keyClick(memo, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(memo->Text(), QString("copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("copy"));
    }

    void contextMenuItemsRunTheMenuCommands() {
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->SetText("select all of it");
        form->findChild<QAction*>("P_selectall")->trigger();
        QCOMPARE(memo->SelText(), QString("select all of it"));
        form->findChild<QAction*>("P_clear")->trigger();
        QVERIFY(memo->Text().isEmpty());
        form->findChild<QAction*>("P_undo")->trigger();
        QCOMPARE(memo->Text(), QString("select all of it"));
    }

    void smileyPanelInsertsTheCodeWithSpaces() {
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->SetText("Hi");
        memo->moveCursor(QTextCursor::End);
        auto* panel = Find<HtmlViewer>(*form, "SmailViewer");
        bool handled = false;
        emit panel->hotSpotClick(":)", handled);
        emit panel->hotSpotClick(":D", handled);
        QVERIFY(!handled);
        QCOMPARE(memo->Text(), QString("Hi :)  :D "));
        QCOMPARE(memo->textCursor().position(), memo->Text().size());
    }

    void fontAndColourDialogsChangeTheEditor() {
        auto form = Start();
        QFont offered;
        MainWindow::Dialogs d;
        d.chooseFont = [&](QWidget*, const QFont& initial) {
            offered = initial;
            QFont arial("Arial");
            arial.setPointSize(14);
            arial.setBold(true);
            return std::optional<QFont>(arial);
        };
        d.chooseColor = [](QWidget*, const QColor& initial) {
            [&] { QCOMPARE(initial, QColor(Qt::black)); }();
            return std::optional<QColor>(QColor(0, 128, 255));
        };
        form->setDialogs(d);
        Trigger(*form, "Font");
        QCOMPARE(offered.family(), QString("Tahoma"));
        QCOMPARE(Memo(*form)->font().family(), QString("Arial"));
        Trigger(*form, "Color");
        QCOMPARE(Memo(*form)->palette().color(QPalette::Base), QColor(0, 128, 255));
        form.reset();
        IniFile ini(Path("BBcode.ini"));
        QCOMPARE(ini.ReadInteger("Editor", "FontSize", 0), 14);
        QCOMPARE(ini.ReadInteger("Editor", "FontStyle", 0), 1);
        QCOMPARE(ini.ReadInteger("Editor", "EditorColor", 0), 0xFF8000);  // 0x00BBGGRR
        // The face is not kept: the next run starts in Tahoma at the chosen size.
        auto next = Start();
        QCOMPARE(Memo(*next)->font().family(), QString("Tahoma"));
        QCOMPARE(Memo(*next)->font().pointSize(), 14);
    }

    void pointerOverASmileyShowsItsCode() {
        auto form = Start();
        form->show();
        auto* panel = Find<HtmlViewer>(*form, "SmailViewer");
        // The first picture of the panel and where it is drawn.
        QTextCursor cursor(panel->document());
        while (!cursor.atEnd() && !cursor.charFormat().isImageFormat())
            cursor.movePosition(QTextCursor::NextCharacter);
        cursor.movePosition(QTextCursor::NextCharacter);
        QVERIFY(cursor.charFormat().isImageFormat());
        const QString code =
            cursor.charFormat().toImageFormat().property(QTextFormat::ImageTitle).toString();
        QVERIFY(!code.isEmpty());
        cursor.movePosition(QTextCursor::PreviousCharacter);
        const QRect before = panel->cursorRect(cursor);
        QTest::mouseMove(panel->viewport(), before.center() + QPoint(4, 0));
        QTRY_COMPARE(panel->toolTip(), code);
        QCOMPARE(form->statusBar()->currentMessage(), code);
        // Moving on to empty space keeps the last code.
        QTest::mouseMove(panel->viewport(),
                         QPoint(panel->viewport()->width() - 3, panel->viewport()->height() - 3));
        QCOMPARE(panel->toolTip(), code);
    }

    void hintsShowTheirLongPartInTheStatusBar() {
        auto form = Start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* combo = Find<QComboBox>(*form, "ComboBox1");
        QCOMPARE(combo->toolTip(), u"Шрифт"_qs);
        QStatusTipEvent tip(combo->statusTip());
        QCoreApplication::sendEvent(combo, &tip);
        QCOMPARE(form->statusBar()->currentMessage(), u"Шрифт"_qs);
        auto* newItem = form->findChild<QAction*>("N_new");
        QCOMPARE(newItem->toolTip(), u"Создать новый файл"_qs);
        QCOMPARE(newItem->statusTip(), u"Создать новый файл"_qs);
        QCOMPARE(newItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    }

    void closingAHiddenWindowStillEndsTheProgram() {
        // Exiting from the tray menu closes a window the tray has hidden.
        auto form = Start();
        form->show();
        Memo(*form)->SetText("from the tray");
        QSignalSpy closed(form.get(), &MainWindow::closed);
        form->hide();
        Trigger(*form, "N_exit");
        QCOMPARE(closed.count(), 1);
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("from the tray"));
    }

    void chosenBrowserIsStartedWithTheForumAddress() {
        auto form = Start();
        QString program;
        QStringList arguments;
        MainWindow::Dialogs d;
        d.chooseBrowser = [](QWidget*, const QString& title, const QString&) {
            [&] { QCOMPARE(title, u"Укажите путь к файлу браузера"_qs); }();
            return QString("/opt/my browser/run $HOME; it.sh");
        };
        d.startProgram = [&](const QString& p, const QStringList& a) {
            program = p;
            arguments = a;
            return true;
        };
        form->setDialogs(d);
        Find<QToolButton>(*form, "ToolButton36")->click();
        QCOMPARE(program, QString("nil"));
        Trigger(*form, "Browser");
        QCOMPARE(readBytes(Path("BBcode.ini")),
                 QByteArray("[Browser]\r\nCurrent='/opt/my browser/run $HOME; it.sh'\r\n"));
        Find<QToolButton>(*form, "ToolButton36")->click();
        QCOMPARE(program, QString("/opt/my browser/run $HOME; it.sh"));
        QCOMPARE(arguments, QStringList({"http://forum.example.org/"}));
    }

    void browserIsStartedDirectlyWithoutAShell() {
        // A real program whose path holds blanks and shell characters records
        // the arguments it was given.
        QVERIFY(QDir(folder_->path()).mkpath("my browser"));
        const QString script = Path("my browser/run $HOME; it.sh");
        const QString record = Path("arguments.txt");
        writeBytes(script,
                   ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + "'\n").toUtf8());
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        auto form = Start();
        MainWindow::Dialogs d;
        d.chooseBrowser = [&](QWidget*, const QString&, const QString&) { return script; };
        d.startProgram = [](const QString& p, const QStringList& a) {
            return QProcess::startDetached(p, a);
        };
        form->setDialogs(d);
        Trigger(*form, "Browser");
        Find<QToolButton>(*form, "ToolButton36")->click();
        QTRY_VERIFY(QFile::exists(record) && readBytes(record).endsWith("\n"));
        QCOMPARE(readBytes(record), QByteArray("1\nhttp://forum.example.org/\n"));
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0)
        return HoldLock(argc, argv);
    QApplication app(argc, argv);
    MainWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "mainwindow_test.moc"
