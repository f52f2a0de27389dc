// The main window as a user meets it: start-up with and without the files of
// the last run, the autosave, the settings file, the file and edit commands,
// the insertion controls and the browser commands. Dialogs are replaced;
// controls are found by their object names.
#include "Main/Main.h"
#include "TestFiles.h"
#include "TrayIcon/TrayIcon.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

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
        errors_.clear();
        SetErrorBoxHandlerForTesting([this](const QString& message) { errors_ << message; });
    }

    void cleanup() {
        SetErrorBoxHandlerForTesting({});
        programfolder::OverrideForTesting(QString());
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
        QCOMPARE(ini, QByteArray(
                          "[Position]\r\nTop=112\r\nLeft=200\r\nWidth=802\r\nHeight=606\r\n"
                          "WindowState=0\r\n[Editor]\r\nCharSet=204\r\nFontColor=-16777208\r\n"
                          "FontSize=10\r\nFontStyle=0\r\nEditorColor=-16777211\r\nWordWpap=1\r\n"));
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

        d.saveFile = [&](QWidget*, const QString&, const QString&) { return Path("letter.txt"); };
        form->setDialogs(d);
        Trigger(*form, "N_saveas");
        QVERIFY(QFile::exists(Path("letter.txt.txt")));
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

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
