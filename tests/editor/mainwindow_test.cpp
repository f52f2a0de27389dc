// The main window as a user meets it: start-up with and without the files of
// the last run, the autosave, the settings file, the file and edit commands,
// the insertion controls and the browser commands. Dialogs are replaced;
// controls are found by their object names.
#include "mainwindow/MainWindow.h"
#include "TestFiles.h"
#include "mainwindow/ProgramWindows.h"
#include "mainwindow/SideBySide.h"
#include "platform/IniFile.h"
#include "platform/OnScreen.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/WholeFile.h"
#include "preview/PreviewController.h"
#include "preview/PreviewWindow.h"
#include "preview/WebEngineEnvironment.h"
#include "spell/Dictionaries.h"
#include "tray/TrayIcon.h"
#include "widgets/Desktop.h"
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
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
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

// A first copy of the program as another process sees it: holds the lock
// on the autosave until it is killed.
int HoldLock(int argc, char** argv) {
    // QLockFile records the owner's process and application name, so the helper sets up a core
    // application first.
    QCoreApplication app(argc, argv);
    QLockFile lock(QString::fromLocal8Bit(argv[2]));
    // With 0 a lock never goes stale through age, only when its owner is dead, so a slow test run
    // cannot lose it.
    lock.setStaleLockTime(0);
    // Does not wait. On failure the helper ends without printing, and the test waiting for its
    // output fails at that point.
    if (!lock.tryLock(0))
        return 1;
    // Tells the parent test that the lock is held. Standard output is a pipe here and therefore
    // buffered; without the flush the line would never leave a process that does not end by
    // itself.
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    // pause returns after a handled signal, hence the loop. The lock object is never destroyed, so
    // killing the process leaves the lock file behind, as a crash would.
    for (;;)
        pause();
}

}  // namespace

// Each test function gets a fresh program folder from init and drives real windows in it. A
// restart is played by destroying the window, which writes the settings, and starting another one
// in the same folder.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    // The messages the error box would have shown, in order. Tests check the count as well as the
    // wording, so an unexpected extra message fails them too.
    QStringList errors_;

    // All paths are relative to this test's temporary folder, which stands in for the program's
    // own.
    QString Path(const QString& relative) const { return folder_->filePath(relative); }

    // Starting a window also replaces the desktop with one where everything is cancelled. A test
    // with its own Desktop must install it after this call, and again after each further start.
    std::unique_ptr<MainWindow> Start() {
        auto form = std::make_unique<MainWindow>();
        NoDesktop();
        return form;
    }

    // The whole program: the main window and the windows it works with.
    std::unique_ptr<ProgramWindows> StartProgram() {
        // Destroying the returned object ends the whole program. That also writes the state of the
        // all-smileys window, which a main window started alone does not cover.
        auto program = std::make_unique<ProgramWindows>();
        NoDesktop();
        return program;
    }

    // Answers every dialog as if the user had cancelled it: an empty name, no font, no colour.
    // Starting a program reports failure. A command run by accident can therefore neither block
    // the test on a real dialog nor launch anything.
    static void NoDesktop() {
        Desktop none;
        none.openFile = [](QWidget*, const QString&, const QString&) { return QString(); };
        none.saveFile = none.openFile;
        none.chooseBrowser = none.openFile;
        none.chooseFont = [](QWidget*, const QFont&) { return std::optional<QFont>(); };
        none.chooseColour = [](QWidget*, const QColor&) { return std::optional<QColor>(); };
        none.startProgram = [](const QString&, const QStringList&) { return false; };
        OverrideDesktopForTesting(none);
    }

    // Matches both the object name and the type, so a control that changed its class counts as
    // missing. The warning names it before the caller goes on with the null pointer.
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
        Desktop d;
        d.saveFile = [name](QWidget*, const QString&, const QString&) { return name; };
        OverrideDesktopForTesting(d);
        Trigger(form, "N_saveas");
    }

    // The first setPosition moves anchor and caret together, the second moves only the caret.
    // Select(memo, 4, 3) thus covers characters 4 to 6 and leaves the caret at 7.
    static void Select(MemoEdit* memo, int start, int length) {
        QTextCursor c = memo->textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        memo->setTextCursor(c);
    }

