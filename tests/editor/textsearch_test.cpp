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
#include <QtTest>
#include "widgets/Contrast.h"

class TextSearchTest : public QObject {
    Q_OBJECT

    static QList<LineMatch> Find(const QString& pattern, SearchOptions options,
                                 const QString& line) {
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
        QTest::newRow("any case") << "кот" << false << false << false << "Кот и КОТЁНОК кот"
                                  << QList<int>{0, 6, 14};
        QTest::newRow("exact case")
            << "кот" << true << false << false << "Кот и КОТЁНОК кот" << QList<int>{14};
        QTest::newRow("whole word")
            << "кот" << false << true << false << "Кот и КОТЁНОК кот" << QList<int>{0, 14};
        QTest::newRow("whole word, no letter beside a tag")
            << "[b]" << false << true << false << "x[b]y [b] z" << QList<int>{6};
        QTest::newRow("special characters are text")
            << "a.b(" << false << false << false << "axb( a.b(" << QList<int>{5};
        QTest::newRow("regular expression")
            << "\\d+" << false << false << true << "a1 b22 c333" << QList<int>{1, 4, 8};
        QTest::newRow("empty matches are left out")
            << "x*" << false << false << true << "axxb" << QList<int>{1};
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
        for (const LineMatch& m : Find(pattern, {caseSensitive, wholeWord, regex}, line))
            found << int(m.start);
        QCOMPARE(found, starts);
    }

    void aBadExpressionIsRefusedWithQtsReason() {
        const CompiledSearch c = CompileSearch("a(b", {false, false, true});
        QVERIFY(!c.usable());
        QVERIFY(c.expression.pattern().isEmpty());  // finds nothing
        QVERIFY2(c.error.contains(QRegularExpression("a(b").errorString()), qPrintable(c.error));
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
        QTest::newRow("plain") << "cat" << false << "dog\\1"
                               << "cat, Cat"
                               << "dog\\1, dog\\1" << 2;
        QTest::newRow("groups") << "(\\w+)@(\\w+)" << true << "\\2 at \\1"
                                << "bob@site x"
                                << "site at bob x" << 1;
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
        const LineReplacement r = ReplaceInLine(line, c.expression, replacement, regex);
        QCOMPARE(r.line, result);
        QCOMPARE(int(r.count), count);
    }

    void theCountReads() {
        QCOMPARE(MatchCountCaption(3, 17, true), u"3 из 17"_qs);
        QCOMPARE(MatchCountCaption(0, 17, true), u"17 найдено"_qs);
        QCOMPARE(MatchCountCaption(2, 5, false), u"2 из 5…"_qs);
        QCOMPARE(MatchCountCaption(0, 0, true), u"Не найдено"_qs);
    }

    void documentSearchCountsStepsAndWraps() {
        QPlainTextEdit editor;
        editor.setPlainText("one cat\ntwo cats\n\nthree CAT");
        DocumentSearch search(&editor);
        search.setExpression(CompileSearch("cat", {}).expression);
        QTRY_VERIFY(search.complete());
        QCOMPARE(search.matches().size(), size_t(3));

        editor.moveCursor(QTextCursor::End);
        DocumentSearch::Step step = search.findNext(false);
        QVERIFY(step.found);
        QVERIFY(step.wrapped);
        QCOMPARE(search.currentNumber(), 1);
        QCOMPARE(editor.textCursor().selectedText(), QString("cat"));
        step = search.findNext(true);
        QVERIFY(step.wrapped);
        QCOMPARE(search.currentNumber(), 3);
        QCOMPARE(editor.textCursor().selectedText(), QString("CAT"));
        step = search.findNext(true);
        QVERIFY(!step.wrapped);
        QCOMPARE(search.currentNumber(), 2);

        // An edit makes the count anew.
        editor.appendPlainText("cat");
        QTRY_VERIFY(search.complete() && search.matches().size() == 4);
    }

    void replaceAllIsOneUndoStep() {
        QPlainTextEdit editor;
        const QString text = "a cat\nno\ncat cat\n";
        editor.setPlainText(text);
        DocumentSearch search(&editor);
        search.setExpression(CompileSearch("cat", {false, true, false}).expression);
        QCOMPARE(search.replaceAll("dog\nx", false), 3);
        QCOMPARE(editor.toPlainText(), QString("a dog\nx\nno\ndog\nx dog\nx\n"));
        editor.undo();
        QCOMPARE(editor.toPlainText(), text);
        QVERIFY(!editor.document()->isUndoAvailable());
    }

    void replaceChangesOnlyAMatchThatIsSelected() {
        QPlainTextEdit editor;
        editor.setPlainText("ab ab");
        DocumentSearch search(&editor);
        const CompiledSearch c = CompileSearch("(a)(b)", {false, false, true});
        search.setExpression(c.expression);
        QVERIFY(!search.replaceCurrent("x", true));  // nothing selected
        QVERIFY(search.findNext(false).found);
        QVERIFY(search.replaceCurrent("\\2\\1", true));
        QCOMPARE(editor.toPlainText(), QString("ba ab"));
    }

    void theFindBarAsAWriterUsesIt() {
        QWidget window;
        window.resize(600, 400);
        auto* editor = new QPlainTextEdit(&window);
        editor->setGeometry(0, 0, 600, 300);
        editor->setPlainText("Кот. кот? КОТ! собака");
        auto* bar = new FindBar(editor);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bar->openFind();
        QVERIFY(bar->isVisible());
        QVERIFY(editor->height() < 300);  // the bar takes the editor's bottom
        QCOMPARE(bar->geometry().bottom(), 299);
        auto* field = bar->findChild<QLineEdit*>("FindText");
        auto* count = bar->findChild<QLabel*>("MatchCount");
        auto* message = bar->findChild<QLabel*>("FindMessage");
        field->setText(u"кот"_qs);
        emit field->textEdited(field->text());
        QTRY_COMPARE(count->text(), u"1 из 3"_qs);
        bar->findChild<QPushButton*>("FindNext")->click();
        QCOMPARE(count->text(), u"2 из 3"_qs);
        bar->findChild<QPushButton*>("FindPrevious")->click();
        bar->findChild<QPushButton*>("FindPrevious")->click();
        QCOMPARE(count->text(), u"3 из 3"_qs);
        QVERIFY(message->text().contains(u"с конца"_qs));
        bar->findChild<QCheckBox*>("MatchCase")->setChecked(true);
        QTRY_COMPARE(count->text(), u"1 найдено"_qs);

        // A bad expression: red, Qt's reason, and the search left as it was.
        bar->findChild<QCheckBox*>("RegularExpression")->setChecked(true);
        field->setText("к(");
        emit field->textEdited(field->text());
        QVERIFY(message->text().contains(QRegularExpression("(").errorString()));
        QVERIFY(message->styleSheet().contains(WarningColour(message->palette()).name()));
        QCOMPARE(editor->toPlainText(), u"Кот. кот? КОТ! собака"_qs);

        bar->openReplace();
        field->setText(u"к(о)т"_qs);
        emit field->textEdited(field->text());
        bar->findChild<QCheckBox*>("MatchCase")->setChecked(false);
        bar->findChild<QLineEdit*>("ReplaceText")->setText(u"п\\1с"_qs);
        bar->findChild<QPushButton*>("ReplaceAll")->click();
        QCOMPARE(editor->toPlainText(), u"пос. пос? пОс! собака"_qs);
        QVERIFY(message->text().contains("3"));

        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(editor->geometry(), QRect(0, 0, 600, 300));
    }
};

QTEST_MAIN(TextSearchTest)
#include "textsearch_test.moc"
