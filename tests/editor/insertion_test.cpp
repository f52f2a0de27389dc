// The insertion rule and the texts the tag commands write.
#include "Main/Hints.h"
#include "Main/InsertionRule.h"
#include "Main/TagCommands.h"

#include <QtTest>

class InsertionTest : public QObject {
    Q_OBJECT

private slots:
    void rule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");

        QTest::newRow("selection wrapped") << "abc" << 0 << 3 << "[b]"
                                           << "[/b]"
                                           << "[b]abc[/b]" << 10;
        QTest::newRow("caret between letters") << "xy" << 1 << 0 << "[i]"
                                               << "[/i]"
                                               << "x[i][/i]y" << 8;
        QTest::newRow("two lines quoted") << "a\nb" << 0 << 3 << "[quote]"
                                          << "[/quote]"
                                          << "[quote]a\nb[/quote]" << 18;
        QTest::newRow("list in front of the selection") << "x" << 0 << 1 << "[list=1]\n[*]\n[/list]"
                                                        << ""
                                                        << "[list=1]\n[*]\n[/list]x" << 21;
        QTest::newRow("list item") << "item" << 0 << 4 << "[*]"
                                   << ""
                                   << "[*]item" << 7;
        QTest::newRow("smiley with spaces") << "Hi" << 2 << 0 << " :) "
                                            << ""
                                            << "Hi :) " << 6;
        QTest::newRow("smiley before the selection") << "abc" << 0 << 3 << " :) "
                                                     << ""
                                                     << " :) abc" << 7;
        QTest::newRow("empty colour value") << "t" << 0 << 1 << "[color=]"
                                            << "[/color]"
                                            << "[color=]t[/color]" << 17;
        QTest::newRow("selection past the end is clamped") << "ab" << 1 << 99 << "<"
                                                           << ">"
                                                           << "a<b>" << 4;
    }

    void rule() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, opening);
        QFETCH(QString, closing);
        QFETCH(QString, result);
        QFETCH(int, caret);
        const InsertionResult r = ApplyInsertion({text, start, length}, opening, closing);
        QCOMPARE(r.text, result);
        QCOMPARE(r.caret, caret);
    }

    void secondCommandWrapsNothing() {
        // The first insertion leaves no selection behind.
        const InsertionResult bold = ApplyInsertion({"abc", 0, 3}, "[b]", "[/b]");
        const InsertionResult italic = ApplyInsertion({bold.text, bold.caret, 0}, "[i]", "[/i]");
        QCOMPARE(italic.text, QString("[b]abc[/b][i][/i]"));
    }

    void bulletedListEndsWithANoBreakSpace() {
        const TagCommand* list = FindTagCommand("ToolButton3");
        QVERIFY(list != nullptr);
        QVERIFY(list->closing.isEmpty());
        const QStringList lines = list->opening.split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("[list]"));
        QCOMPARE(lines[1], QString("[*]"));
        QCOMPARE(lines[2], QString(QChar(0x00A0)) + "[/list]");
        // With CR LF line ends, as in a file, it is 21 characters.
        QCOMPARE(QString(list->opening).replace("\n", "\r\n").size(), 21);
        const TagCommand* numbered = FindTagCommand("ToolButton2");
        QCOMPARE(QString(numbered->opening).replace("\n", "\r\n").size(), 22);
        QVERIFY(!numbered->opening.contains(QChar(0x00A0)));
    }

    void everyWrappingButtonHasItsPair() {
        const struct {
            const char* control;
            const char* opening;
            const char* closing;
        } expected[] = {
            {"ToolButton1", "[indent]", "[/indent]"},
            {"ToolButton7", "[b]", "[/b]"},
            {"ToolButton8", "[i]", "[/i]"},
            {"ToolButton9", "[u]", "[/u]"},
            {"ToolButton10", "[s]", "[/s]"},
            {"ToolButton13", "[url=]", "[/url]"},
            {"ToolButton15", "[email]", "[/email]"},
            {"ToolButton16", "[img]", "[/img]"},
            {"ToolButton18", "[quote]", "[/quote]"},
            {"ToolButton19", "[code]", "[/code]"},
            {"ToolButton20", "[codebox]", "[/codebox]"},
            {"ToolButton21", "[hide]", "[/hide]"},
            {"ToolButton22", "[offtopic]", "[/offtopic]"},
            {"ToolButton24", "[left]", "[/left]"},
            {"ToolButton25", "[center]", "[/center]"},
            {"ToolButton26", "[right]", "[/right]"},
            {"ToolButton39", "[*]", ""},
        };
        for (const auto& e : expected) {
            const TagCommand* c = FindTagCommand(e.control);
            QVERIFY2(c != nullptr, e.control);
            QCOMPARE(c->opening, QString(e.opening));
            QCOMPARE(c->closing, QString(e.closing));
        }
        QCOMPARE(FindTagCommand("ToolButton99"), nullptr);
    }

    void boxesOfferTheConvertersNames() {
        QCOMPARE(FontNames().size(), 21);
        QCOMPARE(FontNames().first(), QString("Arial"));
        QVERIFY(FontNames().contains("Comic Sans Ms"));
        QVERIFY(FontNames().contains("Trebuchet Ms"));
        QCOMPARE(FontNames().last(), QString("Verdana"));
        QCOMPARE(FontSizes(), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
        QCOMPARE(FontOpening("Comic Sans Ms"), QString("[font=Comic Sans Ms]"));
        QCOMPARE(SizeOpening("7"), QString("[size=7]"));
    }

    void multiLineHints() {
        QCOMPARE(LinkButtonHint().split("\r\n").size(), 3);
        QCOMPARE(LinkButtonHint().split("\r\n")[1],
                 u"Не забывайте подставлять необходимый \"url\""_qs);
        QCOMPARE(EmailButtonHint(), u"Вставить e-mail\r\nНе забывайте подставлять \"e-mail\""_qs);
    }

    void hintParts() {
        QCOMPARE(SplitHint(u"Шрифт|Шрифт"_qs).tooltip, u"Шрифт"_qs);
        QCOMPARE(SplitHint("short|long part").status, QString("long part"));
        QCOMPARE(SplitHint("no bar").tooltip, QString("no bar"));
        QCOMPARE(SplitHint("no bar").status, QString("no bar"));
    }
};

QTEST_APPLESS_MAIN(InsertionTest)
#include "insertion_test.moc"
