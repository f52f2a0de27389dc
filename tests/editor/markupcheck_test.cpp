// The markup check where the writer meets it, in the main window: the count
// in the status bar, F8 and Shift+F8, the fix in the editor's context menu
// and in the list (one undo step each, nothing else changed), the switch in
// Опции remembered; and the rules the window relies on, over plain values.
#include "markupcheck/MarkupCheck.h"
#include "mainwindow/MainWindow.h"
#include "markupcheck/CheckedText.h"
#include "markupcheck/MarkupMarks.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "spell/Dictionaries.h"
#include "spell/SpellUnderliner.h"
#include "widgets/Contrast.h"
#include "widgets/Desktop.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Qt Test calls init before and cleanup after each test function and data row, so a test starts
// from an empty program folder and makes its own window with Start. The check may run some time
// after an edit, so the count is mostly awaited with QTRY_COMPARE, while the text and the caret
// are compared at once because a key or a command changes them before it returns.
class MarkupCheckTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;

    std::unique_ptr<MainWindow> Start() {
        auto form = std::make_unique<MainWindow>();
        Desktop none;
        none.openFile = [](QWidget*, const QString&, const QString&) { return QString(); };
        none.saveFile = none.openFile;
        none.chooseBrowser = none.openFile;
        none.startProgram = [](const QString&, const QStringList&) { return false; };
        OverrideDesktopForTesting(none);
        return form;
    }

    // A missing object gives null and a warning with its name. Callers that use the pointer
    // straight away rely on that warning to tell which name was not found.
    template <typename T>
    static T* Find(QObject& parent, const char* name) {
        T* found = parent.findChild<T*>(name);
        if (found == nullptr)
            qWarning("no %s", name);
        return found;
    }

    // An empty string stands for a hidden label, so comparing with QString() asks that no count is
    // shown. isVisibleTo asks whether the label would show along with the window, which gives a
    // true answer even for a window that was never shown, as in the restart test.
    static QString CountShown(MainWindow& form) {
        auto* count = Find<QLabel>(form, "MarkupProblemCount");
        return count->isVisibleTo(&form) ? count->text() : QString();
    }

    // The editor's context menu, opened at the caret as the menu key opens it.
    static QMenu* OpenContextMenu(MainWindow& form) {
        // The request signal is emitted directly, without a mouse or key event. The caret or the
        // selection has to be set before the call, and the fix entry looked up after it, because
        // which fix is offered depends on where the caret is.
        MemoEdit* memo = Find<MemoEdit>(form, "Memo");
        const QPoint at = memo->cursorRect().center();
        emit memo->customContextMenuRequested(at);
        return Find<QMenu>(form, "PopupMenu1");
    }

