// Where a place the preview shows lies in the line of BBCode that made it:
// the shown text found in the line past the converter's markup, HTML typed
// in the line and a picture's address.
#include "preview/TextPlace.h"

#include <QtTest>

// A place is an index into the shown runs joined together, a column an index into the BBCode line.
// The tests go from the one to the other and need no widgets.
class TextPlaceTest : public QObject {
    Q_OBJECT

private slots:
    // The caret's column is checked through the rest of the line that follows it, so a failing row
    // prints readable text and not two numbers.
    void theCaretGoesBeforeTheCharacterShownAfterThePlace_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("before");  // what the caret stands before

        QTest::newRow("plain") << u"plain words"_qs << QStringList{u"plain words"_qs} << 6
                               << u"words"_qs;
        QTest::newRow("after a tag") << u"[b]bold[/b] and"_qs << QStringList{u"bold"_qs, u" and"_qs}
                                     << 0 << u"bold[/b] and"_qs;
        // The runs join to "bold and", where place 5 is the "a"; in the line it stands at column
        // 12, past the closing tag and the space.
        QTest::newRow("after a closing tag")
            << u"[b]bold[/b] and"_qs << QStringList{u"bold"_qs, u" and"_qs} << 5 << u"and"_qs;
        // The smileys are in the line but not in the runs, so they have to be skipped like markup.
        QTest::newRow("after a smiley")
            << u":) smile :D"_qs << QStringList{u" smile "_qs} << 1 << u"smile :D"_qs;
        // "red" stands in the line twice, at column 7 as the tag's value and at 11 as text; a
        // plain search would stop at the first.
        QTest::newRow("a value is no text")
            << u"[color=red]red[/color] x"_qs << QStringList{u"red"_qs, u" x"_qs} << 0
            << u"red[/color] x"_qs;
        // The address holds "example" at column 16, ahead of the shown word at 28.
        QTest::newRow("a link's address is no text")
            << u"see [url=http://example.org]example[/url] here"_qs
            << QStringList{u"see "_qs, u"example"_qs, u" here"_qs} << 4 << u"example[/url] here"_qs;
        QTest::newRow("a picture's address is no text")
            << u"[img]http://a.org/picture.png[/img] a picture"_qs << QStringList{u" a picture"_qs}
            << 3 << u"picture"_qs;
        QTest::newRow("HTML typed in the line")
            << u"<b class=\"bold\">bold</b> x"_qs << QStringList{u"bold"_qs, u" x"_qs} << 0
            << u"bold</b> x"_qs;
        QTest::newRow("a lone '<' is text")
            << u"1 < 2 and"_qs << QStringList{u"1 < 2 and"_qs} << 6 << u"and"_qs;
        // Five characters of the line make one shown, so place 4 is column 8.
        QTest::newRow("an entity shows one character")
            << u"a &amp; b"_qs << QStringList{u"a & b"_qs} << 4 << u"b"_qs;
        // The caret stands before the whole entity, at its "&", and not somewhere inside it.
        QTest::newRow("the entity itself")
            << u"a &amp; b"_qs << QStringList{u"a & b"_qs} << 2 << u"&amp; b"_qs;
        QTest::newRow("a list item") << u"[*]item"_qs << QStringList{u"item"_qs} << 0 << u"item"_qs;
        QTest::newRow("a quote's first line")
            << u"[quote]quoted"_qs << QStringList{u"quoted"_qs} << 2 << u"oted"_qs;
        QTest::newRow("Cyrillic") << u"[i]Привет[/i], мир"_qs
                                  << QStringList{u"Привет"_qs, u", мир"_qs} << 8 << u"мир"_qs;
        // Places count UTF-16 units: the emoji takes two and the space one, so the "s" is at 3.
        QTest::newRow("a character beyond Windows-1251")
            << u"😀 smile"_qs << QStringList{u"😀 smile"_qs} << 3 << u"smile"_qs;
        QTest::newRow("the converter's [] shows as <>")
            << u"a[]b c"_qs << QStringList{u"a<>b c"_qs} << 3 << u"b c"_qs;
        // Place 4 is the length of the shown text. No character follows it, so the caret goes past
        // the closing tag too.
        QTest::newRow("past the text: the line's end")
            << u"[b]bold[/b]"_qs << QStringList{u"bold"_qs} << 4 << QString();
        QTest::newRow("nothing shown: the line's end")
            << u":) [b]"_qs << QStringList{} << 0 << QString();
    }

    void theCaretGoesBeforeTheCharacterShownAfterThePlace() {
        QFETCH(QString, line);
        QFETCH(QStringList, runs);
        QFETCH(int, at);
        QFETCH(QString, before);
        QCOMPARE(line.mid(textplace::CaretColumn(line, runs, at)), before);
    }

    // A character passed over takes the caret after the one before it.
    void aCharacterPassedOverTakesTheOneBefore() {
        const QString line = u"a[]b"_qs;
        // Places 1 and 2 are the "<" and ">" shown for the brackets. Neither is in the line, so
        // both lead to the column right after the "a".
        QCOMPARE(textplace::CaretColumn(line, {u"a<>b"_qs}, 1), 1);
        QCOMPARE(textplace::CaretColumn(line, {u"a<>b"_qs}, 2), 1);
    }

    // A selection's end stays before the markup that follows it.
    void aSelectionEndsAfterItsLastCharacter() {
        const QString line = u"[b]bold[/b] and"_qs;
        const QStringList runs = {u"bold"_qs, u" and"_qs};
        // Place 4 lies between "bold" and the space. A caret there would go before the space at
        // column 11, while the end of a selection stays at 7, before the closing tag.
        QCOMPARE(textplace::EndColumn(line, runs, 4), 7);
        QCOMPARE(line.mid(3, textplace::EndColumn(line, runs, 4) - 3), u"bold"_qs);
        QCOMPARE(textplace::EndColumn(line, runs, 8), line.size());
        QCOMPARE(textplace::EndColumn(u"[b]"_qs, {}, 0), 3);
        // No character comes before place 0, yet the end is put past the opening tag, where the
        // first shown character starts.
        QCOMPARE(textplace::EndColumn(line, runs, 0), 3);
    }

    // Every character of an ordinary line is found where it stands.
    void everyCharacterIsFound() {
        const QString line = u"[size=4][b]Big[/b][/size] :) and [u]under[/u] [s]gone[/s]"_qs;
        const QStringList runs = {u"Big"_qs,   u" "_qs, u" and "_qs,
                                  u"under"_qs, u" "_qs, u"gone"_qs};
        const std::vector<textplace::Found> found = textplace::Align(line, runs);
        const QString shown = runs.join(QString());
        QCOMPARE(int(found.size()), shown.size());
        int last = -1;
        for (int i = 0; i < shown.size(); ++i) {
            // Strictly rising columns mean that no character of the line serves two shown ones;
            // starting from -1 lets the first stand at column 0.
            QVERIFY2(found[std::size_t(i)].start > last, qPrintable(QString::number(i)));
            QCOMPARE(line[found[std::size_t(i)].start], shown[i]);
            last = found[std::size_t(i)].start;
        }
    }

    // A line of two megabytes is found in time (the look-ahead is bounded).
    // The word "Найти в тексте" takes where nothing is selected.
    void theWordAtAPlace_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("word");

        QTest::newRow("inside") << u"some bold words"_qs << 7 << u"bold"_qs;
        QTest::newRow("at its start") << u"some bold words"_qs << 5 << u"bold"_qs;
        // Place 9 is the space after "bold": a caret touching the end of a word still takes that
        // word.
        QTest::newRow("right after it") << u"some bold words"_qs << 9 << u"bold"_qs;
        QTest::newRow("Cyrillic and digits") << u"в строке_2 тут"_qs << 4 << u"строке_2"_qs;
        QTest::newRow("between spaces") << u"a  b"_qs << 2 << QString();
        // The bracket at 0 has no letter before it, and the "x" after it is not reached for.
        QTest::newRow("punctuation") << u"(x), y"_qs << 0 << QString();
        // A place past the text counts as its end, which here touches the word.
        QTest::newRow("past the end") << u"end"_qs << 10 << u"end"_qs;
        QTest::newRow("empty") << QString() << 0 << QString();
    }
    void theWordAtAPlace() {
        QFETCH(QString, text);
        QFETCH(int, at);
        QFETCH(QString, word);
        const auto [start, end] = textplace::WordAt(text, at);
        // Checked before mid(), which cuts numbers out of range to fit and would hide them.
        QVERIFY(0 <= start && start <= end && end <= text.size());
        QCOMPARE(text.mid(start, end - start), word);
    }

    void aLongLineIsQuick() {
        const QString line = u"[b]word[/b] "_qs.repeated(200000);
        const QStringList runs = {u"word "_qs.repeated(200000)};
        QElapsedTimer timer;
        timer.start();
        // One repetition is 12 characters in the line and 5 shown. The place is the "w" of the
        // last one, which stands 3 further on, past its opening tag.
        QCOMPARE(textplace::CaretColumn(line, runs, 5 * 199999), 12 * 199999 + 3);
        QVERIFY(timer.elapsed() < 5000);
    }
};

// Plain string functions need no application object, so none is made.
QTEST_APPLESS_MAIN(TextPlaceTest)

#include "textplace_test.moc"
