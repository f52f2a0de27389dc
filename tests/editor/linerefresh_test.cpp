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

QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray Page(const PageLines& page) {
    QByteArray bytes;
    WritePageFromLines(page, [&bytes](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    });
    return bytes;
}

QByteArray Expected(QByteArrayView text) {
    return Bytes(tagforge::BuildPreviewPage(std::string_view(text.data(), size_t(text.size()))));
}

PageLines Written(QByteArrayView text) {
    QByteArray ignored;
    return *WritePageLines(text, [&ignored](QByteArrayView piece) {
        ignored.append(piece);
        return true;
    });
}

}  // namespace

class LineRefreshTest : public QObject {
    Q_OBJECT

private slots:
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
        QVERIFY(!WritePageLines("a\nb\nc", [&](QByteArrayView) { return ++pieces < 3; }));
        QCOMPARE(pieces, 3);
    }

    void selfContained_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<bool>("alone");
        QTest::newRow("text") << QByteArray("plain words<br>") << true;
        QTest::newRow("inline tags closed")
            << QByteArray("<b>x</b> <span style=\"a>b\">y</span><br>") << true;
        QTest::newRow("picture and link")
            << QByteArray("<img src=\"../smilies/smile.gif\"> <a href=\"x\">l</a><br>") << true;
        QTest::newRow("the converter's web link, a quote in its bare value")
            << QByteArray("<a href=http://example.org;\">x</a> <a href=\"y\">y</a><br>") << true;
        QTest::newRow("a lone less-than") << QByteArray("1 < 2, 3<4<br>") << true;
        QTest::newRow("opened, not closed") << QByteArray("<b>x<br>") << false;
        QTest::newRow("closed, not opened") << QByteArray("x</div><br>") << false;
        QTest::newRow("crossed") << QByteArray("<b><i>x</b></i><br>") << false;
        QTest::newRow("list item") << QByteArray("<li>x</li><br>") << false;
        QTest::newRow("table") << QByteArray("<table><tr><td>x</td></tr></table><br>") << false;
        QTest::newRow("comment") << QByteArray("<!-- x --><br>") << false;
        QTest::newRow("script") << QByteArray("<script>x</script><br>") << false;
        QTest::newRow("link in a link") << QByteArray("<a><a>x</a></a><br>") << false;
        QTest::newRow("unfinished tag") << QByteArray("<span class=\"x") << false;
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

    void theChangeFoundIsTheSmallest() {
        PageLines page = Written("a\nb\nc\nd");
        std::optional<LineUpdate> update = PlanLineUpdate(page, "a\nB\nc\nd");
        QVERIFY(update.has_value());
        QCOMPARE(update->first, 1);
        QCOMPARE(update->oldCount, 1);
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

        update = PlanLineUpdate(page, "a\nd");  // nothing changed
        QVERIFY(update.has_value());
        QCOMPARE(update->oldCount, 0);
        QVERIFY(update->newHtml.isEmpty());
        QCOMPARE(Page(page), Expected("a\nd"));
    }

    void linesThatDependOnTheirSurroundingsAskForAWholeLoad() {
        PageLines page = Written("[list]\n[*]one\n[*]two\n[/list]\nplain");
        const QByteArray before = Page(page);
        QVERIFY(!PlanLineUpdate(page, "[list]\n[*]one\ntwo\n[/list]\nplain"));  // item to plain
        QCOMPARE(Page(page), before);                                           // left as it was
        QVERIFY(!PlanLineUpdate(page, "[list]\n[*]one\n[*]two\n[/list]\n[b]plain"));
        QVERIFY(PlanLineUpdate(page, "[list]\n[*]one\n[*]two\n[/list]\nplain, typed"));
        // Most of the text replaced: a whole load.
        QString many;
        for (int i = 0; i < 100; ++i)
            many += QStringLiteral("line %1\n").arg(i);
        PageLines big = Written(many.toLatin1());
        QVERIFY(!PlanLineUpdate(big, many.toLatin1().replace("line", "LINE")));
        PageLines none;
        QVERIFY(!PlanLineUpdate(none, "a"));  // no page yet
    }

    // After any sequence of edits the page made from the kept pieces is the
    // preview command's page of the text as it is now.
    void randomEditsKeepThePageFileExact() {
        const QList<QByteArray> pieces = {"plain words",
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
        for (quint32 seed = 1; seed <= 40; ++seed) {
            QRandomGenerator random(seed);
            QList<QByteArray> lines;
            for (int i = 0; i < 30; ++i)
                lines << pieces[random.bounded(pieces.size())];
            PageLines page = Written(lines.join('\n'));
            QList<QByteArray> undo = lines;
            for (int edit = 0; edit < 30; ++edit) {
                const int at = lines.isEmpty() ? 0 : random.bounded(lines.size());
                switch (random.bounded(5)) {
                    case 0:  // typing
                        if (lines.isEmpty())
                            lines << "x";
                        else
                            lines[at].append(char('a' + random.bounded(26)));
                        break;
                    case 1:  // deleting lines
                        lines.remove(at,
                                     std::min<qsizetype>(lines.size() - at, 1 + random.bounded(4)));
                        break;
                    case 2:  // pasting lines
                        for (int k = 0; k < 1 + random.bounded(5); ++k)
                            lines.insert(at, pieces[random.bounded(pieces.size())]);
                        break;
                    case 3:  // undo across many lines
                        std::swap(lines, undo);
                        break;
                    default:  // a list item becomes plain, or plain an item
                        if (!lines.isEmpty())
                            lines[at] =
                                lines[at].startsWith("[*]") ? lines[at].mid(3) : "[*]" + lines[at];
                        break;
                }
                const QByteArray text = lines.join('\n');
                if (!PlanLineUpdate(page, text))
                    page = Written(text);  // the whole load the preview falls back to
                QCOMPARE(Page(page), Expected(text));
            }
        }
    }
};

QTEST_GUILESS_MAIN(LineRefreshTest)
#include "linerefresh_test.moc"
