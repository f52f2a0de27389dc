// Refreshing the preview by changed lines, without a window: the page file
// made from the pieces is byte for byte the preview command's, the change
// found is the smallest, and lines whose parsing depends on their
// surroundings send the preview back to a whole load.
#include "preview/LineRefresh.h"

#include "platform/Cp1251.h"

#include "preview_page.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The length is passed explicitly, so a zero byte inside the page does not cut the copy short, and
// the array owns its bytes after the temporary string is gone.
QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Joins what WritePageFromLines hands to the sink. The sink answers true to each piece, which asks
// for the next one, so the result is the page as the kept pieces now stand.
QByteArray Page(const PageLines& page) {
    QByteArray bytes;
    WritePageFromLines(page, [&bytes](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    });
    return bytes;
}

// The reference the other results are measured against: the whole page built afresh from the text,
// with nothing kept from earlier calls.
QByteArray Expected(QByteArrayView text) {
    return Bytes(tagforge::BuildPreviewPage(std::string_view(text.data(), size_t(text.size()))));
}

// Gives the kept pieces of a text and drops the streamed bytes. The optional is dereferenced
// unchecked, which relies on the sink never refusing a piece.
PageLines Written(QByteArrayView text) {
    QByteArray ignored;
    return *WritePageLines(text, [&ignored](QByteArrayView piece) {
        ignored.append(piece);
        return true;
    });
}

// The page keeps its lines as CP1251 bytes, while LineUpdate carries them as QString. Decoding
// here lets a test compare lines patched by updates with those of a fresh page.
QStringList Decoded(const PageLines& page) {
    QStringList lines;
    for (const QByteArray& line : page.html)
        lines << cp1251::Decode(line);
    return lines;
}

}  // namespace

