// The insertion rule and the texts the tag commands write.
#include "TestFiles.h"
#include "mainwindow/Hints.h"
#include "mainwindow/InsertionRule.h"
#include "mainwindow/TagCommands.h"
#include "palette/PaletteRules.h"
#include "platform/Cp1251.h"
#include "platform/TextFile.h"

#include "preview_page.h"

#include <QtTest>

namespace {

// The colours of the palette window, as its swatches name them.
QStringList PaletteColours() {
    // Reads the palette page from the source tree, so the colours tested follow the page and are
    // not a second list to keep in step. Its bytes are decoded from Windows-1251 first.
    const QString html =
        cp1251::Decode(readBytes(QUILLMARK_SOURCE_DIR "/data/Program/palette.mlt"));
    QStringList colours;
    // [^>]* keeps the match inside one img tag, and the group takes the title up to its closing
    // quote. An image without a title is passed over.
    static const QRegularExpression title("<img [^>]*title=\"([^\"]*)\"");
    for (auto it = title.globalMatch(html); it.hasNext();)
        colours << it.next().captured(1);
    return colours;
}

}  // namespace

// Checks plain text rules without opening a window: what an insertion puts in and where the caret
// lands, and whether the converter understands the tags offered.
class InsertionTest : public QObject {
    Q_OBJECT

private slots:
    // The caret is a position in the whole text after the insertion: start plus the length of what
    // was inserted. For the caret between x and y that is 1 + 7 = 8, for the wrapped selection 0 +
    // 10 = 10.
    void rule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<int>("caret");

