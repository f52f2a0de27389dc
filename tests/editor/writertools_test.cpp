// The writer's tools in the main window: the find bar under the editor, the
// counts in the status bar and the message limit, the recent files, paste
// as BBCode and the tag completion switch, each as a writer reaches it and
// each remembered where it should be.
#include "TestFiles.h"
#include "document/DocumentSession.h"
#include "find/DocumentSearch.h"
#include "find/FindBar.h"
#include "mainwindow/MainWindow.h"
#include "platform/ProgramFolder.h"
#include "spell/Dictionaries.h"
#include "widgets/Desktop.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

class WriterToolsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    // Messages that would have opened an error box, in order; emptied before each test.
    QStringList errors_;
    // The answer the open dialog gives. It is read when the dialog is asked for, so a test can
    // change it between two openings.
    QString opened_;

    QString Path(const QString& relative) const { return folder_->filePath(relative); }

    // Puts in dialogs that answer at once, so no test waits for a person. Saving answers with an
    // empty name and starting a program reports failure, unless a test installs its own desktop.
    // Calling this again within a test gives the next run over the same folder.
    std::unique_ptr<MainWindow> Start() {
        auto form = std::make_unique<MainWindow>();
        Desktop d;
        d.openFile = [this](QWidget*, const QString&, const QString&) { return opened_; };
        d.saveFile = [](QWidget*, const QString&, const QString&) { return QString(); };
        d.startProgram = [](const QString&, const QStringList&) { return false; };
        OverrideDesktopForTesting(d);
        return form;
    }

    // Callers use the result without checking it, so the warning is what names a missing control
    // in the test log.
    template <typename T>
    static T* Find(QObject& form, const char* name) {
        T* control = form.findChild<T*>(name);
        if (control == nullptr)
            qWarning("no control %s", name);
        return control;
    }

