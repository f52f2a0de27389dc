// The editor's colouring: it paints what the converter's rules mark, in the
// editor's own text (Cyrillic, no-break spaces), and nothing when it is off.
#include "widgets/TagHighlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

using Part = TagHighlighter::Part;

// A document as an editor holds it: with a layout, without which it reports
// no changes of its contents.
struct EditorDocument : QTextDocument {
    // Called for its effect alone: the first call creates the layout, and the result is not
    // needed.
    EditorDocument() { documentLayout(); }
};

// One coloured stretch of a line, with its start counted in characters from the beginning of that
// line, not of the document.
struct Painted {
    int start;
    int length;
    QColor color;
    // Lets QCOMPARE check whole lists, so an extra, missing or shifted range fails as surely as a
    // wrong colour.
    bool operator==(const Painted&) const = default;
};

// Reads the formats laid over the block's layout, which is where a syntax highlighter puts its
// colours; the formats of the text itself are not touched. Blocks are numbered from 0, one for
// each line.
QList<Painted> PaintedIn(const QTextDocument& document, int blockNumber = 0) {
    QList<Painted> out;
    for (const QTextLayout::FormatRange& range :
         document.findBlockByNumber(blockNumber).layout()->formats())
        out.append({range.start, range.length, range.format.foreground().color()});
    return out;
}

