// The counts of a message as the forum counts it, and the status bar's
// counts with the message limit.
#include "counts/TextCounts.h"
#include "counts/CountsStatus.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>
#include "widgets/Contrast.h"
#include "widgets/MemoEdit.h"

class TextCountsTest : public QObject {
    Q_OBJECT

private slots:
    void countsAreWhatTheForumCounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("words");
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("words and punctuation") << u"Привет, мир!"_qs << 12 << 2;
        QTest::newRow("a line break is CR LF") << "a\nb" << 4 << 2;
        QTest::newRow("empty lines") << "\n\n" << 4 << 0;
        QTest::newRow("hyphen and apostrophe join") << u"из-за don't - a"_qs << 15 << 3;
        QTest::newRow("numbers are words") << "1 2 3.5" << 7 << 4;
        QTest::newRow("tags count as characters, not words")
            << "[b]bold[/b] [url=http://a.ru]x[/url]" << 36 << 2;
        QTest::newRow("smileys are no words") << ":) :lol: ok" << 11 << 1;
        QTest::newRow("unknown tag is text") << "[zz]" << 4 << 1;
        // Sent from a Windows-1251 page as "&#128512;" and "&#8364;" is in the code page.
        QTest::newRow("outside the code page") << u"a😀b€"_qs << 12 << 1;
        QTest::newRow("Chinese as references") << u"中文"_qs << 16 << 1;
        QTest::newRow("no-break space") << u"a\u00A0b"_qs << 3 << 2;
    }
    void countsAreWhatTheForumCounts() {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(int, words);
        const TextCounts counts = CountText(text);
        QCOMPARE(int(counts.characters), characters);
        QCOMPARE(int(counts.words), words);
    }

    void captions() {
        QCOMPARE(CountsCaption({120, 20}), u"Символов: 120  Слов: 20"_qs);
        QCOMPARE(OverLimitCaption(1120, 1000), u"на 120 больше лимита"_qs);
        QCOMPARE(OverLimitCaption(1000, 1000), QString());
        QCOMPARE(OverLimitCaption(5000, 0), QString());
    }

    void theStatusBarFollowsTextSelectionAndLimit() {
        MemoEdit editor;
        QWidget bar;
        auto* counts = new CountsStatus(&editor, &bar);
        auto* text = counts->findChild<QLabel*>("TextCounts");
        auto* selection = counts->findChild<QLabel*>("SelectionCounts");
        auto* over = counts->findChild<QLabel*>("OverLimit");
        QCOMPARE(text->text(), u"Символов: 0  Слов: 0"_qs);
        editor.setPlainText(u"Раз два\nтри"_qs);
        QTRY_COMPARE(text->text(), u"Символов: 12  Слов: 3"_qs);
        QVERIFY(selection->isHidden());

        QTextCursor c = editor.textCursor();
        c.setPosition(4);
        c.setPosition(11, QTextCursor::KeepAnchor);  // "два\nтри"
        editor.setTextCursor(c);
        QVERIFY(!selection->isHidden());
        QCOMPARE(selection->text(), u"Выделено — Символов: 8  Слов: 2"_qs);

        counts->setLimit(10);
        QVERIFY(!over->isHidden());
        QCOMPARE(over->text(), u"на 2 больше лимита"_qs);
        QVERIFY(text->styleSheet().contains(WarningColour(text->palette()).name()));
        QTextCursor all(editor.document());
        all.select(QTextCursor::Document);
        all.insertText("short");  // within the limit again
        QTRY_VERIFY(over->isHidden());
        QVERIFY(!text->styleSheet().contains("color"));
    }

    void aLongTextIsCountedWithoutBlockingTheWindow() {
        MemoEdit editor;
        QString line = u"слово [b]жирно[/b] ещё\n"_qs;
        QString text;
        for (int i = 0; i < 200'000; ++i)
            text += line;
        editor.setPlainText(text);
        QWidget bar;
        auto* counts = new CountsStatus(&editor, &bar);
        // Counted in slices: not finished when the constructor returns.
        QVERIFY(counts->textCounts().characters == 0);
        QTRY_COMPARE_WITH_TIMEOUT(counts->textCounts(), CountText(text), 30000);

        // A long text put into an empty editor, as a restored session is,
        // then typed into: each counted to its end (the edit that starts a
        // count must not be the one that stops it).
        // About a megabyte: counted at every change, in more than one slice.
        text = text.left(line.size() * 50'000);
        MemoEdit restored;
        auto* restoredCounts = new CountsStatus(&restored, &bar);
        restored.setText(text);
        QTRY_COMPARE_WITH_TIMEOUT(restoredCounts->textCounts(), CountText(text), 30000);
        QTextCursor typing(restored.document());
        typing.insertText(u"Ж "_qs);
        text.prepend(u"Ж "_qs);
        QTRY_COMPARE_WITH_TIMEOUT(restoredCounts->textCounts(), CountText(text), 30000);
    }
};

QTEST_MAIN(TextCountsTest)
#include "textcounts_test.moc"