private slots:
    // All this has to be in place before a window is made. The empty list of dictionary folders
    // keeps spelling independent of the machine, and the error box that does nothing keeps a modal
    // message from blocking the run.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        QVERIFY(QDir(folder_->path()).mkpath("Program"));
        programfolder::OverrideForTesting(folder_->path());
        OverrideDictionaryFoldersForTesting(QStringList());
        OverrideErrorBoxForTesting([](const QString&) {});
    }

    // The window is a local of the test and is gone by now. The folder goes last, after the
    // override that points at it has been lifted.
    void cleanup() {
        OverrideErrorBoxForTesting({});
        OverrideDesktopForTesting(std::nullopt);
        programfolder::OverrideForTesting(QString());
        OverrideDictionaryFoldersForTesting(std::nullopt);
        folder_.reset();
    }

    void theCountFollowsTheTextAndTheMenusHoldTheCommands() {
        auto form = Start();
        form->show();
        MemoEdit* memo = Find<MemoEdit>(*form, "Memo");
        QTest::keyClicks(memo, "[b]bold");
        QTRY_COMPARE(CountShown(*form), u"Ошибок разметки: 1"_qs);
        // The text is now "[b]bold[/b] [i]x[/b]". The first pair is closed; the open [i] and the
        // second [/b], which has no opening tag left, make two problems.
        QTest::keyClicks(memo, "[/b] [i]x[/b]");
        QTRY_COMPARE(CountShown(*form), u"Ошибок разметки: 2"_qs);
        memo->replaceText("[i]x[/i]");
        QTRY_COMPARE(CountShown(*form), QString());

        auto* edit = Find<QMenu>(*form, "N_edit");
        QVERIFY(edit->actions().contains(Find<QAction>(*form, "N_markupcheck")));
        QCOMPARE(Find<QAction>(*form, "N_markupcheck")->text(), u"&Проверка разметки"_qs);
        QCOMPARE(Find<QAction>(*form, "N_nextproblem")->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(Find<QAction>(*form, "N_prevproblem")->shortcut(),
                 QKeySequence(Qt::SHIFT | Qt::Key_F8));
        auto* checking = Find<QAction>(*form, "N_markupchecking");
        QVERIFY(Find<QMenu>(*form, "optio")->actions().contains(checking));
        QCOMPARE(checking->text(), u"&Проверять разметку"_qs);
        QVERIFY(checking->isCheckable() && checking->isChecked());
    }

    void f8GoesToTheNextProblemAndShiftF8Back() {
        auto form = Start();
        form->show();
        MemoEdit* memo = Find<MemoEdit>(*form, "Memo");
        const QString text = "ok [/i] ok\n[quot]x[/quote]\n[b]y";
        memo->setText(text);
        memo->moveCursor(QTextCursor::Start);
        memo->setFocus();
        QTRY_COMPARE(CountShown(*form), u"Ошибок разметки: 3"_qs);
        // The offsets are 3, 11 and 27. A line break counts as one character in the string and in
        // the caret position alike, so the two can be compared directly. [quot] with [/quote] is
        // one problem, not two, which gives three stops.
        const int stray = int(text.indexOf("[/i]"));
        const int quot = int(text.indexOf("[quot]"));
        const int bold = int(text.indexOf("[b]"));
        // Returns the caret position right after the key, without waiting, so the move has to be
        // finished when the key press returns.
        const auto press = [&](QKeyCombination key) {
            QTest::keyClick(memo, key.key(), key.keyboardModifiers());
            return memo->textCursor().position();
        };
        QCOMPARE(press(Qt::Key_F8), stray);
        QVERIFY(form->statusBar()->currentMessage().contains(u"без открывающего"_qs));
        // A screen reader hears the reason: the status bar is named by it.
        QCOMPARE(form->statusBar()->accessibleName(), form->statusBar()->currentMessage());
        QCOMPARE(press(Qt::Key_F8), quot);
        QVERIFY(form->statusBar()->currentMessage().startsWith(u"Строка 2"_qs));
        QCOMPARE(press(Qt::Key_F8), bold);
        QCOMPARE(press(Qt::Key_F8), stray);  // round to the first
        // The caret is on the first problem, at 3, so going back wraps to the last, at 27, and the
        // next step back gives 11.
        QCOMPARE(press(Qt::SHIFT | Qt::Key_F8), bold);
        QCOMPARE(press(Qt::SHIFT | Qt::Key_F8), quot);
        QCOMPARE(memo->text(), text);  // going there changes nothing
    }

    // In each row "problem" is the tag the caret is put into, and "fixed" is the whole text
    // afterwards, so a stray change anywhere fails the row.
    void aFixFromTheContextMenuIsOneUndoStepAndChangesNothingElse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("fixed");
        const QString nbsp(QChar(0x00A0));
        // With nothing selected the closing tag goes to the end of the line that holds [b], before
        // the break, and not to the end of the text.
        QTest::newRow("close") << u"Привет [b]мир\nещё"_qs << "[b]" << u"Закрыть тег [b]"_qs
                               << u"Привет [b]мир[/b]\nещё"_qs;
        // Only the four characters of the tag go; the spaces on both sides stay, hence two in a
        // row in the result.
        QTest::newRow("stray") << u"a [/i] б"_qs << "[/i]" << u"Удалить лишний [/i]"_qs
                               << u"a  б"_qs;
        QTest::newRow("swap") << "[b][i]x[/b][/i]"
                              << "[/b]" << u"Поменять местами"_qs << "[b][i]x[/i][/b]";
        // The fix puts one no-break space, U+00A0, before [/list]. It is spelled out through nbsp
        // because it looks like an ordinary space in the source.
        QTest::newRow("list") << u"[list]\n[*]пункт\n[/list]"_qs << "[/list]"
                              << u"Исправить закрытие списка"_qs
                              << u"[list]\n[*]пункт\n"_qs + nbsp + "[/list]";
        QTest::newRow("replace") << u"[quot]цитата[/quote]"_qs << "[quot]"
                                 << u"Заменить на [quote]"_qs << u"[quote]цитата[/quote]"_qs;
    }
    void aFixFromTheContextMenuIsOneUndoStepAndChangesNothingElse() {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QFETCH(QString, caption);
        QFETCH(QString, fixed);
        auto form = Start();
        form->show();
        MemoEdit* memo = Find<MemoEdit>(*form, "Memo");
        memo->setText(text);
        QTextCursor at = memo->textCursor();
        // One past the start puts the caret inside the tag, behind its bracket. For "[/b]" in the
        // swap row, which starts at 7, that is 8.
        at.setPosition(int(text.indexOf(problem)) + 1);
        memo->setTextCursor(at);
        QMenu* menu = OpenContextMenu(*form);
        auto* item = Find<QAction>(*menu, "P_markupfix");
        QVERIFY(item != nullptr);
        QCOMPARE(item->text(), caption);
        QVERIFY(menu->actions().indexOf(item) == 0);
        // The entry is triggered after the menu has closed, so it has to outlive the closing and
        // still know its problem.
        menu->close();
        item->trigger();
        QCOMPARE(memo->text(), fixed);
        QTRY_COMPARE(CountShown(*form), QString());
        // A single undo must bring the whole text back. The swap changes two tags, so its edits
        // have to be joined into one undo step.
        Find<QAction>(*form, "N_undo")->trigger();
        QCOMPARE(memo->text(), text);
    }

    void closingGoesToTheEndOfTheSelection() {
        auto form = Start();
        form->show();
        MemoEdit* memo = Find<MemoEdit>(*form, "Memo");
        memo->setText("[b]one two three");
        QTextCursor c = memo->textCursor();
        c.setPosition(0);
        // The selection covers offsets 0 to 6, so [/b] lands at 6. Without a selection it would go
        // to the end of the line, as the "close" row above shows.
        c.setPosition(6, QTextCursor::KeepAnchor);  // "[b]one"
        memo->setTextCursor(c);
        QMenu* menu = OpenContextMenu(*form);
        auto* item = Find<QAction>(*menu, "P_markupfix");
        QVERIFY(item != nullptr);
        menu->close();
        item->trigger();
        QCOMPARE(memo->text(), QString("[b]one[/b] two three"));
    }

    void theListWalksAndFixesByKeyboard() {
        auto form = Start();
        form->show();
        MemoEdit* memo = Find<MemoEdit>(*form, "Memo");
        const QString text = "[b]x\n[i]y[/i]\nz[/u]";
        memo->setText(text);
        Find<QAction>(*form, "N_markupcheck")->trigger();
        auto* window = form->findChild<QWidget*>("MarkupProblems");
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), u"Проверка разметки"_qs);
        auto* list = Find<QListWidget>(*window, "MarkupProblemList");
        QCOMPARE(list->count(), 2);
        QVERIFY(list->item(0)->text().startsWith(u"Строка 1: "_qs));
        QVERIFY(list->item(1)->text().startsWith(u"Строка 3: "_qs));
        // One step down must end on row 1, so the list has to open with row 0 current; the
        // button's caption then has to follow the new row.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 1);
        auto* fix = Find<QPushButton>(*window, "MarkupFixButton");
        QVERIFY(fix->text().contains(u"Удалить лишний [/u]"_qs));
        QTest::keyClick(fix, Qt::Key_Space);
        QCOMPARE(memo->text(), QString("[b]x\n[i]y[/i]\nz"));
        // The text changes at once, but the list may follow only with the next check, so its count
        // is awaited.
        QTRY_COMPARE(list->count(), 1);
        // Enter goes to the problem in the editor.
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(memo->textCursor().position(), 0);
    }

    void switchedOffItShowsNothingAndStaysOffAfterARestart() {
        {
            auto form = Start();
            form->show();
            MemoEdit* memo = Find<MemoEdit>(*form, "Memo");
            memo->setText("[b]x");
            QTRY_COMPARE(CountShown(*form), u"Ошибок разметки: 1"_qs);
            // Switching off has to hide the count immediately, hence the plain comparison that
            // follows.
            Find<QAction>(*form, "N_markupchecking")->trigger();
            QCOMPARE(CountShown(*form), QString());
            memo->setText("[i]y");
            // An edit asks for a check at once; switched off, none is due.
            auto* check = form->findChild<MarkupCheck*>();
            QVERIFY(check != nullptr);
            QVERIFY(!check->checkDue());
            QCOMPARE(CountShown(*form), QString());
            QTest::keyClick(memo, Qt::Key_F8);
            QCOMPARE(memo->text(), QString("[i]y"));
            QVERIFY(form->close());
        }
        // The default passed here is true, so false can only come from a value stored in the file;
        // a missing key would fail the test.
        QCOMPARE(IniFile(folder_->filePath("BBcode.ini")).readBool("Writing", "MarkupCheck", true),
                 false);
        // The inner block has destroyed the first window, so the choice can reach this one only
        // through what was stored. No text is set here: the count of 1 at the end relies on the
        // "[i]y" left by the first window being there again.
        auto form = Start();
        QVERIFY(!Find<QAction>(*form, "N_markupchecking")->isChecked());
        Find<QAction>(*form, "N_markupchecking")->trigger();
        QTRY_COMPARE(CountShown(*form), u"Ошибок разметки: 1"_qs);
    }

    // ---- the rules over plain values ----

    void theEditorsTextIsReadOneByteACharacter() {
        // Sixteen UTF-16 units: the letter at 0, the no-break space at 1, [/list] from 2 to 8, the
        // paragraph separator at 9, [b] from 10 to 12, two surrogate halves and x. Each unit must
        // give one byte, even the halves, so that an offset found in the bytes is also right in
        // the editor's text.
        const QString raw = u"а"_qs + QChar(0x00A0) + "[/list]" + QChar(0x2029) + "[b]" +
                            QChar(0xD83D) + QChar(0xDE00) + "x";
        const std::string bytes = markupcheck::CheckedBytes(raw);
        QCOMPARE(qsizetype(bytes.size()), raw.size());
        QCOMPARE(bytes.substr(1, 8), std::string("\xA0[/list]"));
        QCOMPARE(bytes[9], '\n');
        const auto problems = markupcheck::CheckRaw(raw);
        QCOMPARE(problems.size(), std::size_t(2));  // a stray closing, an unclosed [b]
        // Cutting the raw text by the problem's own start and length shows that positions still
        // match after the no-break space and the separator.
        QCOMPARE(raw.mid(qsizetype(problems[1].start), qsizetype(problems[1].length)),
                 QString("[b]"));
        QCOMPARE(markupcheck::EditText("\xA0[/list]"), QChar(0x00A0) + QString("[/list]"));
    }

    void nextAndPreviousGoRound() {
        // The problems start at 0, 7 and 14; the carets below stand exactly on these starts. The
        // problem under the caret is skipped in both directions, and past either end the search
        // wraps. An empty list gives no index at all.
        const auto problems = markupcheck::CheckRaw(u"[/b] x [/i] y [/u]"_qs);
        QCOMPARE(problems.size(), std::size_t(3));
        QCOMPARE(*markupcheck::NextProblem(problems, 0),
                 std::size_t(1));  // not the one at the caret
        QCOMPARE(*markupcheck::NextProblem(problems, 7), std::size_t(2));
        QCOMPARE(*markupcheck::NextProblem(problems, 14), std::size_t(0));
        QCOMPARE(*markupcheck::PreviousProblem(problems, 14), std::size_t(1));
        QCOMPARE(*markupcheck::PreviousProblem(problems, 0), std::size_t(2));
        QVERIFY(!markupcheck::NextProblem({}, 0));
        QVERIFY(!markupcheck::PreviousProblem({}, 0));
    }

    void theMarksAreReadableAndNotTheSpellingsColour() {
        // The mark's colour is worked out from the background, so it is tried on light, dark and
        // tinted ones. It must also differ from the spelling underline for the same background,
        // since both can appear in one text.
        for (const QColor& background :
             {QColor(Qt::white), QColor(30, 30, 30), QColor(0, 0, 80), QColor(255, 255, 200)}) {
            const QColor mark = MarkupMarks::MarkColour(background);
            QVERIFY2(ContrastRatio(mark, background) >= 3.0, qPrintable(background.name()));
            QVERIFY(mark != SpellUnderliner::UnderlineColour(background));
        }
    }
};

QTEST_MAIN(MarkupCheckTest)
#include "markupcheck_test.moc"
