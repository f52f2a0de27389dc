// Find and replace: the search rules over plain lines, and the search over
// an editor's document with the find bar a writer uses.
#include "find/TextSearch.h"
#include "find/DocumentSearch.h"
#include "find/FindBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>
#include "widgets/Contrast.h"
#include "widgets/MemoEdit.h"

// The tests climb from single lines, through DocumentSearch over an editor, to the FindBar that
// drives both. Most of the later ones lean on the event loop, because counting, replacing in
// slices and long compiles go on after the call that starts them.
class TextSearchTest : public QObject {
    Q_OBJECT

    static QList<LineMatch> Find(const QString& pattern, SearchOptions options,
                                 const QString& line) {
        // The options end up in the compiled expression, so FindInLine needs nothing else. A
        // refused pattern leaves an empty expression, which finds nothing.
        const CompiledSearch c = CompileSearch(pattern, options);
        return FindInLine(line, c.expression);
    }

private slots:
    void matchesFollowTheOptions_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<int>>("starts");
        // The second match is the start of a longer word, which counts while whole words are not
        // asked for.
        QTest::newRow("any case") << "кот" << false << false << false << "Кот и КОТЁНОК кот"
                                  << QList<int>{0, 6, 14};
        QTest::newRow("exact case")
            << "кот" << true << false << false << "Кот и КОТЁНОК кот" << QList<int>{14};
        QTest::newRow("whole word")
            << "кот" << false << true << false << "Кот и КОТЁНОК кот" << QList<int>{0, 14};
        // The tag at 1 has letters on both sides and is left out; the one at 6 has spaces. A plain
        // \b would fail there, as there is no word boundary between a space and a bracket.
        QTest::newRow("whole word, no letter beside a tag")
            << "[b]" << false << true << false << "x[b]y [b] z" << QList<int>{6};
        // Read as an expression, the dot would also match the "x", and the open bracket would be
        // an error.
        QTest::newRow("special characters are text")
            << "a.b(" << false << false << false << "axb( a.b(" << QList<int>{5};
        QTest::newRow("regular expression")
            << "\\d+" << false << false << true << "a1 b22 c333" << QList<int>{1, 4, 8};
        // "x*" also matches nothing at all before the "a" and around the "b"; just the real run at
        // 1 is kept.
        QTest::newRow("empty matches are left out")
            << "x*" << false << false << true << "axxb" << QList<int>{1};
        // The "code" inside "coder" at 5 fits the expression but has an "r" after it, so the word
        // rule drops it.
        QTest::newRow("regex and whole word")
            << "co.." << false << true << true << "code coder cold" << QList<int>{0, 11};
        QTest::newRow("nothing to find") << "" << false << false << false << "text" << QList<int>{};
    }
    void matchesFollowTheOptions() {
        QFETCH(QString, pattern);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(bool, regex);
        QFETCH(QString, line);
        QFETCH(QList<int>, starts);
        QList<int> found;
        // The braces fill SearchOptions by position: case, whole word, regular expression. A new
        // order of its fields would change these tests without a compile error.
        for (const LineMatch& m : Find(pattern, {caseSensitive, wholeWord, regex}, line))
            found << int(m.start);
        QCOMPARE(found, starts);
    }

    // An expression that backtracks without end must not hold the window:
    // past kSearchStepLimit steps at one place it gives up on the line. Here
    // the first alternative takes millions of steps at the line's start
    // (without the limit the "q" after it is found, seconds later on a longer
    // run of "a").
    void anExpressionThatBacktracksWithoutEndGivesUpOnItsLine() {
        // Thirty letters can be split into ones and twos in 1,346,269 ways, and with no "z" after
        // them each split fails.
        const QString line = QString(30, u'a') + u" q"_qs;
        const QString pattern = u"(a|aa)+z|q"_qs;
        // The bare expression has no limit and does find the "q", which shows that the empty
        // result on the next line comes from what CompileSearch adds.
        QCOMPARE(FindInLine(line, QRegularExpression(pattern)).size(), 1);
        QVERIFY(Find(pattern, {false, false, true}, line).isEmpty());
        // An ordinary expression on the same line is not hindered.
        QCOMPARE(Find(u"a+ q"_qs, {false, false, true}, line).size(), 1);
    }

    void aBadExpressionIsRefusedWithQtsReason() {
        const CompiledSearch c = CompileSearch("a(b", {false, false, true});
        QVERIFY(!c.usable());
        QVERIFY(c.expression.pattern().isEmpty());  // finds nothing
        QVERIFY2(c.error.contains(QRegularExpression("a(b").errorString()), qPrintable(c.error));
        // The missing bracket is noticed at the end of the three characters typed, hence position
        // 3.
        QVERIFY(c.error.contains(u"позиция 3"_qs));
        // Where the error is, in the text as typed, also with the word bounds added.
        QVERIFY(CompileSearch("ab(", {false, true, true}).error.contains(u"позиция 3"_qs));
        // The same text as plain text is fine.
        QVERIFY(CompileSearch("a(b", {}).usable());
    }

    void replacementsUseGroupsOnlyInRegularExpressions_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        // Outside regular expressions a backslash and a digit are plain text and go into the line
        // as they are.
        QTest::newRow("plain") << "cat" << false << "dog\\1"
                               << "cat, Cat"
                               << "dog\\1, dog\\1" << 2;
        QTest::newRow("groups") << "(\\w+)@(\\w+)" << true << "\\2 at \\1"
                                << "bob@site x"
                                << "site at bob x" << 1;
        // The replacement as typed is four characters, \t\\, which turn into a tab and one
        // backslash.
        QTest::newRow("escapes") << "," << true << "\\t\\\\"
                                 << "a,b"
                                 << "a\t\\b" << 1;
        QTest::newRow("no match") << "z" << false << "y"
                                  << "abc"
                                  << "abc" << 0;
    }
    void replacementsUseGroupsOnlyInRegularExpressions() {
        QFETCH(QString, pattern);
        QFETCH(bool, regex);
        QFETCH(QString, replacement);
        QFETCH(QString, line);
        QFETCH(QString, result);
        QFETCH(int, count);
        const CompiledSearch c = CompileSearch(pattern, {false, false, regex});
        // The flag is handed over a second time because here it decides how the replacement is
        // read, not how the pattern is.
        const LineReplacement r = ReplaceInLine(line, c.expression, replacement, regex);
        QCOMPARE(r.line, result);
        QCOMPARE(int(r.count), count);
    }

    // The arguments are the current match, the number found and whether counting is done. A
    // current match of 0 means none is selected, so just the total is told; an unfinished count
    // gets an ellipsis.
    void theCountReads() {
        QCOMPARE(MatchCountCaption(3, 17, true), u"3 из 17"_qs);
        QCOMPARE(MatchCountCaption(0, 17, true), u"17 найдено"_qs);
        QCOMPARE(MatchCountCaption(2, 5, false), u"2 из 5…"_qs);
        QCOMPARE(MatchCountCaption(0, 0, true), u"Не найдено"_qs);
    }

    void documentSearchCountsStepsAndWraps() {
        MemoEdit editor;
        editor.setPlainText("one cat\ntwo cats\n\nthree CAT");
        DocumentSearch search(&editor);
        search.setExpression(CompileSearch("cat", {}).expression);
        // Counting may go on after setExpression returns, so the size is looked at once the search
        // says it is complete.
        QTRY_VERIFY(search.complete());
        QCOMPARE(search.matches().size(), size_t(3));

        // The caret goes behind the last match, so that the step forward has to wrap round to the
        // first.
        editor.moveCursor(QTextCursor::End);
        DocumentSearch::Step step = search.findNext(false);
        QVERIFY(step.found);
        QVERIFY(step.wrapped);
        QCOMPARE(search.currentNumber(), 1);
        QCOMPARE(editor.textCursor().selectedText(), QString("cat"));
        // true searches backwards: from match 1 it wraps to 3, and the next step back reaches 2
        // without wrapping.
        step = search.findNext(true);
        QVERIFY(step.wrapped);
        QCOMPARE(search.currentNumber(), 3);
        QCOMPARE(editor.textCursor().selectedText(), QString("CAT"));
        step = search.findNext(true);
        QVERIFY(!step.wrapped);
        QCOMPARE(search.currentNumber(), 2);

        // An edit makes the count anew.
        editor.appendPlainText("cat");
        // Both conditions are tried together, since a count still under way could be complete a
        // moment later with another number.
        QTRY_VERIFY(search.complete() && search.matches().size() == 4);
    }

    void replaceAllIsOneUndoStep() {
        MemoEdit editor;
        const QString text = "a cat\nno\ncat cat\n";
        editor.setPlainText(text);
        DocumentSearch search(&editor);
        search.setExpression(CompileSearch("cat", {false, true, false}).expression);
        // The line break in the replacement splits lines while they are being worked on; the third
        // line alone becomes three.
        QCOMPARE(search.replaceAll("dog\nx", false), 3);
        QCOMPARE(editor.toPlainText(), QString("a dog\nx\nno\ndog\nx dog\nx\n"));
        editor.undo();
        QCOMPARE(editor.toPlainText(), text);
        // setPlainText leaves no undo history, so nothing to undo after a single undo proves that
        // the three replacements were one step.
        QVERIFY(!editor.document()->isUndoAvailable());
    }

    // Replace all of a long text goes in slices from the event loop; here a
    // slice is one line, so that every case takes many.
    void replaceAllInSlicesIsOneUndoStepAndAsAtOnce_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::newRow("words, empty lines between") << "cat a\nno\ncat cat\n\ncat"
                                                    << "cat" << false << "dog"
                                                    << "dog a\nno\ndog dog\n\ndog" << 4;
        QTest::newRow("groups put back in another order") << "ab-12\n\nx cd-3 ef-45\n"
                                                          << "(\\w+)-(\\d+)" << true << "\\2:\\1"
                                                          << "12:ab\n\nx 3:cd 45:ef\n"
                                                          << 3;
        // The expression is matched line by line, so "$" holds at the end of each line, and the
        // first "end" of the third line stays.
        QTest::newRow("at line ends") << "end\nthe end\nend end\n"
                                      << "end$" << true << "END"
                                      << "END\nthe END\nend END\n"
                                      << 3;
        // "a*" matches emptily on the blank lines too; replacing those would put a "b" on them.
        QTest::newRow("empty matches left out") << "\n\na\n\n"
                                                << "a*" << true << "b"
                                                << "\n\nb\n\n"
                                                << 1;
        // The replacement is a backslash and an "n", read as a line break in regular expressions.
        // The line holding just a comma becomes two empty lines.
        QTest::newRow("line breaks put in") << "a,b\n,\n"
                                            << "," << true << "\\n"
                                            << "a\nb\n\n\n"
                                            << 2;
        QTest::newRow("any case, Cyrillic")
            << u"Кот КОТ\nкот"_qs << u"кот"_qs << false << u"пёс"_qs << u"пёс пёс\nпёс"_qs << 3;
        // Nothing to replace must still end in a finished signal, with a count of 0.
        QTest::newRow("nothing found") << "abc\ndef"
                                       << "x" << false << "y"
                                       << "abc\ndef" << 0;
    }
    void replaceAllInSlicesIsOneUndoStepAndAsAtOnce() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, regex);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QFETCH(int, count);
        const QRegularExpression expression =
            CompileSearch(pattern, {false, false, regex}).expression;

        // The replacement in one go is checked first against the expected text, and the one in
        // slices then against the same text.
        MemoEdit once;
        once.setPlainText(text);
        DocumentSearch onceSearch(&once);
        onceSearch.setExpression(expression);
        QCOMPARE(onceSearch.replaceAll(replacement, regex), count);
        QCOMPARE(once.toPlainText(), expected);

        DocumentSearch::OverrideReplaceSliceForTesting(1);
        // The override is static and would reach the tests that follow. The guard takes it back
        // also when a QCOMPARE fails and returns early; it needs a name, or it would run at once.
        const auto restore =
            qScopeGuard([] { DocumentSearch::OverrideReplaceSliceForTesting(std::nullopt); });
        MemoEdit editor;
        // An edit before it, which must stay a step of its own.
        editor.setPlainText(text + "!");
        // Deleting the "!" gives the row's text again, with one step left in the undo history.
        QTextCursor end(editor.document());
        end.movePosition(QTextCursor::End);
        end.deletePreviousChar();
        DocumentSearch search(&editor);
        search.setExpression(expression);
        QSignalSpy progressed(&search, &DocumentSearch::replaceAllProgressed);
        QSignalSpy finished(&search, &DocumentSearch::replaceAllFinished);
        search.startReplaceAll(replacement, regex);
        QVERIFY(search.replacing());
        QVERIFY(editor.isReadOnly());  // the lines still to do stay where they are
        // The rows have at least two lines and a slice is one, so the work cannot be over when
        // startReplaceAll returns.
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<qsizetype>(), qsizetype(count));
        // The slice that ends the work sends the finished signal in place of progress, so five
        // lines give four reports.
        QCOMPARE(progressed.count(), text.count(u'\n'));  // one a line but the last
        QCOMPARE(editor.toPlainText(), expected);
        QVERIFY(!editor.isReadOnly());
        // With no match the replacement adds no undo step, and an undo here would already take
        // back the earlier edit.
        if (count > 0) {
            editor.undo();
            QCOMPARE(editor.toPlainText(), text);
        }
        // This undo brings the "!" back, which shows that the slices were not joined to the edit
        // before them.
        editor.undo();
        QCOMPARE(editor.toPlainText(), text + "!");
    }

    void replaceAllStopsAtAnEditFromElsewhere() {
        DocumentSearch::OverrideReplaceSliceForTesting(2);
        const auto restore =
            qScopeGuard([] { DocumentSearch::OverrideReplaceSliceForTesting(std::nullopt); });
        MemoEdit editor;
        const QString text = "cat\ncat\ncat\ncat\ncat";
        editor.setPlainText(text);
        DocumentSearch search(&editor);
        search.setExpression(CompileSearch("cat", {}).expression);
        QSignalSpy finished(&search, &DocumentSearch::replaceAllFinished);
        // The first slice runs inside this call, and the work goes from the last line up. Two of
        // the five lines are therefore done before the event loop turns.
        search.startReplaceAll("dog", false);
        QVERIFY(search.replacing());
        // A command writes into the read-only editor (it may, as the tag buttons do).
        QTextCursor(editor.document()).insertText("x");
        // The stop comes within the insertion itself, with no turn of the event loop between.
        QVERIFY(!search.replacing());
        QCOMPARE(finished.count(), 1);
        // The finished signal tells how many were replaced up to the stop, not how many there
        // were.
        QCOMPARE(finished.first().first().value<qsizetype>(), 2);
        QVERIFY(!editor.isReadOnly());
        QCOMPARE(editor.toPlainText(), QString("xcat\ncat\ncat\ndog\ndog"));
        // A slice already queued would run in this turn of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(editor.toPlainText(), QString("xcat\ncat\ncat\ndog\ndog"));
        // The newest step goes first: one undo removes the "x", the next puts back the two
        // replaced lines together.
        editor.undo();
        editor.undo();
        QCOMPARE(editor.toPlainText(), text);
        QVERIFY(!editor.document()->isUndoAvailable());
    }

    void closingOrTakingDownTheFindBarMidwayIsSafe() {
        DocumentSearch::OverrideReplaceSliceForTesting(1);
        const auto restore =
            qScopeGuard([] { DocumentSearch::OverrideReplaceSliceForTesting(std::nullopt); });
        const QString text = "cat\ncat\ncat\ncat\ncat\ncat";
        const QString replaced = "dog\ndog\ndog\ndog\ndog\ndog";
        QWidget window;
        window.resize(600, 400);
        auto* editor = new MemoEdit(&window);
        editor->setGeometry(0, 0, 600, 300);
        editor->setPlainText(text);
        // The bar is still used after the editor is deleted further down, so it must not be the
        // editor's child.
        auto* bar = new FindBar(editor);
        window.show();
        bar->openReplace();
        auto* field = bar->findChild<QLineEdit*>("FindText");
        field->setText("cat");
        // setText does not send textEdited, which Qt keeps for typing, so the signal is sent by
        // hand to make the bar take the new text.
        emit field->textEdited(field->text());
        bar->findChild<QLineEdit*>("ReplaceText")->setText("dog");
        auto* replaceAll = bar->findChild<QPushButton*>("ReplaceAll");
        auto* message = bar->findChild<QLabel*>("FindMessage");

        // Closed: the replacement goes on to its end, and says so.
        replaceAll->click();
        // Six lines at one a slice: the click has done the last line and five are left, which is
        // why the message reads 1 with an ellipsis.
        QVERIFY(bar->search()->replacing());
        QVERIFY(!replaceAll->isEnabled());
        QCOMPARE(message->text(), u"Заменено: 1…"_qs);
        QVERIFY(editor->isReadOnly());
        // Closing hides the bar but leaves its search alive, so the remaining slices still come
        // from the event loop that QTRY_VERIFY turns.
        bar->close();
        QTRY_VERIFY(!bar->search()->replacing());
        QCOMPARE(editor->toPlainText(), replaced);
        QCOMPARE(message->text(), u"Заменено: 6"_qs);
        QVERIFY(replaceAll->isEnabled());
        QVERIFY(!editor->isReadOnly());
        // One undo brings back the whole text, though the slices ran in separate turns and the bar
        // was closed between them.
        editor->undo();
        QCOMPARE(editor->toPlainText(), text);

        // Taken down with its window while the editor stays: done at once.
        bar->openReplace();
        replaceAll->click();
        QVERIFY(bar->search()->replacing());
        // The comparison below follows with no turn of the event loop, so the lines still to do
        // have to be replaced while the bar is being destroyed.
        delete bar;
        QCOMPARE(editor->toPlainText(), replaced);
        QVERIFY(!editor->isReadOnly());
        editor->undo();
        QCOMPARE(editor->toPlainText(), text);
        QVERIFY(!editor->document()->isUndoAvailable());

        // The editor goes first: the rest is dropped with it, nothing crashes.
        bar = new FindBar(editor);
        bar->openReplace();
        bar->findChild<QLineEdit*>("FindText")->setText("cat");
        emit bar->findChild<QLineEdit*>("FindText")->textEdited("cat");
        bar->findChild<QLineEdit*>("ReplaceText")->setText("dog");
        bar->findChild<QPushButton*>("ReplaceAll")->click();
        QVERIFY(bar->search()->replacing());
        // Five lines are still to do. The bar outlives the editor, so the search must let go of
        // the document and the button must become usable again.
        delete editor;
        QTRY_VERIFY(!bar->search()->replacing());
        QVERIFY(bar->findChild<QPushButton*>("ReplaceAll")->isEnabled());
    }

    void replaceChangesOnlyAMatchThatIsSelected() {
        MemoEdit editor;
        editor.setPlainText("ab ab");
        DocumentSearch search(&editor);
        const CompiledSearch c = CompileSearch("(a)(b)", {false, false, true});
        search.setExpression(c.expression);
        // The text has a match, but none is selected: the call returns false and changes nothing.
        QVERIFY(!search.replaceCurrent("x", true));  // nothing selected
        QVERIFY(search.findNext(false).found);
        // findNext has selected the first "ab", so this one is replaced, with its two groups
        // swapped, and the second stays.
        QVERIFY(search.replaceCurrent("\\2\\1", true));
        QCOMPARE(editor.toPlainText(), QString("ba ab"));
    }

    // A long expression takes the engine a noticeable time to compile: it is
    // compiled off the UI thread, the window answers meanwhile, and the
    // count and the first match come as they would.
    void aLongExpressionIsCompiledAsideAndFindsAllTheSame() {
        QWidget window;
        window.resize(600, 400);
        auto* editor = new MemoEdit(&window);
        editor->setGeometry(0, 0, 600, 300);
        // There is one match on each line. Alternatives are tried from the left, so on the second
        // line the one ending in 1 wins over the one ending in 1000.
        editor->setPlainText(u"один слово7 два\nтри слово1000"_qs);
        auto* bar = new FindBar(editor);
        window.show();
        bar->openFind();
        bar->findChild<QCheckBox*>("RegularExpression")->setChecked(true);
        auto* field = bar->findChild<QLineEdit*>("FindText");
        auto* count = bar->findChild<QLabel*>("MatchCount");
        QString alternatives;
        // The numbers run from 0 to 1111 before the text reaches 10000 characters, so both words
        // of the document are covered.
        for (int i = 0; alternatives.size() < 10000; ++i)
            alternatives += (i ? u"|"_qs : QString()) + u"слово%1"_qs.arg(i);
        // Guards the test itself: with a shorter pattern the checks on compiling() would not be
        // about the slow way.
        QVERIFY(alternatives.size() >= FindBar::kCompileAsideFrom);

        const auto type = [&](const QString& text) {
            field->setText(text);
            emit field->textEdited(text);
        };
        type(alternatives);
        QVERIFY(bar->compiling());
        // Until the compile is done the search holds an empty expression, so nothing is found by
        // an outdated pattern meanwhile.
        QVERIFY(bar->search()->expression().pattern().isEmpty());
        // The wait turns the event loop, which lets the compiled expression reach the search and
        // the first match be selected.
        QTRY_COMPARE(count->text(), u"1 из 2"_qs);
        QVERIFY(!bar->compiling());
        QCOMPARE(editor->textCursor().selectedText(), u"слово7"_qs);

        // Changed again before the compile is done: only what the field
        // holds last counts, and a bar closed meanwhile stays empty.
        type(alternatives + u"|один"_qs);
        // A short pattern is compiled within the call, so compiling() is false again although the
        // long one may still be running in the pool.
        type(u"два|три"_qs);
        QVERIFY(!bar->compiling());
        // Lets the overtaken compile finish, so that its late result has its chance to arrive and
        // be dropped.
        QThreadPool::globalInstance()->waitForDone();
        QTRY_COMPARE(count->text(), u"1 из 2"_qs);
        // The caption was "1 из 2" for the long pattern as well, so the expression is what tells
        // them apart. Just its end is compared, which leaves room for anything put before the
        // typed text.
        QCOMPARE(bar->search()->expression().pattern().right(7), u"два|три"_qs);
        type(alternatives + u"|один"_qs);
        bar->close();
        QThreadPool::globalInstance()->waitForDone();
        // Delivers whatever the finished compile has posted; the closed bar must not take it up.
        QCoreApplication::processEvents();
        QVERIFY(!bar->compiling());
        QVERIFY(bar->search()->expression().pattern().isEmpty());
        QVERIFY(bar->search()->matches().empty());
    }

    void theFindBarAsAWriterUsesIt() {
        QWidget window;
        window.resize(600, 400);
        auto* editor = new MemoEdit(&window);
        editor->setGeometry(0, 0, 600, 300);
        editor->setPlainText("Кот. кот? КОТ! собака");
        auto* bar = new FindBar(editor);
        window.show();
        window.activateWindow();
        // Activation is up to the window system and may come later, so the test waits for it
        // before it works with the bar.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bar->openFind();
        QVERIFY(bar->isVisible());
        QVERIFY(editor->height() < 300);  // the bar takes the editor's bottom
        // QRect::bottom() is the last row inside, so an editor 300 high from row 0 ends at 299.
        QCOMPARE(bar->geometry().bottom(), 299);
        auto* field = bar->findChild<QLineEdit*>("FindText");
        auto* count = bar->findChild<QLabel*>("MatchCount");
        auto* message = bar->findChild<QLabel*>("FindMessage");
        field->setText(u"кот"_qs);
        emit field->textEdited(field->text());
        // Typing alone selects the first match, before any button is pressed.
        QTRY_COMPARE(count->text(), u"1 из 3"_qs);
        bar->findChild<QPushButton*>("FindNext")->click();
        QCOMPARE(count->text(), u"2 из 3"_qs);
        bar->findChild<QPushButton*>("FindPrevious")->click();
        // The first click goes from match 2 back to 1, this one wraps to 3, and the message has to
        // say so.
        bar->findChild<QPushButton*>("FindPrevious")->click();
        QCOMPARE(count->text(), u"3 из 3"_qs);
        QVERIFY(message->text().contains(u"с конца"_qs));
        bar->findChild<QCheckBox*>("MatchCase")->setChecked(true);
        // The selection is still on the word in capitals, which no longer matches. No current
        // number can be told, just the total.
        QTRY_COMPARE(count->text(), u"1 найдено"_qs);

        // A bad expression: red, Qt's reason, and the search left as it was.
        bar->findChild<QCheckBox*>("RegularExpression")->setChecked(true);
        field->setText("к(");
        emit field->textEdited(field->text());
        // Qt gives the same reason for a lone bracket as for the typed text, so its own wording
        // serves as the expected one.
        QVERIFY(message->text().contains(QRegularExpression("(").errorString()));
        QVERIFY(message->styleSheet().contains(WarningColour(message->palette()).name()));
        QCOMPARE(editor->toPlainText(), u"Кот. кот? КОТ! собака"_qs);

        bar->openReplace();
        field->setText(u"к(о)т"_qs);
        emit field->textEdited(field->text());
        bar->findChild<QCheckBox*>("MatchCase")->setChecked(false);
        // The group keeps the letter as it was found, so the word in capitals gets a capital in
        // the middle and small letters round it.
        bar->findChild<QLineEdit*>("ReplaceText")->setText(u"п\\1с"_qs);
        bar->findChild<QPushButton*>("ReplaceAll")->click();
        // Read straight after the click: a text this short is done in the first slice and needs no
        // event loop.
        QCOMPARE(editor->toPlainText(), u"пос. пос? пОс! собака"_qs);
        QVERIFY(message->text().contains("3"));

        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        // Escape hides the bar and gives the editor back the height the bar had taken.
        QCOMPARE(editor->geometry(), QRect(0, 0, 600, 300));
    }
};

QTEST_MAIN(TextSearchTest)
#include "textsearch_test.moc"