private slots:
    // Qt Test calls this before each test function. The folder must exist before the program
    // folder is pointed at it, and both must be ready before a window is made, since settings and
    // kept text go there.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(folder_->path()).mkpath("Program"));
        QFile::copy(QUILLMARK_SOURCE_DIR "/data/Program/Proimg_default.mlt",
                    Path("Program/Proimg_default.mlt"));
        programfolder::OverrideForTesting(folder_->path());
        OverrideDictionaryFoldersForTesting(QStringList());
        errors_.clear();
        OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
    }

    // Qt Test calls this after each test, a failed one included, so no override leaks into the
    // next. The overrides go first and the folder last, so the program folder never names a
    // directory already removed.
    void cleanup() {
        OverrideErrorBoxForTesting({});
        OverrideDesktopForTesting(std::nullopt);
        programfolder::OverrideForTesting(QString());
        OverrideDictionaryFoldersForTesting(std::nullopt);
        folder_.reset();
    }

    void theFindBarTakesTheEditorsBottomAndLeavesTheRest() {
        auto form = Start();
        form->show();
        auto* memo = Find<MemoEdit>(*form, "Memo");
        // Taken before the bar first opens: the measure for every later layout check.
        const QRect editorPlace = memo->geometry();
        memo->setText(u"раз кот\nдва кот\nкот"_qs);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
        auto* bar = Find<QWidget>(*form, "FindBar");
        QVERIFY(bar->isVisible());
        // Escape in the search field must hide the bar and give the editor its full height back.
        QTest::keyClick(Find<QLineEdit>(*form, "FindText"), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(memo->geometry(), editorPlace);
        QTest::keyClick(memo, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QVERIFY(Find<QWidget>(*form, "ReplaceText")->isVisible());
        // Plain find on a bar already open for replacing hides the replacement field again.
        Find<QAction>(*form, "N_find")->trigger();
        QVERIFY(!Find<QWidget>(*form, "ReplaceText")->isVisible());
        // Under the editor, within its old place: no other control covered.
        QCOMPARE(bar->geometry().united(memo->geometry()), editorPlace);
        QVERIFY(!bar->geometry().intersects(Find<QWidget>(*form, "PreviewBtn")->geometry()));
        for (QWidget* child : bar->findChildren<QWidget*>())
            if (child->isVisible())
                QVERIFY2(bar->rect().contains(child->geometry()), qPrintable(child->objectName()));

        auto* field = Find<QLineEdit>(*form, "FindText");
        field->setText(u"кот"_qs);
        // setText does not emit textEdited, which Qt keeps for the user's own edits, so the signal
        // is sent by hand.
        emit field->textEdited(field->text());
        // Polled, because the count need not be there as soon as the text changes.
        QTRY_COMPARE(Find<QLabel>(*form, "MatchCount")->text(), u"1 из 3"_qs);
        Find<QAction>(*form, "N_findnext")->trigger();  // F3
        QCOMPARE(Find<QLabel>(*form, "MatchCount")->text(), u"2 из 3"_qs);
        Find<QAction>(*form, "N_findprev")->trigger();  // Shift+F3
        QCOMPARE(Find<QLabel>(*form, "MatchCount")->text(), u"1 из 3"_qs);

        Find<QAction>(*form, "N_replace")->trigger();  // Ctrl+H
        QVERIFY(Find<QWidget>(*form, "ReplaceText")->isVisible());
        QCOMPARE(bar->geometry().united(memo->geometry()), editorPlace);
        Find<QLineEdit>(*form, "ReplaceText")->setText(u"пёс"_qs);
        Find<QPushButton>(*form, "ReplaceAll")->click();
        QCOMPARE(memo->text(), u"раз пёс\nдва пёс\nпёс"_qs);
        // A single undo must bring back all three words, so the whole replacement is one step.
        Find<QAction>(*form, "N_undo")->trigger();
        QCOMPARE(memo->text(), u"раз кот\nдва кот\nкот"_qs);
        QVERIFY(form->close());
    }

    // Closing the window, or logging out (which saves without a close).
    void endingMidwayThroughReplaceAllKeepsItWhole_data() {
        QTest::addColumn<bool>("logout");
        QTest::newRow("closing") << false;
        QTest::newRow("logging out") << true;
    }

    // Starts a replacement of four words, ends the program while it is running, and compares both
    // the kept file and the editor with the finished result.
    void endingMidwayThroughReplaceAllKeepsItWhole() {
        QFETCH(bool, logout);
        // A slice a line: the replacement is still running when the program ends.
        DocumentSearch::OverrideReplaceSliceForTesting(1);
        // A failed check returns from the function early; the guard still puts the slice size back
        // for the tests that follow.
        const auto restore =
            qScopeGuard([] { DocumentSearch::OverrideReplaceSliceForTesting(std::nullopt); });
        auto form = Start();
        form->show();
        auto* memo = Find<MemoEdit>(*form, "Memo");
        memo->setText("cat\ncat\ncat\ncat");
        Find<QAction>(*form, "N_replace")->trigger();
        auto* field = Find<QLineEdit>(*form, "FindText");
        field->setText("cat");
        emit field->textEdited(field->text());
        Find<QLineEdit>(*form, "ReplaceText")->setText("dog");
        Find<QPushButton>(*form, "ReplaceAll")->click();
        // Proves the case is really under way: were the work already finished, the checks below
        // would show nothing about ending midway.
        QVERIFY(Find<FindBar>(*form, "FindBar")->search()->replacing());
        // The editor is locked while the replacement runs; the last check expects the lock to be
        // lifted.
        QVERIFY(memo->isReadOnly());
        if (logout) {
            // The logout path saves through the session while the window stays open.
            auto* session = form->findChild<DocumentSession*>();
            QVERIFY(session != nullptr);
            QVERIFY(session->saveAtExit());
        } else {
            QVERIFY(form->close());
        }
        // The text kept at exit is the whole replacement, not a part of it.
        QFile saved(Path("Program/Temp.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file has CRLF line ends where the editor's text has a bare LF, and no line end after
        // the last line.
        QCOMPARE(saved.readAll(), QByteArray("dog\r\ndog\r\ndog\r\ndog"));
        QCOMPARE(memo->text(), u"dog\ndog\ndog\ndog"_qs);
        QVERIFY(!memo->isReadOnly());
    }

    void countsShowAndTheLimitIsAskedAndKept() {
        {
            auto form = Start();
            auto* memo = Find<MemoEdit>(*form, "Memo");
            memo->setText(u"Один два"_qs);
            auto* counts = Find<QLabel>(*form, "TextCounts");
            // Four letters, a space and three letters make 8 characters in 2 words.
            QTRY_COMPARE(counts->text(), u"Символов: 8  Слов: 2"_qs);
            QVERIFY(form->statusBar()->isAncestorOf(counts));
            QVERIFY(
                Find<QMenu>(*form, "optio")->actions().contains(Find<QAction>(*form, "N_limit")));
            QCOMPARE(Find<QAction>(*form, "N_limit")->text(), u"&Лимит сообщения…"_qs);
            // Triggering the action blocks in the modal dialog's own event loop. The timer is
            // therefore set beforehand and fires inside that loop, where it fills in and accepts
            // the dialog.
            QTimer::singleShot(0, [] {
                auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog != nullptr);
                dialog->setIntValue(5);
                dialog->accept();
            });
            Find<QAction>(*form, "N_limit")->trigger();
            // The window is not shown in this test, so isVisible would be false; isVisibleTo tells
            // whether the label would appear along with the window.
            QVERIFY(Find<QLabel>(*form, "OverLimit")->isVisibleTo(form.get()));
            // 8 characters against a limit of 5 leave 3 over.
            QCOMPARE(Find<QLabel>(*form, "OverLimit")->text(), u"на 3 больше лимита"_qs);
            QVERIFY(form->close());
        }
        QVERIFY(readBytes(Path("BBcode.ini")).contains("MessageLimit=5\r\n"));
        auto form = Start();
        // Nothing is typed in the second run, so the label appears only if both the limit and the
        // text exceeding it have come back.
        QTRY_VERIFY(Find<QLabel>(*form, "OverLimit")->isVisibleTo(form.get()));
        QVERIFY(form->close());
    }

    void recentFilesAreKeptAndAMissingOneGoes() {
        const QString first = Path("first.txt");
        const QString second = Path("second.txt");
        writeBytes(first, "1");
        writeBytes(second, "2");
        {
            auto form = Start();
            QMenu* recent = Find<QMenu>(*form, "N_recent");
            QCOMPARE(recent->title(), u"&Недавние файлы"_qs);
            QVERIFY(Find<QMenu>(*form, "N_file")->actions().contains(recent->menuAction()));
            opened_ = first;
            Find<QAction>(*form, "N_open")->trigger();
            opened_ = second;
            Find<QAction>(*form, "N_open")->trigger();
            // The file opened last takes the first place.
            QVERIFY(Find<QAction>(*recent, "RecentFile1")->text().endsWith("second.txt"));
            QVERIFY(form->close());
        }
        const QByteArray ini = readBytes(Path("BBcode.ini"));
        // The list is the last section of the settings file, newest first, numbered from 1.
        QVERIFY(
            ini.endsWith(("[Recent]\r\nFile1=" + second + "\r\nFile2=" + first + "\r\n").toUtf8()));
        // Removed between the runs, so the second window still lists a file that is gone.
        QFile::remove(second);
        auto form = Start();
        QMenu* recent = Find<QMenu>(*form, "N_recent");
        Find<QAction>(*recent, "RecentFile1")->trigger();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("second.txt"));
        // Objects given to deleteLater stay findable by name until this event is delivered.
        // Flushing it keeps the next lookup from returning an outdated menu entry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With the missing file dropped, first.txt has moved up from second place to first.
        Find<QAction>(*recent, "RecentFile1")->trigger();
        QCOMPARE(Find<MemoEdit>(*form, "Memo")->text(), QString("1"));
        QCOMPARE(form->windowTitle(), "Quillmark - " + first);

        // A file saved is a recent file too, by the name it was written under.
        Desktop d;
        // The name is given without an extension; the list must show saved.txt, the name really
        // written.
        d.saveFile = [this](QWidget*, const QString&, const QString&) { return Path("saved"); };
        OverrideDesktopForTesting(d);
        Find<QAction>(*form, "N_saveas")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(Find<QAction>(*recent, "RecentFile1")->text(), "&1 " + Path("saved.txt"));
        QVERIFY(form->close());
    }

    void pasteAsBBCodeTakesTheHtmlAndPlainPasteStaysPlain() {
        auto form = Start();
        auto* memo = Find<MemoEdit>(*form, "Memo");
        auto* data = new QMimeData;
        data->setHtml("<p>Один <b>два</b> <a href=\"http://a.ru\">три</a></p><script>x()</script>");
        data->setText(u"Один два три"_qs);
        // The clipboard takes ownership of the data, so the test must not delete it. It holds HTML
        // and plain text together, letting each paste command pick its own form.
        QGuiApplication::clipboard()->setMimeData(data);
        QAction* pasteBBCode = Find<QAction>(*form, "N_pastebbcode");
        QCOMPARE(pasteBBCode->text(), u"Вставить как &BBCode"_qs);
        QCOMPARE(pasteBBCode->shortcut(), QKeySequence("Ctrl+Shift+V"));
        QVERIFY(Find<QMenu>(*form, "N_edit")->actions().contains(pasteBBCode));
        pasteBBCode->trigger();
        // Bold and link become tags, while the paragraph leaves none and the script's content is
        // dropped.
        QCOMPARE(memo->text(), u"Один [b]два[/b] [url=http://a.ru]три[/url]"_qs);
        memo->setText("");
        Find<QAction>(*form, "N_paste")->trigger();
        QCOMPARE(memo->text(), u"Один два три"_qs);
        memo->undo();
        // One undo step takes the BBCode paste away too.
        memo->setText("x ");
        // The cursor goes to the end so the paste follows existing text, which the undo must leave
        // in place.
        memo->moveCursor(QTextCursor::End);
        pasteBBCode->trigger();
        memo->undo();
        QCOMPARE(memo->text(), QString("x "));
        QVERIFY(form->close());
    }

    void tagHintsCanBeTurnedOffAndStaySo() {
        {
            auto form = Start();
            form->show();
            // The completion list is checked for real visibility, so the window has to be on
            // screen first.
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QAction* hints = Find<QAction>(*form, "N_taghints");
            QCOMPARE(hints->text(), u"Подсказывать &теги"_qs);
            QVERIFY(hints->isChecked());
            auto* memo = Find<MemoEdit>(*form, "Memo");
            memo->setFocus();
            QTest::keyClicks(memo, "[");
            QVERIFY(Find<QTreeWidget>(*form, "TagCompletion")->isVisible());
            // Closes the list before the switch is used, leaving the bracket typed.
            QTest::keyClick(memo, Qt::Key_Escape);
            // The action starts checked, so one trigger turns the hints off.
            hints->trigger();
            QVERIFY(form->close());
        }
        QVERIFY(readBytes(Path("BBcode.ini")).contains("TagHints=0\r\n"));
        auto form = Start();
        // The new window must take its switch from the saved setting, not from the default of on.
        QVERIFY(!Find<QAction>(*form, "N_taghints")->isChecked());
        auto* memo = Find<MemoEdit>(*form, "Memo");
        QTest::keyClicks(memo, "[");
        QVERIFY(!Find<QTreeWidget>(*form, "TagCompletion")->isVisible());
        QVERIFY(form->close());
    }
};

// These tests use widgets and the clipboard, so they need the full QApplication this macro
// creates.
QTEST_MAIN(WriterToolsTest)
#include "writertools_test.moc"