private slots:
    // Runs before every test function and every data row. The folder and its files must be in
    // place before a window is started, since it reads them while it starts.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        QVERIFY(QDir(folder_->path()).mkpath("Program"));
        // The smiley panel's page. Without it each start would report an error, and the tests that
        // expect no messages would fail.
        QFile::copy(QUILLMARK_SOURCE_DIR "/data/Program/Proimg_default.mlt",
                    Path("Program/Proimg_default.mlt"));
        // From here on the settings, the autosave and its lock belong to the temporary folder, so
        // no test touches the files of an installed program.
        programfolder::OverrideForTesting(folder_->path());
        // No dictionaries loading beside the window: the memory tests count
        // on the address space the window itself uses.
        OverrideDictionaryFoldersForTesting(QStringList());
        // One test object serves all the functions, so messages of the previous one have to be
        // dropped.
        errors_.clear();
        OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
    }

    // Takes back every override, also after a failed test. The windows are locals of the test
    // functions and are gone by now, so their last writes still found the folder that is removed
    // at the end.
    void cleanup() {
        OverrideErrorBoxForTesting({});
        OverrideDesktopForTesting(std::nullopt);
        programfolder::OverrideForTesting(QString());
        OverrideDictionaryFoldersForTesting(std::nullopt);
        folder_.reset();
    }

    // The folder holds no settings file and no autosave, so what is checked here are the values
    // used for missing keys.
    void firstStartUsesTheLayoutAndDefaults() {
        auto form = Start();
        QCOMPARE(form->windowTitle(), QString("Quillmark"));
        QCOMPARE(form->pos(), QPoint(200, 112));
        MemoEdit* memo = Memo(*form);
        QVERIFY(memo->text().isEmpty());
        // QFont reports the family that was asked for, so this holds on a machine without Tahoma
        // too.
        QCOMPARE(memo->font().family(), QString("Tahoma"));
        QCOMPARE(memo->font().pointSize(), 10);
        QVERIFY(memo->wordWrap());
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(Find<QToolButton>(*form, "SpeedButton1")->isChecked());
        // Minimum and maximum equal to the size mean that the classic window cannot be resized.
        QCOMPARE(form->size(), form->minimumSize());
        QCOMPARE(form->size(), form->maximumSize());
        QVERIFY(errors_.isEmpty());
        QCOMPARE(Find<QComboBox>(*form, "ComboBox1")->currentText(), u"Шрифт"_qs);
        QCOMPARE(Find<QComboBox>(*form, "ComboBox2")->currentText(), u"Размер"_qs);
        // The hint is one string of three lines parted by CR LF.
        QCOMPARE(Find<QToolButton>(*form, "ToolButton13")->toolTip().split("\r\n").size(), 3);
        QVERIFY(!Find<HtmlViewer>(*form, "SmailViewer")->toPlainText().isNull());
    }

    void failedAutosaveKeepsTheWindowOpen() {
        auto form = Start();
        form->show();
        Memo(*form)->setText("precious");
        // With its folder gone, the autosave has nowhere to go, so the next close must fail.
        QVERIFY(QDir(Path("Program")).removeRecursively());
        // close returns false when the close event was refused. Had the window gone anyway, the
        // text would have been lost with it.
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(Memo(*form)->text(), QString("precious"));
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("Temp.txt"));
        // Once the folder is back, the same window closes and the text reaches the file: one
        // failed attempt does not stop later ones.
        QVERIFY(QDir(folder_->path()).mkpath("Program"));
        QVERIFY(form->close());
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("precious"));
    }

    void missingSmileyPanelStillRestoresTheText() {
        // Undoes the copy made in init. The autosave and a setting that differs from its default
        // are then written, so that the test can tell whether start-up went on after the error.
        QFile::remove(Path("Program/Proimg_default.mlt"));
        writeBytes(Path("Program/Temp.txt"), "kept");
        {
            IniFile ini(Path("BBcode.ini"));
            // The key is spelled the way the settings file has it. The tests that compare the file
            // byte for byte depend on this spelling.
            ini.writeBool("Editor", "WordWpap", false);
        }
        auto form = Start();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("Proimg_default.mlt"));
        // One message about the panel, and everything after it still happens: the text, the word
        // wrap setting and the accepting of drops.
        QCOMPARE(Memo(*form)->text(), QString("kept"));
        QVERIFY(!Find<QToolButton>(*form, "SpeedButton1")->isChecked());
        QVERIFY(form->acceptDrops());
        QVERIFY(form->close());
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("kept"));
    }

    void droppedFilesOpenFromTheWindowAndTheEditor_data() {
        QTest::addColumn<bool>("onEditor");
        QTest::newRow("window") << false;
        QTest::newRow("editor") << true;
    }
    void droppedFilesOpenFromTheWindowAndTheEditor() {
        QFETCH(bool, onEditor);
        writeBytes(Path("dropped.txt"), "from the drop");
        auto form = Start();
        form->show();
        Memo(*form)->setText("before");
        // In a scroll area the drop goes to the viewport, not to the edit itself, so that is where
        // the event is sent.
        QWidget* target = onEditor ? Memo(*form)->viewport() : form.get();
        // Sends the two events of a drag that ends over the target, and reports success only if
        // both were accepted. The mime data lives until the lambda returns, as the events only
        // point to it.
        const auto drop = [target](const QList<QUrl>& urls) {
            QMimeData mime;
            mime.setUrls(urls);
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton,
                               Qt::NoModifier);
            QCoreApplication::sendEvent(target, &dropped);
            return enter.isAccepted() && dropped.isAccepted();
        };
        // A remote address is no file: nothing opens and the text stays.
        QVERIFY(!drop({QUrl("https://example.org/post.txt")}));
        QCOMPARE(Memo(*form)->text(), QString("before"));
        // The first local file of a drop opens.
        QVERIFY(drop({QUrl("https://example.org/a"), QUrl::fromLocalFile(Path("dropped.txt")),
                      QUrl::fromLocalFile(Path("Program/Proimg_default.mlt"))}));
        QCOMPARE(Memo(*form)->text(), QString("from the drop"));
        QVERIFY(errors_.isEmpty());
    }

    void firstExitWritesTheSettingsInOrder() {
        // The pointer is reset at once: the windows are destroyed without having been shown or
        // closed, and the settings are written all the same.
        StartProgram().reset();
        const QByteArray ini = readBytes(Path("BBcode.ini"));
        // The all-smileys window's state first: it goes before the main window.
        QCOMPARE(
            ini,
            QByteArray(
                "[Position]\r\nWindowState1=0\r\nTop=112\r\nLeft=200\r\nWidth=802\r\nHeight=606\r\n"
                "WindowState=0\r\n[Editor]\r\nCharSet=204\r\nFontColor=-16777208\r\n"
                "FontSize=10\r\nFontStyle=0\r\nEditorColor=-16777211\r\nWordWpap=1\r\n"
                "[Spelling]\r\nCheck=1\r\n"
                "[Writing]\r\nLivePreview=1\r\nHighlighting=1\r\n"
                // Added later: after every key above.
                "MessageLimit=0\r\nTagHints=1\r\n"
                "SideBySide=0\r\nSideDivider=0\r\nSideWidth=0\r\nSideHeight=0\r\n"
                "FollowCaret=1\r\nMarkupCheck=1\r\n"));
    }

    void spellCheckingSwitchIsRemembered() {
        // Takes back the empty list from init, so this one test looks in the real dictionary
        // folders.
        OverrideDictionaryFoldersForTesting(std::nullopt);
        {
            auto form = Start();
            QAction* toggle = Find<QAction>(*form, "N_spelling");
            QCOMPARE(toggle->text(), u"Проверка &орфографии"_qs);
            QVERIFY(Find<QMenu>(*form, "optio")->actions().contains(toggle));
            QVERIFY(toggle->isEnabled());  // the test machine has the dictionaries
            QVERIFY(toggle->isChecked());
            toggle->trigger();
        }
        // The first window was destroyed at the end of its block, which wrote the file the second
        // one starts from.
        QVERIFY(readBytes(Path("BBcode.ini")).contains("[Spelling]\r\nCheck=0\r\n"));
        auto form = Start();
        QVERIFY(!Find<QAction>(*form, "N_spelling")->isChecked());
    }

    void noDictionaryGreysTheSpellingSwitch() {
        auto form = Start();
        QAction* toggle = Find<QAction>(*form, "N_spelling");
        // With init's empty folder list no dictionary can be found. The switch is off and grey,
        // and its status tip names a package to install, with no error box.
        QVERIFY(!toggle->isEnabled());
        QVERIFY(!toggle->isChecked());
        QVERIFY(toggle->statusTip().contains("hunspell-ru"));
        QVERIFY(errors_.isEmpty());
        // Ends the window so that the file is written. The switch shows unchecked, yet the file
        // gets 1: what is saved is the user's choice, not the state of the greyed item.
        form.reset();
        // The choice stays as it was, for when a dictionary is installed.
        QVERIFY(readBytes(Path("BBcode.ini")).contains("[Spelling]\r\nCheck=1\r\n"));
    }

    void writingComfortsSurviveARestart() {
        {
            // Both comforts start switched on. One is turned off through the menu and the other in
            // the preview window, since the file has to follow both ways.
            auto program = StartProgram();
            MainWindow* form = program->main.get();
            QVERIFY(program->previews->livePreview());
            QVERIFY(Find<QAction>(*form, "N_highlight")->isChecked());
            Find<QAction>(*form, "N_highlight")->trigger();
            program->previews->window()->setLivePreview(false);  // the window's check box
        }
        IniFile ini(Path("BBcode.ini"));
        // The default of -1 tells a missing key from a stored 0.
        QCOMPARE(ini.readInteger("Writing", "LivePreview", -1), 0);
        QCOMPARE(ini.readInteger("Writing", "Highlighting", -1), 0);

        auto program = StartProgram();
        MainWindow* form = program->main.get();
        QVERIFY(!program->previews->livePreview());
        QVERIFY(!Find<QAction>(*form, "N_highlight")->isChecked());
        MemoEdit* memo = Memo(*form);
        memo->setText("[b]x[/b]");
        // Gives colouring that waits for the event loop its chance to run, so that an empty format
        // list really means it is off.
        QCoreApplication::processEvents();
        QVERIFY(memo->document()->firstBlock().layout()->formats().isEmpty());
        Find<QAction>(*form, "N_highlight")->trigger();
        // Switching it on colours the text already there, without a further edit. The line gets
        // two formatted ranges, as many as it has tags.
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
        // A plain start and exit changes no value here. The old bytes must come back untouched,
        // with the sections the file did not have added behind the last one.
        StartProgram().reset();
        QCOMPARE(readBytes(Path("BBcode.ini")),
                 before +
                     "[Spelling]\r\nCheck=1\r\n[Writing]\r\nLivePreview=1\r\nHighlighting=1\r\n"
                     "MessageLimit=0\r\nTagHints=1\r\n"
                     "SideBySide=0\r\nSideDivider=0\r\nSideWidth=0\r\nSideHeight=0\r\n"
                     "FollowCaret=1\r\nMarkupCheck=1\r\n");
    }

    // Every control of the window where it is, and the window's own frame.
    static QList<QPair<QString, QRect>> Geometry(MainWindow& form) {
        // The size limits are stored as rectangles at the origin, so that they fit in the same
        // list. The list is ordered, so a control that came back in another place among its
        // siblings also shows as a difference.
        QList<QPair<QString, QRect>> all{{"window", form.geometry()},
                                         {"minimum", QRect(QPoint(), form.minimumSize())},
                                         {"maximum", QRect(QPoint(), form.maximumSize())}};
        // isVisibleTo asks whether the control would show with the window, so the result does not
        // depend on the window being on screen. Controls without a name are left out.
        for (QWidget* child : form.findChildren<QWidget*>())
            if (child->isVisibleTo(&form) && !child->objectName().isEmpty())
                all.append({child->objectName(), child->geometry()});
        // And the keyboard's way through the editor.
        MemoEdit* memo = Memo(form);
        // The neighbours in the focus chain go into the name, with an empty rectangle. Taking the
        // editor out of its parent and back could change the Tab order without moving anything.
        all.append({"before the editor " + memo->previousInFocusChain()->objectName(), QRect()});
        all.append({"after the editor " + memo->nextInFocusChain()->objectName(), QRect()});
        return all;
    }

    // Every menu and every item in it answers to an Alt letter of its own:
    // the menus are usable without the mouse.
    void everyMenuItemHasItsOwnAltLetter() {
        auto form = Start();
        // Gives the letter behind the ampersand in lower case, or a null QChar if there is none or
        // it ends the text. Case is dropped because Alt letters ignore it.
        const auto letterOf = [](const QString& text) {
            const qsizetype at = text.indexOf(u'&');
            return at < 0 || at + 1 >= text.size() ? QChar() : text.at(at + 1).toLower();
        };
        // The menus are listed by hand, so a new menu is checked only once its object name is
        // added here.
        const QList<QMenu*> menus = {Find<QMenu>(*form, "N_file"), Find<QMenu>(*form, "N_edit"),
                                     Find<QMenu>(*form, "optio"), Find<QMenu>(*form, "N_help"),
                                     Find<QMenu>(*form, "PopupMenu1")};
        for (QMenu* menu : menus) {
            // Starts empty for each menu, as two menus may use the same letter for their items.
            QSet<QChar> letters;
            for (QAction* item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                const QChar letter = letterOf(item->text());
                QVERIFY2(!letter.isNull(), qPrintable(menu->objectName() + ": " + item->text()));
                QVERIFY2(!letters.contains(letter),
                         qPrintable(menu->objectName() + ": " + item->text()));
                letters.insert(letter);
            }
        }
    }

    void sideBySideAndBackRestoresTheClassicWindowExactly() {
        auto form = Start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Recorded once the window is exposed, when its place is settled. The list is compared as
        // a whole after the round trip.
        const auto classic = Geometry(*form);
        MemoEdit* memo = Memo(*form);
        QWidget* classicParent = memo->parentWidget();
        QAction* side = Find<QAction>(*form, "N_sidebyside");
        QCOMPARE(side->text(), u"Просмотр &рядом"_qs);
        QCOMPARE(side->shortcut(), QKeySequence(Qt::Key_F6));
        QVERIFY(Find<QMenu>(*form, "optio")->actions().contains(side));
        QVERIFY(!side->isChecked());

        side->trigger();
        QVERIFY(form->sideBySide());
        // The classic window has a fixed size and no maximize button; both change with the switch.
        QVERIFY(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        form->resize(1500, 900);
        // The window system may apply a new size later, so this waits for it instead of checking
        // at once.
        QTRY_COMPARE(form->size(), QSize(1500, 900));
        // The editor and the preview share the space in a splitter, editor
        // first; the smiley panel and the tool bars stay where they were.
        auto* splitter = Find<QSplitter>(*form, "SideBySideSplitter");
        QCOMPARE(memo->parentWidget(), splitter->widget(0));
        QCOMPARE(splitter->widget(1)->objectName(), QString("BesideEditor"));
        // 548 is the editor's width in the classic window. Sharing the space with the preview must
        // still leave it wider than that at 1500 pixels.
        QVERIFY(memo->width() > 548);
        QVERIFY(splitter->geometry().bottom() > 800);
        // Looks up where a control was in the recorded classic layout. An unknown name gives an
        // empty rectangle.
        const auto classicOf = [&](const char* name) {
            for (const auto& [control, rect] : classic)
                if (control == name)
                    return rect;
            return QRect();
        };
        // The controls under the editor follow the window's bottom edge, and
        // so does the smiley panel's.
        const int grown = Find<QPushButton>(*form, "PreviewBtn")->geometry().top() -
                          classicOf("PreviewBtn").top();
        QVERIFY(grown > 250);
        QCOMPARE(Find<QWidget>(*form, "SmailViewer")->geometry(),
                 classicOf("SmailViewer").adjusted(0, 0, 0, grown));

        side->trigger();
        QVERIFY(!form->sideBySide());
        // The editor has to return to its old parent, not merely to the same place on the screen.
        QCOMPARE(memo->parentWidget(), classicParent);
        // Waits, because the fixed size may take effect later. Then every named control, the size
        // limits and the focus order must be as recorded.
        QTRY_COMPARE(Geometry(*form), classic);
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }

    void sideBySideIsRememberedWithItsDividerAndSize() {
        {
            auto program = StartProgram();
            MainWindow* form = program->main.get();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            Find<QAction>(*form, "N_sidebyside")->trigger();
            form->resize(1400, 800);
            QTRY_COMPARE(form->size(), QSize(1400, 800));
            auto* splitter = Find<QSplitter>(*form, "SideBySideSplitter");
            // The splitter's sizes share out the width without the handle. The editor gets four
            // tenths, and the rest goes to the preview, so that no pixel is lost to rounding.
            const int width = splitter->width() - splitter->handleWidth();
            splitter->setSizes({width * 4 / 10, width - width * 4 / 10});
            Find<QAction>(*form, "N_followcaret")->trigger();
            // The preview window's own position is stored next to the side-by-side keys. Without a
            // remembered one, as after a first run, the file has no PreviewLeft and PreviewTop.
            program->previews->window()->setRememberedPosition(QPoint(1010, 120));
        }
        const QByteArray ini = readBytes(Path("BBcode.ini"));
        // After the keys that were there, in their order.
        QVERIFY2(ini.contains("[Writing]\r\nLivePreview=1\r\nHighlighting=1\r\n"
                              "MessageLimit=0\r\nTagHints=1\r\n"
                              "PreviewLeft=1010\r\nPreviewTop=120\r\nSideBySide=1\r\n"
                              "SideDivider="),
                 ini.constData());
        QVERIFY2(ini.endsWith(
                     "\r\nSideWidth=1400\r\nSideHeight=800\r\nFollowCaret=0\r\nMarkupCheck=1\r\n"),
                 ini.constData());
        // The divider is stored in thousandths of the width, not in pixels, so it fits any window
        // size. Four tenths give 400; whole pixels may shift that slightly, hence the tolerance of
        // 2.
        QVERIFY(qAbs(IniFile(Path("BBcode.ini")).readInteger("Writing", "SideDivider", 0) - 400) <=
                2);
        auto program = StartProgram();
        MainWindow* form = program->main.get();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(form->sideBySide());
        QVERIFY(Find<QAction>(*form, "N_sidebyside")->isChecked());
        QVERIFY(!program->previews->followCaret());
        QCOMPARE(program->previews->windowPosition(), std::optional(QPoint(1010, 120)));
        // As large as it was, where the screen has room for that.
        const QRect screen = form->screen()->availableGeometry();
        QTRY_VERIFY(screen.contains(form->frameGeometry()));
        // What the frame adds round the window. The stored size is that of the inside, so the
        // screen has to hold it with the frame on top.
        const QSize frame = form->frameGeometry().size() - form->size();
        // On a screen with room the size is 1400 x 800 again; on a smaller one each side is cut
        // down separately.
        QCOMPARE(form->size(), QSize(1400, 800).boundedTo(screen.size() - frame));
        // The editor keeps its share of the width.
        const QList<int> sizes = Find<QSplitter>(*form, "SideBySideSplitter")->sizes();
        // Computes the share the way the file stores it, so it can be checked against the same 400
        // even if the window had to shrink.
        QVERIFY(qAbs(sizes[0] * 1000 / (sizes[0] + sizes[1]) - 400) <= 2);
    }

    // Beside the preview, the find bar lies under the editor, which gives
    // it its bottom: the last lines and their matches stay in sight.
    void findBarBesideThePreviewLeavesTheEditorsLinesInSight() {
        auto program = StartProgram();
        MainWindow* form = program->main.get();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        MemoEdit* memo = Memo(*form);
        for (const bool beside : {true, false}) {
            if (beside)
                Trigger(*form, "N_sidebyside");
            // The editor's place in window coordinates. Its parent differs between the two
            // layouts, so its own geometry could not be compared.
            const QRect before = QRect(memo->mapTo(form, QPoint()), memo->size());
            Trigger(*form, "N_find");
            auto* bar = Find<QWidget>(*form, "FindBar");
            QTRY_VERIFY(bar->isVisible());
            const QRect editor = QRect(memo->mapTo(form, QPoint()), memo->size());
            const QRect place = QRect(bar->mapTo(form, QPoint()), bar->size());
            // QRect's bottom is the last row inside, so one more is the first row below. The bar
            // has to start exactly there, with neither gap nor overlap.
            QTRY_COMPARE(QRect(memo->mapTo(form, QPoint()), memo->size()).bottom() + 1,
                         QRect(bar->mapTo(form, QPoint()), bar->size()).top());
            QVERIFY(!editor.intersects(place));
            QCOMPARE(place.left(), before.left());
            // Switched while the bar is open: it goes along, under the editor.
            Trigger(*form, "N_sidebyside");
            QTRY_VERIFY(bar->isVisible());
            // Measured anew after the switch, since the editor has another parent and place by
            // now.
            QTRY_COMPARE(QRect(memo->mapTo(form, QPoint()), memo->size()).bottom() + 1,
                         QRect(bar->mapTo(form, QPoint()), bar->size()).top());
            Find<QToolButton>(*form, "CloseFind")->click();
            QVERIFY(!bar->isVisible());
            if (beside)
                Trigger(*form, "N_sidebyside");
        }
        // Back in the classic window with the bar closed: the editor's place.
        QCOMPARE(memo->geometry(), QRect(240, 125, 548, 385));
    }

    // The first switch gives the preview as much width again as the editor
    // has, where the screen has room.
    void firstSideBySideWidensTheWindowForThePreview() {
        auto form = Start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QSize classic = form->size();
        const int editorWidth = Memo(*form)->width();
        Trigger(*form, "N_sidebyside");
        // The largest inside size the screen allows, found by taking the frame off the available
        // area.
        const QSize room = form->screen()->availableGeometry().size() -
                           (form->frameGeometry().size() - form->size());
        // A window 802 wide with an editor 548 wide asks for 1350. On a narrower screen the width
        // stops at the room there is. The height is not raised, only limited.
        QTRY_COMPARE(form->width(), std::min(classic.width() + editorWidth, room.width()));
        QCOMPARE(form->height(), std::min(classic.height(), room.height()));
    }

    // A change of a setting reaches the file a moment later, while the
    // program runs: a session that ends in a crash keeps it.
    void settingsAreSavedSoonAfterTheyChange() {
        auto program = StartProgram();
        MainWindow* form = program->main.get();
        // Starting alone writes nothing, so the file that appears below comes from the change.
        QVERIFY(!QFile::exists(Path("BBcode.ini")));
        Trigger(*form, "N_highlight");
        // The save comes with a delay, so the test polls. It also asks for the value, because the
        // file's mere existence would not show that the change is in it.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(Path("BBcode.ini")) &&
                IniFile(Path("BBcode.ini")).readInteger("Writing", "Highlighting", -1) == 0,
            10000);
        // In the order a first exit writes them.
        QVERIFY(readBytes(Path("BBcode.ini")).startsWith("[Position]\r\nWindowState1=0\r\nTop="));
        // A second change, once the file exists: saving must be set off again, not just the first
        // time. The program is still running at this point.
        Trigger(*form, "N_followcaret");
        QTRY_COMPARE_WITH_TIMEOUT(
            IniFile(Path("BBcode.ini")).readInteger("Writing", "FollowCaret", -1), 0, 10000);
    }

    void sideBySideFitsALowScreen() {
        // Lower than the classic window, nothing overlaps or leaves the window.
        auto form = Start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QSize classic = form->size();
        Find<QAction>(*form, "N_sidebyside")->trigger();
        // The classic height must not remain the lower limit, or the window could not fit a low
        // screen.
        QVERIFY(form->minimumHeight() < classic.height() - 200);
        // The smallest allowed size is the tightest case for the layout, so the overlaps are
        // looked for there.
        form->resize(form->minimumSize());
        QTRY_COMPARE(form->size(), form->minimumSize());
        QWidget* central = form->centralWidget();
        QStringList names{"SideBySideSplitter", "SmailViewer",    "SmailLabel",
                          "CoolBar1",           "CoolBar2",       "PreviewBtn",
                          "AllSmailesLabel",    "BBcodeHelpLabel"};
        // Compares every control with each of the others and with the window's inside. The two
        // CoolBar controls are not held against each other.
        for (const QString& name : names) {
            const QRect place = Find<QWidget>(*form, qPrintable(name))->geometry();
            QVERIFY2(central->rect().contains(place), qPrintable(name));
            for (const QString& other : names) {
                if (other == name || (name.startsWith("CoolBar") && other.startsWith("CoolBar")))
                    continue;
                QVERIFY2(!place.intersects(Find<QWidget>(*form, qPrintable(other))->geometry()),
                         qPrintable(name + " over " + other));
            }
        }
        // Not overlapping could also be had by squeezing things to nothing, so the panel and the
        // editor must keep a usable height.
        QVERIFY(Find<QWidget>(*form, "SmailViewer")->height() > 100);
        QVERIFY(Memo(*form)->height() > 100);
    }

    void sideBySideWindowIsFittedOntoItsScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("fitted");
        const QRect screen(0, 0, 960, 540);  // 1920 x 1080 at 2x, less nothing
        QTest::newRow("fits where it is")
            << QRect(10, 20, 800, 400) << QSize(900, 500) << QRect(10, 20, 900, 500);
        // 200 + 900 goes past 960 and 112 + 500 past 540, so the window moves to 960 - 900 = 60
        // and 540 - 500 = 40 without losing size.
        QTest::newRow("moved back onto the screen")
            << QRect(200, 112, 802, 606) << QSize(900, 500) << QRect(60, 40, 900, 500);
        QTest::newRow("no larger than the screen")
            << QRect(200, 112, 802, 606) << QSize(1600, 1000) << screen;
        // The wanted size is below the smallest one passed in the test, 802 x 356, and is raised
        // to it.
        QTest::newRow("never below the smallest")
            << QRect(0, 0, 802, 606) << QSize(300, 200) << QRect(0, 0, 802, 356);
        // The height is cut from 606 to 540 first, which leaves 0 as the only possible top; the
        // left edge moves from -500 to 0.
        QTest::newRow("left of the screen")
            << QRect(-500, 600, 802, 606) << QSize(802, 606) << QRect(0, 0, 802, 540);
    }
    void sideBySideWindowIsFittedOntoItsScreen() {
        QFETCH(QRect, frame);
        QFETCH(QSize, wanted);
        QFETCH(QRect, fitted);
        // The smallest size and the screen are fixed here. The screen repeats the one the rows
        // were worked out with, so the two have to change together.
        QCOMPARE(SideBySide::FittedFrame(frame, wanted, QSize(802, 356), QRect(0, 0, 960, 540)),
                 fitted);
    }

    void settingsAreReadBackAtStart() {
        // Section and key names in other cases, hexadecimal numbers and values out of range, as a
        // file edited by hand may have them.
        writeBytes(Path("BBcode.ini"),
                   "[position]\r\ntop=300\r\nLEFT=0x10\r\nWidth=5000\r\nWindowState=7\r\n"
                   "[editor]\r\nFontSize=0x0C\r\nCharSet=0\r\nWordWpap=5\r\n"
                   "EditorColor=255\r\n");
        auto form = Start();
        // LEFT=0x10 gives 16, and top is 300. The font size 0x0C gives 12 in the same way.
        QCOMPARE(form->pos(), QPoint(16, 300));
        QCOMPARE(Memo(*form)->font().pointSize(), 12);
        // Any number but 0 counts as on, so 5 switches word wrap on.
        QVERIFY(Find<QToolButton>(*form, "SpeedButton1")->isChecked());
        // The colour's lowest byte is red, so 255 is pure red and not blue.
        QCOMPARE(Memo(*form)->palette().color(QPalette::Base), QColor(Qt::red));
        form->show();
        // 7 is no known window state, so the window opens as a normal one.
        QVERIFY(!(form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)));
        form.reset();
        IniFile ini(Path("BBcode.ini"));
        // The width of 5000 was not taken over: the classic window has a fixed size, and 802 is
        // written back. The character set and the colour come back as they were read.
        QCOMPARE(ini.readInteger("Position", "Width", 0), 802);
        QCOMPARE(ini.readInteger("Editor", "CharSet", -1), 0);
        QCOMPARE(ini.readInteger("Editor", "EditorColor", -1), 255);
    }

    void wordWrapOffFromTheSetting() {
        writeBytes(Path("BBcode.ini"), "[Editor]\r\nWordWpap=0\r\n");
        auto form = Start();
        auto* button = Find<QToolButton>(*form, "SpeedButton1");
        QVERIFY(!button->isChecked());
        QVERIFY(!Memo(*form)->wordWrap());
        // Without wrapping long lines run out to the right, so the scroll bar is always there;
        // with wrapping it is always off.
        QCOMPARE(Memo(*form)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // The text goes in before the button is used, to show that switching the wrap back and
        // forth leaves it alone.
        Memo(*form)->setText("some text");
        button->click();
        QVERIFY(Memo(*form)->wordWrap());
        button->click();
        QVERIFY(!Memo(*form)->wordWrap());
        QCOMPARE(Memo(*form)->text(), QString("some text"));
        form.reset();
        // The default asked for is the opposite of what is expected, so a missing key would fail
        // here.
        QCOMPARE(IniFile(Path("BBcode.ini")).readBool("Editor", "WordWpap", true), false);
    }

    void cancelledDialogsChangeNothing() {
        auto form = Start();
        Memo(*form)->setText("text");
        // Start has installed the desktop that cancels, so each command opens its dialog and gets
        // nothing back.
        Trigger(*form, "N_open");
        Trigger(*form, "N_saveas");
        Trigger(*form, "Font");
        Trigger(*form, "Color");
        Trigger(*form, "Browser");
        QCOMPARE(form->windowTitle(), QString("Quillmark"));
        QCOMPARE(Memo(*form)->text(), QString("text"));
        // Checked while the window is alive, because ending it would write the file anyway.
        QVERIFY(!QFile::exists(Path("BBcode.ini")));
    }

    // -- The text survives every end of the program --------------------------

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
        // The handler is set up only for this test and goes with it. The signal runs the ordinary
        // close, so the text is saved by the same path as when the user closes the window.
        auto form = Start();
        form->show();
        Memo(*form)->setText("kept on a shutdown");
        TerminationSignals handlers;
        connect(&handlers, &TerminationSignals::received, form.get(), &QWidget::close);
        QSignalSpy closed(form.get(), &MainWindow::closed);
        QCOMPARE(std::raise(signalNumber), 0);
        // The signal leads to a close through the event loop, so the test waits for it. The file
        // is complete once closed has been emitted.
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("kept on a shutdown"));
    }

    void secondCopyOfTheProgramKeepsItsOwnText() {
        writeBytes(Path("Program/Temp.txt"), "first copy's text");
        // The first copy of the program, in a process of its own.
        QProcess first;
        // Starts this test program itself in its helper mode; main sees the argument and runs
        // HoldLock. A second process is needed, since the takeover below depends on the lock's
        // owner being dead.
        first.start(QCoreApplication::applicationFilePath(),
                    {"--hold-lock", Path("Program/Temp.txt.lock")});
        // Waits for the line printed after locking. Without it the window below could be first to
        // the lock and become the first copy.
        QVERIFY(first.waitForReadyRead(10000));
        {
            auto second = Start();
            // The second copy does not show the first one's text. Otherwise both would go on
            // editing and saving the same post.
            QVERIFY(Memo(*second)->text().isEmpty());
            auto* note = Find<QLabel>(*second, "SessionNote");
            QVERIFY(note != nullptr);
            // The note tells the user which file this copy saves to.
            QVERIFY(note->text().contains("Temp2.txt"));
            Memo(*second)->setText("second copy's text");
            QVERIFY(second->close());
        }
        // Each copy has written only its own file. The block has ended, so the second copy no
        // longer holds anything when it is started again.
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("first copy's text"));
        QCOMPARE(readBytes(Path("Program/Temp2.txt")), QByteArray("second copy's text"));
        {
            // Started again beside the first: its own text comes back.
            auto again = Start();
            QCOMPARE(Memo(*again)->text(), QString("second copy's text"));
        }
        // The first copy dies without releasing its lock: the next start
        // takes the lock over and has the first text again.
        first.kill();
        // Waiting is more than patience: until the child has been reaped, its process number still
        // exists, and the lock would look as if it were held.
        QVERIFY(first.waitForFinished());
        auto next = Start();
        QCOMPARE(Memo(*next)->text(), QString("first copy's text"));
        // This start is the first copy again and works on the ordinary autosave, so it shows no
        // note.
        QVERIFY(next->findChild<QLabel*>("SessionNote") == nullptr);
    }

    // -- New, Open and a drop can be undone -----------------------------------

    // -- Faults reported, text kept ------------------------------------------

    void clipboardKeepsTheNoBreakSpace() {
        // The list's closing tag needs the no-break space before it.
        const QString list = QStringLiteral(u"[list]\n[*]one\n\u00A0[/list]");
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->setText(list);
        // Qt's plain text of a document turns no-break spaces into ordinary ones, so the copy and
        // cut commands have to keep them by themselves.
        Trigger(*form, "N_selectall");
        Trigger(*form, "N_copy");
        QCOMPARE(QGuiApplication::clipboard()->text(), list);
        Trigger(*form, "N_cut");
        QVERIFY(memo->text().isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), list);
        Trigger(*form, "N_paste");
        // The second paste lands behind the first, which shows that the character survives the way
        // back into the editor as well.
        Trigger(*form, "N_paste");
        QCOMPARE(memo->text(), list + list);
    }

    void storedPositionFarOffScreenIsBroughtBack() {
        writeBytes(Path("BBcode.ini"), "[Position]\r\nTop=-5000\r\nLeft=99999\r\n");
        auto form = Start();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A strip of 30 pixels along the window's top, as wide as its frame: the part a user needs
        // to drag the window back.
        const QRect titleBar(form->pos(), QSize(form->frameGeometry().width(), 30));
        const QRect shown = titleBar.intersected(screen);
        // The strip must be on the screen in its full height and for at least 100 pixels of its
        // width. The window as a whole may still reach past the edge.
        QCOMPARE(shown.height(), 30);
        QVERIFY(shown.width() >= 100);
    }

    void tagButtonsWrapTheSelectionAndUndoTakesItBack() {
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->setText("abc");
        // The whole word is selected. The caret ends behind the closing tag at 3 + 3 + 4 = 10,
        // with nothing selected, so typing goes on after the bold text.
        Select(memo, 0, 3);
        Find<QToolButton>(*form, "ToolButton7")->click();
        QCOMPARE(memo->text(), QString("[b]abc[/b]"));
        QCOMPARE(memo->textCursor().position(), 10);
        QVERIFY(!memo->textCursor().hasSelection());
        // Without a selection the button inserts an empty pair at the caret.
        Find<QToolButton>(*form, "ToolButton8")->click();
        QCOMPARE(memo->text(), QString("[b]abc[/b][i][/i]"));
        // Each button's insertion is one undo step, although it puts in two tags: the first undo
        // removes the italic pair, the second the bold one.
        Trigger(*form, "N_undo");
        QCOMPARE(memo->text(), QString("[b]abc[/b]"));
        Trigger(*form, "N_undo");
        QCOMPARE(memo->text(), QString("abc"));

        memo->setText("");
        Find<QToolButton>(*form, "ToolButton3")->click();
        // The closing tag is preceded by a no-break space, the character the clipboard test
        // protects.
        QCOMPARE(memo->text(), QString("[list]\n[*]\n") + QChar(0x00A0) + "[/list]");
    }

    void styleKeysWrapLikeTheirButtonsInOneUndoStep() {
        auto form = Start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MemoEdit* memo = Memo(*form);
        // A style's key, its button and the expected text stand together, so the key and the
        // button's hint are checked for the same style.
        const struct {
            Qt::Key key;
            const char* button;
            const char* wrapped;
        } cases[] = {{Qt::Key_B, "ToolButton7", "[b]abc[/b]"},
                     {Qt::Key_I, "ToolButton8", "[i]abc[/i]"},
                     {Qt::Key_U, "ToolButton9", "[u]abc[/u]"}};
        for (const auto& c : cases) {
            // setText starts each case from plain text; the single undo at its end must bring
            // exactly that back.
            memo->setText("abc");
            Select(memo, 0, 3);
            memo->setFocus();
            QTest::keyClick(memo, c.key, Qt::ControlModifier);
            QCOMPARE(memo->text(), QString(c.wrapped));
            Trigger(*form, "N_undo");
            QCOMPARE(memo->text(), QString("abc"));
            // The key is in the button's hint.
            const QString keyText =
                QKeySequence(Qt::CTRL | c.key).toString(QKeySequence::NativeText);
            // The hint is compared with the key's native spelling, so it holds on platforms that
            // write their keys differently.
            QVERIFY(Find<QToolButton>(*form, c.button)->toolTip().endsWith("(" + keyText + ")"));
        }
        QCOMPARE(Find<QAction>(*form, "N_content")->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(Find<QPushButton>(*form, "PreviewBtn")->toolTip().endsWith("(F5)"));
    }

    void onlyChangesOfTheTextAskForARefresh() {
        auto form = Start();
        // Attached before the first text, as the load itself has to be counted.
        QSignalSpy changes(Memo(*form), &MemoEdit::textEdited);
        Memo(*form)->setText("[b]x[/b]");
        QCoreApplication::processEvents();
        // How many signals a load gives is left open, only that there is at least one. The later
        // checks count from here.
        const int afterLoad = changes.count();
        QVERIFY(afterLoad > 0);
        Trigger(*form, "N_highlight");  // colouring off and on repaints only
        Trigger(*form, "N_highlight");
        QCOMPARE(changes.count(), afterLoad);
        Find<QToolButton>(*form, "ToolButton8")->click();
        // Exactly one more, though the button inserts an opening and a closing tag: the preview is
        // asked to refresh once.
        QCOMPARE(changes.count(), afterLoad + 1);
    }

    void selectionStaysVisibleWithoutTheFocus() {
        auto form = Start();
        const QPalette p = Memo(*form)->palette();
        // The inactive colours apply when the window or the editor loses the focus, as on a click
        // in the font box. The user must still see what a tag will wrap.
        QCOMPARE(p.color(QPalette::Inactive, QPalette::Highlight),
                 p.color(QPalette::Active, QPalette::Highlight));
        QVERIFY(p.color(QPalette::Inactive, QPalette::Highlight) !=
                p.color(QPalette::Inactive, QPalette::Base));
    }

    void fontAndSizeBoxesInsertTheChosenItem() {
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->setText("hi");
        Select(memo, 0, 2);
        auto* fonts = Find<QComboBox>(*form, "ComboBox1");
        fonts->setCurrentIndex(fonts->findText("Comic Sans Ms"));
        // Setting the index from code does not emit activated, which Qt keeps for a choice by the
        // user, so the test emits it.
        emit fonts->activated(fonts->currentIndex());
        QCOMPARE(memo->text(), QString("[font=Comic Sans Ms]hi[/font]"));
        // The box goes on showing the chosen font instead of returning to its caption.
        QCOMPARE(fonts->currentText(), QString("Comic Sans Ms"));

        memo->setText("");
        auto* sizes = Find<QComboBox>(*form, "ComboBox2");
        // The item at index 6 inserts size 7. With nothing selected the tags come as an empty
        // pair.
        sizes->setCurrentIndex(6);
        emit sizes->activated(6);
        QCOMPARE(memo->text(), QString("[size=7][/size]"));
    }

    void menuKeysActOnTheEditorFromTheBoxes() {
        auto form = Start();
        form->show();
        // Keyboard shortcuts reach only the active window, so it is made active first.
        QApplication::setActiveWindow(form.get());
        MemoEdit* memo = Memo(*form);
        memo->setText("copy me");
        Select(memo, 0, 4);
        // A known other text, so that a word left on the clipboard earlier cannot pass for a copy.
        QGuiApplication::clipboard()->setText("before");
        QLineEdit* boxEdit = Find<QComboBox>(*form, "ComboBox1")->lineEdit();
        boxEdit->setFocus();
        // The key goes to the font box, yet the editor's selection is what gets copied: the menu
        // command comes before the box's own handling.
        QTest::keyClick(boxEdit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("copy"));

        // Shift+Del deletes the selection and leaves the clipboard alone.
        memo->setFocus();
        // Selects the blank and the last word, so that exactly the first word remains.
        Select(memo, 4, 3);
        QTest::keyClick(memo, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(memo->text(), QString("copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("copy"));
    }

    void contextMenuItemsRunTheMenuCommands() {
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->setText("select all of it");
        // The popup menu's items are actions of their own, and must have the same effect as those
        // of the main menu.
        form->findChild<QAction*>("P_selectall")->trigger();
        QCOMPARE(memo->selText(), QString("select all of it"));
        // Everything is still selected from the step above, so clearing leaves an empty text,
        // which one undo restores.
        form->findChild<QAction*>("P_clear")->trigger();
        QVERIFY(memo->text().isEmpty());
        form->findChild<QAction*>("P_undo")->trigger();
        QCOMPARE(memo->text(), QString("select all of it"));
    }

    void smileyPanelInsertsTheCodeWithSpaces() {
        auto form = Start();
        MemoEdit* memo = Memo(*form);
        memo->setText("Hi");
        // setText does not promise where the caret ends up, and the code is inserted at the caret.
        memo->moveCursor(QTextCursor::End);
        auto* panel = Find<HtmlViewer>(*form, "SmailViewer");
        bool handled = false;
        // The signal is emitted by hand in place of a click on the picture. The flag is passed by
        // reference and must stay false.
        emit panel->hotSpotClick(":)", handled);
        emit panel->hotSpotClick(":D", handled);
        QVERIFY(!handled);
        // Each code brings a blank on both sides, so two in a row have two blanks between them.
        // The caret stays behind the last one.
        QCOMPARE(memo->text(), QString("Hi :)  :D "));
        QCOMPARE(memo->textCursor().position(), memo->text().size());
    }

    void fontAndColourDialogsChangeTheEditor() {
        auto form = Start();
        QFont offered;
        Desktop d;
        // The font the dialog starts from is kept, to check that it is the editor's current one.
        d.chooseFont = [&](QWidget*, const QFont& initial) {
            offered = initial;
            QFont arial("Arial");
            arial.setPointSize(14);
            arial.setBold(true);
            return std::optional<QFont>(arial);
        };
        d.chooseColour = [](QWidget*, const QColor& initial) {
            // QCOMPARE returns from the enclosing function without a value when it fails. The
            // outer lambda must return a colour, so the check sits in a void lambda of its own.
            [&] { QCOMPARE(initial, QColor(Qt::black)); }();
            return std::optional<QColor>(QColor(0, 128, 255));
        };
        OverrideDesktopForTesting(d);
        Trigger(*form, "Font");
        QCOMPARE(offered.family(), QString("Tahoma"));
        QCOMPARE(Memo(*form)->font().family(), QString("Arial"));
        Trigger(*form, "Color");
        QCOMPARE(Memo(*form)->palette().color(QPalette::Base), QColor(0, 128, 255));
        form.reset();
        IniFile ini(Path("BBcode.ini"));
        // Written when the window was destroyed. The size is the number of points, and bold is
        // stored as 1 in the style.
        QCOMPARE(ini.readInteger("Editor", "FontSize", 0), 14);
        QCOMPARE(ini.readInteger("Editor", "FontStyle", 0), 1);
        // Blue 255 gives FF, green 128 gives 80 and red 0 gives 00, read from the highest byte
        // down.
        QCOMPARE(ini.readInteger("Editor", "EditorColor", 0), 0xFF8000);  // 0x00BBGGRR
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
        // charFormat describes the character before the cursor, or the one after it at the start
        // of a block. The step after the loop puts the cursor behind the picture, so its format,
        // and the title holding the code, can be read.
        while (!cursor.atEnd() && !cursor.charFormat().isImageFormat())
            cursor.movePosition(QTextCursor::NextCharacter);
        cursor.movePosition(QTextCursor::NextCharacter);
        QVERIFY(cursor.charFormat().isImageFormat());
        const QString code =
            cursor.charFormat().toImageFormat().property(QTextFormat::ImageTitle).toString();
        QVERIFY(!code.isEmpty());
        // Back in front of the picture, where the cursor's rectangle marks its left edge. Four
        // pixels to the right of that is inside the picture.
        cursor.movePosition(QTextCursor::PreviousCharacter);
        const QRect before = panel->cursorRect(cursor);
        QTest::mouseMove(panel->viewport(), before.center() + QPoint(4, 0));
        // The mouse move may arrive later, so the hint is waited for. The status bar is set along
        // with it.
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
        // The event Qt sends when the pointer enters a control. Sent by hand, it travels up to the
        // main window, which shows the text, and no real pointer has to be moved.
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
        Memo(*form)->setText("from the tray");
        QSignalSpy closed(form.get(), &MainWindow::closed);
        // Hidden first, as the tray does it. The exit must still go through the window's close,
        // with the text saved and closed emitted exactly once.
        form->hide();
        Trigger(*form, "N_exit");
        QCOMPARE(closed.count(), 1);
        QCOMPARE(readBytes(Path("Program/Temp.txt")), QByteArray("from the tray"));
    }

    void chosenBrowserIsStartedWithTheForumAddress() {
        auto form = Start();
        QString program;
        QStringList arguments;
        Desktop d;
        d.chooseBrowser = [](QWidget*, const QString& title, const QString&) {
            [&] { QCOMPARE(title, u"Укажите путь к файлу браузера"_qs); }();
            // Blanks, a dollar sign and a semicolon would each be taken apart by a shell. The path
            // has to arrive in one piece.
            return QString("/opt/my browser/run $HOME; it.sh");
        };
        d.startProgram = [&](const QString& p, const QStringList& a) {
            program = p;
            arguments = a;
            return true;
        };
        OverrideDesktopForTesting(d);
        Find<QToolButton>(*form, "ToolButton36")->click();
        // With no browser chosen yet the program name handed on is this word, and not an empty
        // string.
        QCOMPARE(program, QString("nil"));
        Trigger(*form, "Browser");
        // The choice is written at once, before the window ends, and only its own section; the
        // path stands in quotes.
        QCOMPARE(readBytes(Path("BBcode.ini")),
                 QByteArray("[Browser]\r\nCurrent='/opt/my browser/run $HOME; it.sh'\r\n"));
        Find<QToolButton>(*form, "ToolButton36")->click();
        QCOMPARE(program, QString("/opt/my browser/run $HOME; it.sh"));
        // The address is an argument of its own, apart from the program, and the only one.
        QCOMPARE(arguments, QStringList({"http://forum.example.org/"}));
    }

    void browserIsStartedDirectlyWithoutAShell() {
        // A real program whose path holds blanks and shell characters records
        // the arguments it was given.
        QVERIFY(QDir(folder_->path()).mkpath("my browser"));
        const QString script = Path("my browser/run $HOME; it.sh");
        const QString record = Path("arguments.txt");
        // The script writes the number of its arguments and then each on a line of its own, so an
        // argument split at a blank would show in both.
        writeBytes(script,
                   ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + "'\n").toUtf8());
        // A file just written is not executable, and the start would fail without this.
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        auto form = Start();
        Desktop d;
        d.chooseBrowser = [&](QWidget*, const QString&, const QString&) { return script; };
        // Starts the program for real, by path and argument list. The process is detached, so
        // there is no object to wait on.
        d.startProgram = [](const QString& p, const QStringList& a) {
            return QProcess::startDetached(p, a);
        };
        OverrideDesktopForTesting(d);
        Trigger(*form, "Browser");
        Find<QToolButton>(*form, "ToolButton36")->click();
        // The shell creates the record empty before the script fills it, so waiting for the file
        // alone would be too early. The closing line break shows that the text has arrived.
        QTRY_VERIFY(QFile::exists(record) && readBytes(record).endsWith("\n"));
        QCOMPARE(readBytes(record), QByteArray("1\nhttp://forum.example.org/\n"));
    }
};

// Written out in place of Qt's ready-made main, because two things have to happen before the
// application object exists.
int main(int argc, char** argv) {
    // The helper mode comes before anything that needs a display, and before the test library
    // could reject the unknown argument.
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0)
        return HoldLock(argc, argv);
    // Must come before the application object, since an environment prepared later could be missed
    // by what starts with it.
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    MainWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "mainwindow_test.moc"
