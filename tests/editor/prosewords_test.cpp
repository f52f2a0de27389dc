// Which words of a BBCode line are checked: prose only, never tags and their
// parameters, addresses, smiley codes, numbers or code blocks.
#include "spell/ProseWords.h"

#include <QtTest>

using spelling::LineStart;

// Lets QTest::addColumn and QFETCH carry a LineStart through QVariant. The macro has to stand at
// global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(spelling::LineStart)

class ProseWordsTest : public QObject {
    Q_OBJECT

    static QStringList Words(const QString& line, LineStart start) {
        // Turns the spans that ScanLine reports back into text, so that a row can list plain
        // words; the offsets themselves are checked in spansPointIntoTheLine.
        QStringList words;
        for (const spelling::WordSpan& word : spelling::ScanLine(line, start).words)
            words << line.mid(word.start, word.length);
        return words;
    }

private slots:
    void wordsOfALine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<LineStart>("start");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<LineStart>("next");
        // The state a line begins in and the state it hands to the next one. A row reads: line,
        // state before, words expected, state after.
        const auto P = LineStart::Prose;
        const auto C = LineStart::Code;
        const auto B = LineStart::CodeBox;
        QTest::newRow("plain prose")
            << u"Привет, world! Как дела?"_qs << P
            << QStringList{u"Привет"_qs, "world", u"Как"_qs, u"дела"_qs} << P;
        QTest::newRow("tags and parameters")
            << u"[b]жирный[/b] [color=red]красный[/color] [size=5]big[/size]"_qs << P
            << QStringList{u"жирный"_qs, u"красный"_qs, "big"} << P;
        QTest::newRow("parameter with blanks and Cyrillic")
            << u"[quote=\"Иван Петров\"]цитата[/quote]"_qs << P << QStringList{u"цитата"_qs} << P;
        QTest::newRow("link tag with address")
            << u"[url=http://forum.ru/viewtopic.php?t=5]ссылка[/url]"_qs << P
            << QStringList{u"ссылка"_qs} << P;
        QTest::newRow("unknown bracket token and list item")
            << u"[spoiler]тайна[/spoiler] [*]пункт"_qs << P << QStringList{u"тайна"_qs, u"пункт"_qs}
            << P;
        // Blanks inside the brackets or a number alone make no tag, so the text is read as prose.
        // The lone "и" is missing from the result because single letters are not checked.
        QTest::newRow("brackets that are no tag")
            << u"[ не тег ] и [1] конец"_qs << P << QStringList{u"не"_qs, u"тег"_qs, u"конец"_qs}
            << P;
        QTest::newRow("addresses") << u"смотри http://example.com/путь тут www.site.ru/стр "
                                      u"(www.foo.org) и ftp://files.net/x"_qs
                                   << P << QStringList{u"смотри"_qs, u"тут"_qs} << P;
        QTest::newRow("picture address")
            << u"[img]http://a.ru/pic.png[/img]"_qs << P << QStringList{} << P;
        // An address needs no @ sign to be skipped: mailto:someone goes as a whole.
        QTest::newRow("mail addresses")
            << u"пиши ivan.petrov@mail.ru или mailto:someone сразу"_qs << P
            << QStringList{u"пиши"_qs, u"или"_qs, u"сразу"_qs} << P;
        QTest::newRow("smiley codes")
            << u"ура :) :lol: :40: :D :P :o :x :offt: :mad!: :idi_syuda: ;) 8) конец"_qs << P
            << QStringList{u"ура"_qs, u"конец"_qs} << P;
        // The converter leaves a code it does not know as written: the
        // forum shows it as text.
        QTest::newRow("code the converter does not know")
            << u":nosuch: слово"_qs << P << QStringList{"nosuch", u"слово"_qs} << P;
        QTest::newRow("smiley glued to a word")
            << u"класс:lol:"_qs << P << QStringList{u"класс"_qs} << P;
        // A digit rules out the whole word, not just the digit: "3-й" and "mp3" yield nothing.
        // With the single letter "в" dropped too, only "году" is left.
        QTest::newRow("numbers and words with digits")
            << u"в 2024 году 3-й mp3 10:30 1,5"_qs << P << QStringList{u"году"_qs} << P;
        // A hyphen or apostrophe, straight or curly, belongs to a word only between letters:
        // "кто-то" stays whole, while "-тире-" gives "тире".
        QTest::newRow("joined words")
            << u"кто-то don't don’t -тире- 'кавычки'"_qs << P
            << QStringList{u"кто-то"_qs, "don't", u"don’t"_qs, u"тире"_qs, u"кавычки"_qs} << P;
        // Words all in capitals, single letters and names with an underscore are left out; two
        // small letters are enough, so "ok" is kept.
        QTest::newRow("capitals, single letters, identifiers")
            << u"NASA HTML я a ok foo_bar snake"_qs << P << QStringList{"ok", "snake"} << P;
        QTest::newRow("code inside one line")
            << u"[code]int mian() {}[/code] после"_qs << P << QStringList{u"после"_qs} << P;
        QTest::newRow("code opens")
            << u"до [code]начало кода"_qs << P << QStringList{u"до"_qs} << C;
        QTest::newRow("code closes")
            << u"ещё код[/code] текст"_qs << C << QStringList{u"текст"_qs} << P;
        QTest::newRow("code goes on") << u"всё код [b]жирно[/b]"_qs << C << QStringList{} << C;
        // Code and CodeBox are separate states because each ends at its own closing tag; here
        // [/code] is just more code and the line ends as it began.
        QTest::newRow("codebox is closed only by its own tag")
            << u"код [/code] всё ещё код"_qs << B << QStringList{} << B;
        QTest::newRow("codebox closes")
            << u"код[/codebox]слово"_qs << B << QStringList{u"слово"_qs} << P;
        // Tags match in either case. The [CODE] pair closes within the line, then [Codebox] opens
        // a block, so the next line starts in CodeBox.
        QTest::newRow("code tags in capitals")
            << u"[CODE]x y[/CODE] слово [Codebox]"_qs << P << QStringList{u"слово"_qs} << B;
        QTest::newRow("code with a parameter is no code block")
            << u"[code=php]текст"_qs << P << QStringList{u"текст"_qs} << P;
    }

    void wordsOfALine() {
        QFETCH(QString, line);
        QFETCH(LineStart, start);
        QFETCH(QStringList, words);
        QFETCH(LineStart, next);
        QCOMPARE(Words(line, start), words);
        QCOMPARE(spelling::ScanLine(line, start).next, next);
        // NextLineStart gives the state without the words and has to agree with ScanLine, or a
        // block would end on different lines depending on which of the two was asked.
        QCOMPARE(spelling::NextLineStart(line, start), next);
    }

    void spansPointIntoTheLine() {
        const QString line = u"[b]Слово[/b] two"_qs;
        const auto words = spelling::ScanLine(line, LineStart::Prose).words;
        QCOMPARE(words.size(), 2);
        // The tag [b] fills 0 to 2, so the word starts at 3 and is 5 long; [/b] fills 8 to 11 and
        // the blank 12, which puts "two" at 13. The extra round brackets keep the macro from
        // splitting its argument at the comma.
        QCOMPARE(words[0], (spelling::WordSpan{3, 5}));
        QCOMPARE(words[1], (spelling::WordSpan{13, 3}));
    }
};

QTEST_APPLESS_MAIN(ProseWordsTest)
#include "prosewords_test.moc"