class LineRefreshTest : public QObject {
    Q_OBJECT

private slots:
    // The rows mix CR LF, LF and a lone CR, with and without a break at the end, because the split
    // into lines must not add or lose one.
    void theWrittenPageIsThePreviewCommands_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one line") << QByteArray("[b]bold[/b] :)");
        QTest::newRow("break at the end") << QByteArray("a\r\nb\r\n");
        QTest::newRow("empty lines and CR alone") << QByteArray("\n\na\rb\n\n");
        QTest::newRow("quote over lines") << QByteArray("[quote]\nin it\n[/quote]\nafter");
    }

    void theWrittenPageIsThePreviewCommands() {
        QFETCH(QByteArray, text);
        QByteArray streamed;
        // One call gives two results to check: the bytes streamed while the page is written, and
        // the pieces kept for later. Both must equal the reference, or a later update would start
        // from a page that was never shown.
        const std::optional<PageLines> page = WritePageLines(text, [&](QByteArrayView piece) {
            streamed.append(piece);
            return true;
        });
        QVERIFY(page.has_value());
        QCOMPARE(streamed, Expected(text));
        QCOMPARE(Page(*page), Expected(text));
    }

    void aRefusedWriteStopsThePage() {
        int pieces = 0;
        // The sink accepts the first two pieces and refuses the third. The count must then stay at
        // 3: nothing may be offered after a refusal, and the caller gets an empty optional in
        // place of half a page.
        QVERIFY(!WritePageLines("a\nb\nc", [&](QByteArrayView) { return ++pieces < 3; }));
        QCOMPARE(pieces, 3);
    }

    void selfContained_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<bool>("alone");
        QTest::newRow("text") << QByteArray("plain words<br>") << true;
        // The greater-than sign inside the quoted style value must not end the tag. If it did, the
        // rest of the value would be read as text.
        QTest::newRow("inline tags closed")
            << QByteArray("<b>x</b> <span style=\"a>b\">y</span><br>") << true;
        QTest::newRow("picture and link")
            << QByteArray("<img src=\"../smilies/smile.gif\"> <a href=\"x\">l</a><br>") << true;
        // In a value without quotes, a quote character is just part of the value. Taken as an
        // opening quote, it would swallow the text up to the quote in the second link.
        QTest::newRow("the converter's web link, a quote in its bare value")
            << QByteArray("<a href=http://example.org;\">x</a> <a href=\"y\">y</a><br>") << true;
        // A less-than sign followed by a space or a digit starts no tag in HTML, so nothing is
        // left open here.
        QTest::newRow("a lone less-than") << QByteArray("1 < 2, 3<4<br>") << true;
        // Bold left open would run on into the lines below, so this line cannot be swapped without
        // them.
        QTest::newRow("opened, not closed") << QByteArray("<b>x<br>") << false;
        QTest::newRow("closed, not opened") << QByteArray("x</div><br>") << false;
        // Each tag has its partner, but in the wrong order. Counting openings and closings is not
        // enough; they have to nest.
        QTest::newRow("crossed") << QByteArray("<b><i>x</b></i><br>") << false;
        // Balanced, yet refused: an item gets its meaning from the list round it, which lies on
        // other lines.
        QTest::newRow("list item") << QByteArray("<li>x</li><br>") << false;
        QTest::newRow("table") << QByteArray("<table><tr><td>x</td></tr></table><br>") << false;
        QTest::newRow("comment") << QByteArray("<!-- x --><br>") << false;
        QTest::newRow("script") << QByteArray("<script>x</script><br>") << false;
        // An HTML parser closes an open link when another one starts, so the result differs from
        // what the nesting of the tags suggests.
        QTest::newRow("link in a link") << QByteArray("<a><a>x</a></a><br>") << false;
        QTest::newRow("unfinished tag") << QByteArray("<span class=\"x") << false;
        // The first div is closed and the second is not, so the lines after this one belong inside
        // it.
        QTest::newRow("quote opening") << QByteArray(
                                              "<div class=\"quotetop\">Q</div>"
                                              "<div class=\"quotemain\"><br>")
                                       << false;
    }

    void selfContained() {
        QFETCH(QByteArray, html);
        QFETCH(bool, alone);
        QCOMPARE(SelfContained(html), alone);
    }

    // PlanLineUpdate brings the page up to date as well as describing the change, so the calls
    // below build on each other: each set of line numbers refers to the text of the call before.
    void theChangeFoundIsTheSmallest() {
        PageLines page = Written("a\nb\nc\nd");
        std::optional<LineUpdate> update = PlanLineUpdate(page, "a\nB\nc\nd");
        QVERIFY(update.has_value());
        QCOMPARE(update->first, 1);
        QCOMPARE(update->oldCount, 1);
        // A line's HTML includes its closing break tag, so replacing a line never has to touch its
        // neighbours.
        QCOMPARE(update->newHtml, QStringList{QStringLiteral("B<br>")});

        update = PlanLineUpdate(page, "a\nB\nnew\nc\nd");  // a line inserted
        QVERIFY(update.has_value());
        QCOMPARE(update->first, 2);
        QCOMPARE(update->oldCount, 0);
        QCOMPARE(update->newHtml.size(), 1);

        update = PlanLineUpdate(page, "a\nd");  // lines deleted
        QVERIFY(update.has_value());
        QCOMPARE(update->first, 1);
        QCOMPARE(update->oldCount, 3);
        QVERIFY(update->newHtml.isEmpty());

        // An unchanged text still gives an update, with nothing to remove or insert. An empty
        // optional would mean something else: load the whole page.
        update = PlanLineUpdate(page, "a\nd");  // nothing changed
        QVERIFY(update.has_value());
        QCOMPARE(update->oldCount, 0);
        QVERIFY(update->newHtml.isEmpty());
        QCOMPARE(Page(page), Expected("a\nd"));
    }

    // A change inside an element that spans lines (a quote, a list, a code
    // box, a tag left open) replaces the smallest such element round it,
    // parsed from its own lines; a change that no element holds, or that
    // would parse most of the text again, asks for a whole load.
    void theElementRoundAChangeIsReplaced_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("first");  // -1: a whole load
        QTest::addColumn<int>("oldCount");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<bool>("toEnd");
        const QByteArray quote = "a\n[quote]\nq1\nq2\n[/quote]\nb";
        QTest::newRow("prose in a quote: its line")
            << quote << QByteArray("a\n[quote]\nq1\nq2 typed\n[/quote]\nb") << 3 << 1 << 1 << false;
        QTest::newRow("the line closing a quote")
            << quote << QByteArray("a\n[quote]\nq1\nq2\n[/quote] typed\nb") << 1 << 4 << 4 << false;
        QTest::newRow("the line opening a quote")
            << quote << QByteArray("a\n[quote]typed\nq1\nq2\n[/quote]\nb") << 1 << 4 << 4 << false;
        QTest::newRow("a quote's closing line deleted: to the end")
            << quote << QByteArray("a\n[quote]\nq1\nq2\nb") << 1 << 5 << 4 << true;
        QTest::newRow("the inner of two quotes")
            << QByteArray("[quote]\nx\n[quote]\ny\n[/quote]\nz\n[/quote]")
            << QByteArray("[quote]\nx\n[quote]\ny\n[/quote]!\nz\n[/quote]") << 2 << 3 << 3 << false;
        const QByteArray list = "a\n[list]\n[*]one\n[*]two\n\xA0[/list]\nb";
        // Unlike prose in a quote, a changed item takes its whole list with it, since an item's
        // HTML does not stand alone.
        QTest::newRow("an item of a list")
            << list << QByteArray("a\n[list]\n[*]one\n[*]two typed\n\xA0[/list]\nb") << 1 << 4 << 4
            << false;
        QTest::newRow("an item made plain")
            << list << QByteArray("a\n[list]\n[*]one\ntwo\n\xA0[/list]\nb") << 1 << 4 << 4 << false;
        QTest::newRow("an item added")
            << list << QByteArray("a\n[list]\n[*]one\n[*]new\n[*]two\n\xA0[/list]\nb") << 1 << 4
            << 5 << false;
        QTest::newRow("a code box's line")
            << QByteArray("[code]\nint x;\n[/code]\nafter")
            << QByteArray("[code]\nint x;\n[/code]typed\nafter") << 0 << 3 << 3 << false;
        QTest::newRow("a tag left open over lines")
            << QByteArray("[b]bold\nstill\nbold[/b]\nplain")
            << QByteArray("[b]bold\nstill\nbold[/b] typed\nplain") << 0 << 3 << 3 << false;
        QTest::newRow("a quote opened: to the end")
            << QByteArray("a\nb\nc") << QByteArray("a\n[quote]b\nc") << 1 << 2 << 2 << true;
        QTest::newRow("a quote left open, then closed")
            << QByteArray("[quote]\na\nb") << QByteArray("[quote]\na[/quote]\nb") << 0 << 3 << 3
            << true;
        QTest::newRow("a closing tag nothing opened")
            << QByteArray("x\n[/quote]y") << QByteArray("x\n[/quote]yz") << -1 << 0 << 0 << false;
        QTest::newRow("an item in no list")
            << QByteArray("x\n[*]a") << QByteArray("x\n[*]ab") << -1 << 0 << 0 << false;
        QTest::newRow("tags crossed over lines")
            << QByteArray("[b]x\n[i]y[/b]\nz[/i]") << QByteArray("[b]x\n[i]yy[/b]\nz[/i]") << -1
            << 0 << 0 << false;
        QTest::newRow("a table") << QByteArray("a\n<table><tr><td>x\n</table>")
                                 << QByteArray("a\n<table><tr><td>xy\n</table>") << -1 << 0 << 0
                                 << false;
        QTest::newRow("a comment over lines")
            << QByteArray("a\n<!-- x\ny -->") << QByteArray("a\n<!-- xx\ny -->") << -1 << 0 << 0
            << false;
        // The quote fills 102 of the 103 lines, and the edit falls on its closing line. Replacing
        // the element would parse nearly everything again, so a whole load is expected.
        QByteArray many = "[quote]\n";
        for (int i = 0; i < 100; ++i)
            many += "quoted line\n";
        many += "[/quote]\nafter";
        QByteArray manyTyped = many;
        manyTyped.replace("[/quote]", "[/quote]x");
        QTest::newRow("a quote of most of the text") << many << manyTyped << -1 << 0 << 0 << false;
    }

    void theElementRoundAChangeIsReplaced() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, first);
        QFETCH(int, oldCount);
        QFETCH(int, newCount);
        QFETCH(bool, toEnd);
        PageLines page = Written(before);
        // Taken before the call, because PlanLineUpdate may change the page in place.
        const QByteArray beforePage = Page(page);
        const std::optional<LineUpdate> update = PlanLineUpdate(page, after);
        if (first < 0) {
            // A refusal must leave the kept pieces untouched, not half updated; they still
            // describe the page on view until a whole load replaces them.
            QVERIFY(!update);
            QCOMPARE(Page(page), beforePage);  // left as it was
            return;
        }
        QVERIFY(update.has_value());
        QCOMPARE(update->first, first);
        QCOMPARE(update->oldCount, oldCount);
        QCOMPARE(update->newHtml.size(), newCount);
        QCOMPARE(update->toEnd, toEnd);
        // The counts alone could be right with wrong HTML in the pieces, so the whole page is
        // compared too.
        QCOMPARE(Page(page), Expected(after));
    }

    void aWholeLoadWhenThereIsNoPageOrMostChanged() {
        QString many;
        for (int i = 0; i < 100; ++i)
            many += QStringLiteral("line %1\n").arg(i);
        PageLines big = Written(many.toLatin1());
        // Every numbered line differs, so an update by lines would save nothing.
        QVERIFY(!PlanLineUpdate(big, many.toLatin1().replace("line", "LINE")));
        // A default PageLines has no page to patch, so even a text of one line is refused.
        PageLines none;
        QVERIFY(!PlanLineUpdate(none, "a"));  // no page yet
    }

    // Lines that reach out of the message's cell, or into the page's tail,
    // keep the page from taking them in place of its own lines.
    void whatParsesInTheCellAlone_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("inCell");
        // The bold and the code box are left open and still count as inside the cell: open forum
        // markup alone does not force a whole load.
        QTest::newRow("forum markup over lines")
            << QByteArray("[quote]\n[list]\n[*]a\n[/list]\n[/quote] [b]x :)\n[code]") << true;
        // An HTML parser does not let these closing tags reach past the table cell they stand in,
        // so they cannot close anything of the page round the message.
        QTest::newRow("stray closing tags") << QByteArray("</div></b></p>x") << true;
        // Here the cell itself is closed and a second one begun, which would change the table
        // round the message.
        QTest::newRow("a cell of its own") << QByteArray("a\n</td><td>b") << false;
        QTest::newRow("a table") << QByteArray("<table><tr><td>x</td></tr></table>") << false;
        QTest::newRow("the body closed") << QByteArray("x</body>y") << false;
        QTest::newRow("a comment") << QByteArray("a <!-- b --> c") << false;
        // An open script takes all that follows as its own text, the page's tail included.
        QTest::newRow("a script left open") << QByteArray("<script>x") << false;
        QTest::newRow("a picture's address not closed")
            << QByteArray("[img]http://x/a.png\nnext") << false;
    }

    void whatParsesInTheCellAlone() {
        QFETCH(QByteArray, text);
        QFETCH(bool, inCell);
        QCOMPARE(ParsesInCell(Written(text)), inCell);
    }

    // After any sequence of edits the page made from the kept pieces is the
    // preview command's page of the text as it is now, and each update,
    // applied to the lines on view, gives the lines a whole load shows.
    void randomEditsKeepThePageFileExact() {
        // Openers, closers, raw HTML, an empty line and bytes beyond ASCII, most of them
        // unbalanced alone. Joined at random they open, close and cross elements over many lines.
        const QList<QByteArray> pieces = {"plain words",
                                          "\xA0[/list]",
                                          "[list=1]",
                                          "[b]open",
                                          "closed[/b]",
                                          "[quote]deep[quote]",
                                          "[b]bold[/b]",
                                          "[quote]",
                                          "[/quote]",
                                          "[*]item",
                                          "[list]",
                                          "[/list]",
                                          ":) smile",
                                          "[url=http://x]x[/url]",
                                          "[code]",
                                          "[/code]",
                                          "",
                                          "\xCF\xF0\xE8\xE2\xE5\xF2",
                                          "<b>raw",
                                          "[color=red]red[/color]"};
        // Fixed seeds make a failure repeatable. Each of the 40 runs makes 30 edits on one page,
        // so a slip in an early update is carried into the later ones.
        for (quint32 seed = 1; seed <= 40; ++seed) {
            QRandomGenerator random(seed);
            QList<QByteArray> lines;
            for (int i = 0; i < 30; ++i)
                lines << pieces[random.bounded(pieces.size())];
            PageLines page = Written(lines.join('\n'));
            QStringList shown = Decoded(page);
            QList<QByteArray> undo = lines;
            for (int edit = 0; edit < 30; ++edit) {
                // An empty list has no line to draw, so the draw is skipped and 0 is used.
                const int at = lines.isEmpty() ? 0 : random.bounded(lines.size());
                switch (random.bounded(5)) {
                    case 0:  // typing
                        if (lines.isEmpty())
                            lines << "x";
                        else
                            lines[at].append(char('a' + random.bounded(26)));
                        break;
                    case 1:  // deleting lines
                        // Takes one to four lines, cut to what is left from this line on. With no
                        // lines the count is 0 and nothing happens.
                        lines.remove(at,
                                     std::min<qsizetype>(lines.size() - at, 1 + random.bounded(4)));
                        break;
                    case 2:  // pasting lines
                        // Puts in one to five lines. Each goes in at the same index, so the last
                        // one drawn ends on top.
                        for (int k = 0; k < 1 + random.bounded(5); ++k)
                            lines.insert(at, pieces[random.bounded(pieces.size())]);
                        break;
                    case 3:  // undo across many lines
                        // The first swap brings back the starting text, and a later one the text
                        // left by the swap before it, so much of the page can change at once.
                        std::swap(lines, undo);
                        break;
                    default:  // a list item becomes plain, or plain an item
                        if (!lines.isEmpty())
                            lines[at] =
                                lines[at].startsWith("[*]") ? lines[at].mid(3) : "[*]" + lines[at];
                        break;
                }
                const QByteArray text = lines.join('\n');
                if (const std::optional<LineUpdate> update = PlanLineUpdate(page, text)) {
                    // The range must lie within the lines on view before it is removed from them.
                    QVERIFY(update->first + update->oldCount <= shown.size());
                    // An update marked as reaching the end has to stop exactly at the last old
                    // line.
                    QVERIFY(!update->toEnd || update->first + update->oldCount == shown.size());
                    // The old lines go first, so that the new ones can be inserted from the same
                    // index on.
                    shown.remove(update->first, update->oldCount);
                    for (qsizetype k = 0; k < update->newHtml.size(); ++k)
                        shown.insert(update->first + k, update->newHtml[k]);
                } else {
                    // PlanLineUpdate left the page at the previous text, so both the pieces and
                    // the lines on view are made anew.
                    page = Written(text);  // the whole load the preview falls back to
                    shown = Decoded(page);
                }
                // The two checks cover different things: the bytes of the page file, and the lines
                // a viewer gets by applying the updates.
                QCOMPARE(Page(page), Expected(text));
                QCOMPARE(shown, Decoded(Written(text)));
            }
        }
    }
};

// This main creates a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(LineRefreshTest)
#include "linerefresh_test.moc"