        QTest::newRow("selection wrapped") << "abc" << 0 << 3 << "[b]"
                                           << "[/b]"
                                           << "[b]abc[/b]" << 10;
        QTest::newRow("caret between letters") << "xy" << 1 << 0 << "[i]"
                                               << "[/i]"
                                               << "[i][/i]" << 8;
        QTest::newRow("two lines quoted") << "a\nb" << 0 << 3 << "[quote]"
                                          << "[/quote]"
                                          << "[quote]a\nb[/quote]" << 18;
        // With no closing text the selection is not enclosed but follows the opening: 20
        // characters of list plus "x" give 21.
        QTest::newRow("list in front of the selection") << "x" << 0 << 1 << "[list=1]\n[*]\n[/list]"
                                                        << ""
                                                        << "[list=1]\n[*]\n[/list]x" << 21;
        QTest::newRow("list item") << "item" << 0 << 4 << "[*]"
                                   << ""
                                   << "[*]item" << 7;
        QTest::newRow("smiley with spaces") << "Hi" << 2 << 0 << " :) "
                                            << ""
                                            << " :) " << 6;
        QTest::newRow("smiley before the selection") << "abc" << 0 << 3 << " :) "
                                                     << ""
                                                     << " :) abc" << 7;
        QTest::newRow("empty colour value") << "t" << 0 << 1 << "[color=]"
                                            << "[/color]"
                                            << "[color=]t[/color]" << 17;
        // Only one character follows position 1 in "ab", so length 99 shrinks to 1: "b" is wrapped
        // and the caret stands at 1 + 3 = 4.
        QTest::newRow("selection past the end is clamped") << "ab" << 1 << 99 << "<"
                                                           << ">"
                                                           << "<b>" << 4;
    }

    void rule() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, opening);
        QFETCH(QString, closing);
        QFETCH(QString, inserted);
        QFETCH(int, caret);
        const InsertionResult r = ApplyInsertion({text, start, length}, opening, closing);
        QCOMPARE(r.inserted, inserted);
        QCOMPARE(r.caret, caret);
    }

    // Feeds the first result into a second insertion with length 0. The caret stands at 10, behind
    // "[b]abc[/b]", so the italic pair encloses nothing and ends at 10 + 7 = 17.
    void secondCommandWrapsNothing() {
        // The first insertion leaves no selection behind.
        const InsertionResult bold = ApplyInsertion({"abc", 0, 3}, "[b]", "[/b]");
        // The whole text was selected, so the new text is what was inserted.
        const InsertionResult italic =
            ApplyInsertion({bold.inserted, bold.caret, 0}, "[i]", "[/i]");
        QCOMPARE(italic.inserted, QString("[i][/i]"));
        QCOMPARE(italic.caret, 17);
    }

    void bulletedListEndsWithANoBreakSpace() {
        const TagCommand& list = FindTagCommand(TagButton::BulletedList);
        QVERIFY(list.closing.isEmpty());
        // Both tags of the list are in the opening text, so the whole command can be checked line
        // by line there.
        const QStringList lines = list.opening.split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("[list]"));
        QCOMPARE(lines[1], QString("[*]"));
        // The no-break space stands directly before the closing tag, on the last line.
        QCOMPARE(lines[2], QString(QChar(0x00A0)) + "[/list]");
        // With CR LF line ends, as in a file, it is 21 characters.
        QCOMPARE(QString(list.opening).replace("\n", "\r\n").size(), 21);
        // The numbered list has no such space. Its two line breaks count double as CR LF, so 22
        // means 20 characters with bare LF. The copy is needed because replace changes the string
        // it is called on.
        const TagCommand& numbered = FindTagCommand(TagButton::NumberedList);
        QCOMPARE(QString(numbered.opening).replace("\n", "\r\n").size(), 22);
        QVERIFY(!numbered.opening.contains(QChar(0x00A0)));
    }

    // Every tag a button, a box or the palette writes is one the converter
    // turns into markup: no bracket of it is left in the converted lines.
    void everyInsertedTagBecomesMarkup_data() {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("closing");
        for (const TagCommand& command : TagCommands()) {
            // Where the writer is to fill in an address, fill one in.
            QString opening = command.opening;
            // Only an empty value directly before the bracket is filled in; tags without "=]" pass
            // through unchanged.
            opening.replace("=]", "=http://forum.example.org/]");
            QTest::newRow(qPrintable(command.objectName)) << opening << command.closing;
        }
        for (const QString& name : FontNames())
            QTest::newRow(qPrintable("font " + name)) << FontOpening(name) << "[/font]";
        for (const QString& size : FontSizes())
            QTest::newRow(qPrintable("size " + size)) << SizeOpening(size) << "[/size]";
        const QStringList colours = PaletteColours();
        // Checked before the rows are added: if the pattern stopped matching the page, the colour
        // rows would otherwise just vanish and the test would still pass.
        QCOMPARE(colours.size(), 32);
        for (const QString& colour : colours)
            QTest::newRow(qPrintable("colour " + colour))
                << palette::ColourOpening(colour) << palette::ColourClosing();
    }

    void everyInsertedTagBecomesMarkup() {
        QFETCH(QString, opening);
        QFETCH(QString, closing);
        // The tags need some content between them; "text" is also what is looked for afterwards.
        const QByteArray message = textfile::ToConverterBytes(opening + "text" + closing);
        // The view does not own its bytes, so message has to live until the call returns.
        const std::string lines = tagforge::BuildPreviewPage(
            std::string_view(message.constData(), std::size_t(message.size())),
            tagforge::PageParts::ConvertedLines);
        // A tag the converter does not know would show by a bracket of either kind, and the
        // failure message then prints the converted lines.
        QVERIFY2(lines.find_first_of("[]") == std::string::npos, lines.c_str());
        // Without this check, a converter that dropped the tag together with its content would
        // pass.
        QVERIFY(lines.find("text") != std::string::npos);
    }

    // Fixes the exact spelling, such as "Ms" and not "MS", and the first and last entry, as these
    // names go into the tag unchanged.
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
        // The hints use CR LF between lines, so splitting at that pair also proves that the breaks
        // are not bare LF.
        QCOMPARE(LinkButtonHint().split("\r\n").size(), 3);
        QCOMPARE(LinkButtonHint().split("\r\n")[1],
                 u"Не забывайте подставлять необходимый \"url\""_qs);
        QCOMPARE(EmailButtonHint(), u"Вставить e-mail\r\nНе забывайте подставлять \"e-mail\""_qs);
    }

    // The part before the bar becomes the tooltip, the part after it the status text. Without a
    // bar the whole hint serves as both, so neither is left empty.
    void hintParts() {
        QCOMPARE(SplitHint(u"Шрифт|Шрифт"_qs).tooltip, u"Шрифт"_qs);
        QCOMPARE(SplitHint("short|long part").status, QString("long part"));
        QCOMPARE(SplitHint("no bar").tooltip, QString("no bar"));
        QCOMPARE(SplitHint("no bar").status, QString("no bar"));
    }
};

// No application object is created, so a test added here cannot use widgets or an event loop.
QTEST_APPLESS_MAIN(InsertionTest)
#include "insertion_test.moc"