// The tests that use this never set a background, so they also hold the highlighter to white as
// the one it starts with.
QColor On(Part part) {
    return TagHighlighter::colourOf(part, Qt::white);
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black on white. Each channel is
// first made linear, then weighted by how bright the eye finds it.
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

class TagHighlighterTest : public QObject {
    Q_OBJECT

private slots:
    void paintsWhatTheConverterTurnsIntoMarkup() {
        EditorDocument document;
        TagHighlighter highlighter(&document, true);
        // 0..3 "[b]", 3..9 Cyrillic, 9..13 "[/b]", 14..19 "[foo]" unknown, 20..22 ":)"
        document.setPlainText(u"[b]жирный[/b] [foo] :)"_qs);
        const QList<Painted> expected = {
            {0, 3, On(Part::OpeningTag)}, {9, 4, On(Part::ClosingTag)}, {20, 2, On(Part::Smiley)}};
        QCOMPARE(PaintedIn(document), expected);
    }

    void aVeryLongLineStaysPlain() {
        // Coloured up to the limit; past it the line is left plain, and the
        // lines round it are still coloured.
        const QString piece = QStringLiteral("[b]x[/b] ");
        // A piece is 9 characters long. As many as fit are joined and the last space is cut off,
        // so the line stays below the limit; one more piece, in the next text, always takes it
        // over.
        const QString atLimit =
            piece.repeated(TagHighlighter::kLongestColouredLine / piece.size()).chopped(1);
        const QString over =
            piece.repeated(TagHighlighter::kLongestColouredLine / piece.size() + 1);
        EditorDocument document;
        TagHighlighter highlighter(&document, true);
        document.setPlainText(atLimit + u'\n' + over + QStringLiteral("\n[i]y[/i]"));
        // Two ranges for each piece, its opening and its closing tag. A line coloured only in part
        // would give fewer.
        QCOMPARE(PaintedIn(document, 0).size(),
                 2 * (TagHighlighter::kLongestColouredLine / piece.size()));
        QVERIFY(PaintedIn(document, 1).isEmpty());
        QCOMPARE(PaintedIn(document, 2).size(), 2);
    }

    void parametersListsAndTheBulletedListsEnd() {
        EditorDocument document;
        TagHighlighter highlighter(&document, true);
        document.setPlainText(u"[size=5]x\n[*]a\n\u00A0[/list]\n[color=красный]x"_qs);
        // The value splits the tag in three: "[size=" is 6 characters, "5" is the parameter at 6,
        // and the "]" at 7 has the opening tag's colour again.
        QCOMPARE(PaintedIn(document, 0), (QList<Painted>{{0, 6, On(Part::OpeningTag)},
                                                         {6, 1, On(Part::Parameter)},
                                                         {7, 1, On(Part::OpeningTag)}}));
        QCOMPARE(PaintedIn(document, 1), (QList<Painted>{{0, 3, On(Part::ListItem)}}));
        // The no-break space belongs to the bulleted list's end and is coloured with it: 1 + 7
        // characters from position 0.
        QCOMPARE(PaintedIn(document, 2), (QList<Painted>{{0, 8, On(Part::ClosingTag)}}));
        // A Cyrillic colour name ends the converter's style attribute badly:
        // the tag will not work, so it is not coloured.
        QVERIFY(PaintedIn(document, 3).isEmpty());
    }

    void typingUpdatesTheColouring() {
        EditorDocument document;
        TagHighlighter highlighter(&document, true);
        document.setPlainText("[b");
        QVERIFY(PaintedIn(document).isEmpty());
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText("]");
        // The bracket alone completes the tag, and the line is coloured again at once. An opening
        // tag is painted even with no closing one: one range, not two.
        QCOMPARE(PaintedIn(document).size(), 1);
    }

    void offLeavesTheTextPlainAndOnPaintsItAgain() {
        EditorDocument document;
        document.setPlainText("[i]x[/i]");
        // Made on a text that is already there and switched off. Turning it on must paint that
        // text without waiting for an edit.
        TagHighlighter highlighter(&document, false);
        QVERIFY(PaintedIn(document).isEmpty());
        highlighter.setEnabled(true);
        QCOMPARE(PaintedIn(document).size(), 2);
        highlighter.setEnabled(false);
        QVERIFY(PaintedIn(document).isEmpty());
    }

    void aBigTextIsColouredWhereItIsSeen() {
        EditorDocument document;
        TagHighlighter highlighter(&document, true);
        std::pair<int, int> view{0, 10};
        // The function is asked for the first and last line in view whenever they are needed, so
        // changing "view" later is enough to scroll. It is set before the text, or the first
        // colouring would not know the view.
        highlighter.setLinesInView([&view] { return view; });
        QStringList lines;
        for (int i = 0; i < 2000; ++i)
            lines << QStringLiteral("[b]line[/b]");
        document.setPlainText(lines.join(u'\n'));
        QCOMPARE(PaintedIn(document, 5).size(), 2);
        QVERIFY(PaintedIn(document, 1500).isEmpty());  // far from the view: later

        view = {1495, 1505};  // scrolled there
        // Scrolling changes no text, so the highlighter has to be told to look at the view again.
        highlighter.colourLinesInView();
        QCOMPARE(PaintedIn(document, 1500).size(), 2);
        QVERIFY(PaintedIn(document, 1800).isEmpty());

        // A line changed on view is coloured at once; one changed out of
        // view when it is next seen.
        QTextCursor(document.findBlockByNumber(1500)).insertText("[i]x");
        // The line is now "[i]x[b]line[/b]", which makes three ranges where there were two.
        QCOMPARE(PaintedIn(document, 1500).size(), 3);
        QTextCursor(document.findBlockByNumber(1900)).insertText("[i]x");
        QVERIFY(PaintedIn(document, 1900).isEmpty());
        view = {1890, 1910};
        highlighter.colourLinesInView();
        QCOMPARE(PaintedIn(document, 1900).size(), 3);
    }

    void coloursFollowTheBackground() {
        EditorDocument document;
        TagHighlighter highlighter(&document, true);
        document.setPlainText("[u]");
        highlighter.setBackground(QColor(0x20, 0x20, 0x30));
        // value(0) gives an empty entry if nothing was painted, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(PaintedIn(document).value(0).color,
                 TagHighlighter::colourOf(Part::OpeningTag, QColor(0x20, 0x20, 0x30)));
    }

    void eachPartHasItsOwnColourReadableOnLightAndDark() {
        const Part parts[] = {Part::OpeningTag, Part::ClosingTag, Part::Parameter, Part::Smiley,
                              Part::ListItem};
        for (const QColor background :
             {QColor(Qt::white), QColor(0xFF, 0xFF, 0xE0), QColor(0xC0, 0xC0, 0xC0),
              QColor(Qt::black), QColor(0x00, 0x00, 0x80), QColor(0x30, 0x30, 0x30)}) {
            // Begun anew for each background: the five colours must differ from each other on the
            // same background, but may come back on another.
            QSet<QRgb> seen;
            for (const Part part : parts) {
                const QColor color = TagHighlighter::colourOf(part, background);
                seen.insert(color.rgb());
                QVERIFY2(Contrast(color, background) >= 3.0,
                         qPrintable(color.name() + " on " + background.name()));
            }
            QCOMPARE(seen.size(), 5);
        }
    }
};

QTEST_MAIN(TagHighlighterTest)
#include "taghighlighter_test.moc"
