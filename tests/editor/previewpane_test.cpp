// The preview pane in its web engine: the page's lines found by its
// structure, the caret's line followed, never a sideways scroll kept, and a
// refresh by changed lines that shows what a whole load of the text shows.
#include "preview/PreviewPane.h"

#include "TestFiles.h"
#include "TestWebPage.h"
#include "platform/ProgramFolder.h"
#include "preview/PageFile.h"
#include "preview/PreviewPage.h"
#include "preview/PreviewWebPage.h"
#include "preview/WebEngineEnvironment.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <functional>

namespace {

constexpr int kTimeoutMs = 60000;

QVariant OnLines(QWebEnginePage* page, const QString& call) {
    return Evaluate(page, PreviewWebFile(QStringLiteral("page-lines.js")) + call);
}

// What the message cell of a page holds, as the engine parsed it.
const QString kCellHtml = QStringLiteral("document.querySelector('.postcolor td').innerHTML");

// Whether the pane's page looks the same with its lines' blocks taken out:
// where every element and piece of text of the message stands and how wide
// it is, and the page's height.
// "same", or both looks. The blocks are gone afterwards.
QString LookWithoutBlocks(QWebEnginePage* page) {
    return Evaluate(page,
                    QStringLiteral(
                        "(function () {"
                        "  var c = document.querySelector('.postcolor td');"
                        "  function look() {"
                        "    var out = [document.documentElement.scrollHeight];"
                        "    var walk = document.createTreeWalker(c, NodeFilter.SHOW_ALL);"
                        "    var range = document.createRange();"
                        "    for (var n = walk.nextNode(); n !== null; n = walk.nextNode()) {"
                        "      if (n.nodeName === 'QUILLMARK-LINES') continue;"
                        "      range.selectNode(n);"
                        "      var r = range.getBoundingClientRect();"
                        "      out.push(n.nodeName + ' ' + r.left + ' ' + r.top + ' ' + r.width);"
                        "    }"
                        "    return out.join('; ');"
                        "  }"
                        "  var before = look();"
                        "  var blocks = c.getElementsByTagName('quillmark-lines');"
                        "  if (blocks.length === 0) return 'no blocks';"
                        "  while (blocks.length > 0) {"
                        "    var b = blocks[0];"
                        "    while (b.firstChild) b.parentNode.insertBefore(b.firstChild, b);"
                        "    b.parentNode.removeChild(b);"
                        "  }"
                        "  var after = look();"
                        "  return before === after ? 'same' : before + '\\n' + after;"
                        "})()"))
        .toString();
}

// The same of the pane's page, its lines' blocks taken out.
QString ShownCell(QWebEnginePage* page) {
    return OnLines(page, QStringLiteral("window[Symbol.for('quillmark.lines')].html()")).toString();
}

}  // namespace

class PreviewPaneTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir programDir_;
    QStringList errors_;
    QWidget* host_ = nullptr;
    PreviewPane* pane_ = nullptr;
    MemoEdit* editor_ = nullptr;

    QWebEnginePage* Page() const { return pane_->view()->page(); }

    bool Show(const QString& text) {
        // Put in without the refresh that typing it would bring.
        pane_->setRefreshing(false);
        editor_->setPlainText(text);
        pane_->setRefreshing(true);
        QSignalSpy loaded(pane_, &PreviewPane::documentLoaded);
        pane_->showPage();
        return (loaded.wait(kTimeoutMs) || !loaded.isEmpty()) && loaded.first().first().toBool();
    }

    // Waits for the refresh that follows a change: by lines or whole. The
    // event loop runs throughout: the engine's side of a load is driven
    // from it, and a wait that sleeps between looks makes a load take
    // seconds.
    bool Refreshed(const QString& text) {
        QEventLoop loop;
        bool done = false;
        const auto finish = [&] {
            done = true;
            loop.quit();
        };
        connect(pane_, &PreviewPane::documentLoaded, &loop, finish);
        connect(pane_, &PreviewPane::linesRefreshed, &loop, finish);
        QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
        editor_->setPlainText(text);  // as the writer's edits reach the pane
        loop.exec();
        return done;
    }

    // The message cell as a whole load of the text shows it, in a page of
    // its own kept for the test's run.
    QString FreshCell(const QString& text) {
        const QString path = programDir_.filePath(QStringLiteral("Program/Fresh.html"));
        if (PageFile(path).write(text))
            return QStringLiteral("(not written)");
        if (freshPage_ == nullptr) {
            freshProfile_ = new QWebEngineProfile(this);
            freshPage_ = new PreviewWebPage(freshProfile_, freshProfile_);
        }
        QSignalSpy loaded(freshPage_, &QWebEnginePage::loadFinished);
        freshPage_->load(QUrl::fromLocalFile(path));
        if (!loaded.wait(kTimeoutMs) && loaded.isEmpty())
            return QStringLiteral("(no load)");
        return Evaluate(freshPage_, kCellHtml).toString();
    }

    QWebEngineProfile* freshProfile_ = nullptr;
    PreviewWebPage* freshPage_ = nullptr;

private slots:
    void initTestCase() {
        QVERIFY(programDir_.isValid());
        QDir root(programDir_.path());
        QVERIFY(root.mkpath(QStringLiteral("Program")));
        const QString css = programDir_.filePath(QStringLiteral("Program/css_2.css"));
        QFile::remove(css);
        QVERIFY(QFile::copy(QStringLiteral(QUILLMARK_SOURCE_DIR "/data/Program/css_2.css"), css));
        programfolder::OverrideForTesting(programDir_.path());
        OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
    }

    void init() {
        errors_.clear();
        host_ = new QWidget;
        host_->resize(700, 500);
        auto* layout = new QVBoxLayout(host_);
        pane_ = new PreviewPane(host_);
        layout->addWidget(pane_);
        editor_ = new MemoEdit(host_);
        editor_->hide();
        pane_->setEditor(editor_);
        pane_->setRefreshing(true);
        host_->show();
        QVERIFY(QTest::qWaitForWindowExposed(host_));
    }

    void cleanup() {
        delete host_;
        host_ = nullptr;
        pane_ = nullptr;
    }

    void cleanupTestCase() {
        delete freshPage_;
        delete freshProfile_;
        OverrideErrorBoxForTesting({});
        programfolder::OverrideForTesting({});
    }

    // Each line of the text is one line of the page, whatever its tags do:
    // quotes and code boxes open on one line and close on another, lists,
    // empty lines, a line the viewer wraps, a break typed in the text.
    void eachLineOfTheTextIsFoundInThePage() {
        const QStringList lines = {
            QStringLiteral("L0 plain"),
            QStringLiteral("[quote]L1 quoted"),
            QStringLiteral("L2 [b]inside[/b] the quote"),
            QStringLiteral("[/quote]L3 after"),
            QString(),
            QStringLiteral("[list]L5"),
            QStringLiteral("[*]L6 item"),
            QStringLiteral("[/list]L7"),
            QStringLiteral("[code]L8 code"),
            QStringLiteral("L9 [/code]"),
            QStringLiteral("L10 ") + QStringLiteral("long words ").repeated(60),
            QStringLiteral("L11 typed<br>break"),
            QStringLiteral("L12 :) [url=http://example.org]link[/url]"),
        };
        QVERIFY(Show(lines.join(QLatin1Char('\n'))));
        QCOMPARE(OnLines(Page(), QStringLiteral("window[Symbol.for('quillmark.lines')].count()"))
                     .toInt(),
                 lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QString shown =
                OnLines(Page(),
                        QStringLiteral("window[Symbol.for('quillmark.lines')].text(%1)").arg(i))
                    .toString();
            if (lines[i].isEmpty()) {
                QVERIFY2(shown.trimmed().isEmpty(), qPrintable(shown));
                continue;
            }
            QVERIFY2(shown.contains(QStringLiteral("L%1 ").arg(i)) ||
                         shown.endsWith(QStringLiteral("L%1").arg(i)),
                     qPrintable(QStringLiteral("line %1: %2").arg(i).arg(shown)));
            QVERIFY2(!shown.contains(QStringLiteral("L%1 ").arg(i + 1)), qPrintable(shown));
        }
    }

    void theCaretsLineIsShownAtTheCaretsHeight() {
        QString text;
        for (int i = 0; i < 600; ++i)
            text += QStringLiteral("line %1 [b]of[/b] the text\n").arg(i);
        QVERIFY(Show(text));
        QTRY_VERIFY(Evaluate(Page(), QStringLiteral("document.readyState")).toString() ==
                    QStringLiteral("complete"));
        for (const auto& [line, fraction] : {std::pair{400, 0.0}, {250, 0.5}, {30, 0.25}}) {
            pane_->caretLineChanged(line, fraction);
            // The line's top stands where the caret stands in the editor.
            const QString where =
                PreviewWebFile(QStringLiteral("page-lines.js")) +
                QStringLiteral(
                    "(function(){var r=document.createRange();"
                    "var w=document.createTreeWalker(document.body,4);"
                    "while(w.nextNode()){var i=w.currentNode.data.indexOf('line %1 ');"
                    "if(i>=0){r.setStart(w.currentNode,i);r.setEnd(w.currentNode,i+1);"
                    "return [r.getBoundingClientRect().top,window.innerHeight,"
                    "window.scrollX];}}return null;})()")
                    .arg(line);
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    const QVariantList at = Evaluate(Page(), where).toList();
                    return at.size() == 3 &&
                           qAbs(at[0].toDouble() - fraction * at[1].toDouble()) < 30 &&
                           at[2].toDouble() == 0;
                }(),
                kTimeoutMs);
        }
        // Turned off, the caret's line no longer moves the page.
        pane_->setFollowCaret(false);
        const QVariant before = Evaluate(Page(), QStringLiteral("window.scrollY"));
        pane_->caretLineChanged(5, 0.0);
        // The pane's scripts run in the order asked: one moving the page
        // would have run before this question is answered.
        QCOMPARE(Evaluate(Page(), QStringLiteral("window.scrollY")), before);
    }

    // A page wider than the view (a long word, a wide code line) scrolled
    // sideways once kept that sideways place through every refresh after,
    // its left part cut off. The height is kept, the side is not.
    void aRefreshNeverKeepsASidewaysScroll() {
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        text += QStringLiteral("x").repeated(5000) + QLatin1Char('\n');
        QVERIFY(Show(text));
        Evaluate(Page(), QStringLiteral("window.scrollTo(900, 2000)"));
        QTRY_VERIFY(Evaluate(Page(), QStringLiteral("window.scrollX")).toDouble() > 800);
        QSignalSpy loaded(pane_, &PreviewPane::documentLoaded);
        pane_->setRefreshing(false);
        editor_->setPlainText(QStringLiteral("[b]new first line\n") + text);  // a whole load
        pane_->setRefreshing(true);
        pane_->refreshNow();
        QVERIFY(loaded.wait(kTimeoutMs) || !loaded.isEmpty());
        QTRY_VERIFY(Evaluate(Page(), QStringLiteral("window.scrollY")).toDouble() > 1800);
        QCOMPARE(Evaluate(Page(), QStringLiteral("window.scrollX")).toDouble(), 0.0);
    }

    // Over random edits (typing, deleting lines, pasting, undo across many
    // lines, list items turned plain and back) the page refreshed by lines
    // shows what a whole load of the same text shows, and the page file is
    // the preview command's.
    void refreshByLinesEqualsAWholeLoad() {
        // Mostly lines of prose, as a post is, and now and then one that
        // opens or closes a block, a list or a tag over several lines.
        const QStringList prose = {QStringLiteral("plain words"),
                                   QStringLiteral("[b]bold[/b] and [i]it[/i]"),
                                   QStringLiteral(":) smile :D"),
                                   QStringLiteral("[url=http://example.org]x[/url]"),
                                   QString(),
                                   QStringLiteral("Привет, мир"),
                                   QStringLiteral("[color=red]red[/color] 1 < 2")};
        const QStringList blocks = {QStringLiteral("[quote]"), QStringLiteral("[/quote]"),
                                    QStringLiteral("[*]item"), QStringLiteral("[list]"),
                                    QStringLiteral("[/list]"), QStringLiteral("<b>raw html"),
                                    QStringLiteral("[code]"),  QStringLiteral("[/code]")};
        // The first texts have many of those, the later ones start without
        // (a tag left open holds every line after it), so that their lines
        // lie in the page's blocks.
        int blockRate = 5;
        const auto piece = [&](QRandomGenerator& random) {
            const QStringList& from =
                blockRate > 0 && random.bounded(blockRate) == 0 ? blocks : prose;
            return from[random.bounded(from.size())];
        };
        int byLines = 0;
        int edits = 0;
        // Long enough for the page to lay its lines out in several blocks;
        // half the edits fall about the border between two of them.
        const int length = 3 * PreviewPane::kLinesPerBlock;
        const auto place = [&](QRandomGenerator& random, qsizetype size) {
            if (size == 0)
                return 0;
            const int border = PreviewPane::kLinesPerBlock * (1 + random.bounded(2));
            const int at =
                random.bounded(2) == 0 ? border - 3 + random.bounded(5) : random.bounded(int(size));
            return std::clamp(at, 0, int(size) - 1);
        };
        for (quint32 seed = 1; seed <= 6; ++seed) {
            QRandomGenerator random(seed);
            blockRate = seed <= 2 ? 5 : 0;
            QStringList lines;
            for (int i = 0; i < length; ++i)
                lines << piece(random);
            QVERIFY(Show(lines.join(QLatin1Char('\n'))));
            if (seed > 2)
                QVERIFY(OnLines(Page(),
                                QStringLiteral("window[Symbol.for('quillmark.lines')].blocks()"))
                            .toInt() > 1);
            QStringList undo = lines;
            for (int edit = 0; edit < 12; ++edit) {
                const int at = place(random, lines.size());
                switch (random.bounded(6)) {
                    case 0:
                    case 1:  // typing
                        if (lines.isEmpty())
                            lines << QStringLiteral("x");
                        else
                            lines[at] += QChar(u'a' + random.bounded(26));
                        break;
                    case 2:  // deleting lines
                        lines.remove(at,
                                     std::min<qsizetype>(lines.size() - at, 1 + random.bounded(6)));
                        break;
                    case 3:  // pasting lines
                        blockRate = 5;
                        for (int k = 0; k < 1 + random.bounded(4); ++k)
                            lines.insert(at, piece(random));
                        break;
                    case 4:  // undo across many lines
                        std::swap(lines, undo);
                        break;
                    default:  // a list item becomes plain, or plain an item
                        if (!lines.isEmpty())
                            lines[at] = lines[at].startsWith(QStringLiteral("[*]"))
                                            ? lines[at].mid(3)
                                            : QStringLiteral("[*]") + lines[at];
                        break;
                }
                const QString text = lines.join(QLatin1Char('\n'));
                QSignalSpy lineRefreshes(pane_, &PreviewPane::linesRefreshed);
                QVERIFY(Refreshed(text));
                byLines += int(lineRefreshes.size());
                ++edits;
                QCOMPARE(ShownCell(Page()), FreshCell(text));
            }
            pane_->writePendingPage();
            const QString fresh = programDir_.filePath(QStringLiteral("Program/Fresh.html"));
            QVERIFY(!PageFile(fresh).write(lines.join(QLatin1Char('\n'))));
            QCOMPARE(readBytes(PreviewPageFile()), readBytes(fresh));
        }
        QVERIFY2(byLines > 0, qPrintable(QStringLiteral("%1 of %2").arg(byLines).arg(edits)));
        QVERIFY(errors_.isEmpty());
    }

    // Over random edits inside, at the edges of and across quotes (nested
    // too), lists, code boxes and tags left open over lines, and edits that
    // open or close one, the page refreshed by element shows what a whole
    // load of the same text shows; a key typed mostly needs no whole load.
    void refreshByElementEqualsAWholeLoad() {
        const QStringList prose = {QStringLiteral("plain words"), QStringLiteral("[b]bold[/b] :)"),
                                   QStringLiteral("Привет, мир"), QString(),
                                   QStringLiteral("[url=http://example.org]x[/url] 1 < 2")};
        const QString listEnd = QChar(0xA0) + QStringLiteral("[/list]");
        const auto proseLine = [&](QRandomGenerator& random) {
            return prose[random.bounded(prose.size())];
        };
        // One element, its lines in order.
        std::function<QStringList(QRandomGenerator&, int)> element;
        element = [&](QRandomGenerator& random, int depth) {
            QStringList lines;
            const int inside = 1 + random.bounded(6);
            switch (random.bounded(5)) {
                case 0:  // a quote, now and then with a quote in it
                    lines << QStringLiteral("[quote]");
                    for (int i = 0; i < inside; ++i)
                        lines << proseLine(random);
                    if (depth == 0 && random.bounded(2) == 0)
                        lines << element(random, 1);
                    lines << QStringLiteral("[/quote]");
                    break;
                case 1:
                    lines << QStringLiteral("[list]");
                    for (int i = 0; i < inside; ++i)
                        lines << QStringLiteral("[*]item ") + proseLine(random);
                    lines << listEnd;
                    break;
                case 2:
                    lines << QStringLiteral("[list=1]");
                    for (int i = 0; i < inside; ++i)
                        lines << QStringLiteral("[*]") + proseLine(random);
                    lines << QStringLiteral("[/list]");
                    break;
                case 3:
                    lines << QStringLiteral("[code]");
                    for (int i = 0; i < inside; ++i)
                        lines << QStringLiteral("int x%1 = 1 < 2;").arg(i);
                    lines << QStringLiteral("[/code]");
                    break;
                default:  // a tag left open over lines
                    lines << QStringLiteral("[b]bold from here");
                    for (int i = 0; i < inside; ++i)
                        lines << proseLine(random);
                    lines << QStringLiteral("to here[/b]");
                    break;
            }
            return lines;
        };
        const QStringList openers = {QStringLiteral("[quote]"), QStringLiteral("[list]"),
                                     QStringLiteral("[code]"), QStringLiteral("[b]open")};
        const QStringList closers = {QStringLiteral("[/quote]"), listEnd, QStringLiteral("[/code]"),
                                     QStringLiteral("shut[/b]")};
        const auto isTagLine = [](const QString& line) {
            return line.startsWith(QLatin1Char('[')) || line.endsWith(QLatin1Char(']'));
        };
        int byElement = 0;
        int edits = 0;
        int typedByElement = 0;
        int typed = 0;
        for (quint32 seed = 1; seed <= 8; ++seed) {
            QRandomGenerator random(seed);
            QStringList lines;
            while (lines.size() < 3 * PreviewPane::kLinesPerBlock) {
                if (random.bounded(3) == 0)
                    lines << element(random, 0);
                else
                    lines << proseLine(random);
            }
            QVERIFY(Show(lines.join(QLatin1Char('\n'))));
            QStringList undo = lines;
            for (int edit = 0; edit < 12; ++edit) {
                QList<int> tagLines;
                for (int i = 0; i < lines.size(); ++i)
                    if (isTagLine(lines[i]))
                        tagLines << i;
                const int any = lines.isEmpty() ? 0 : random.bounded(int(lines.size()));
                const int edge =
                    tagLines.isEmpty() ? any : tagLines[random.bounded(tagLines.size())];
                // Mostly typing, as a writer does, in any line or on one
                // that opens, closes or is an item.
                const int kind = std::max(0, int(random.bounded(13)) - 4);
                switch (kind) {
                    case 0:
                        if (lines.isEmpty())
                            lines << QStringLiteral("x");
                        else
                            lines[random.bounded(2) == 0 ? any : edge] +=
                                QChar(u'a' + random.bounded(26));
                        break;
                    case 1:  // a line typed after an item, or after an element
                        lines.insert(edge + 1, lines.value(edge).startsWith(u"[*]"_qs)
                                                   ? u"[*]new item"_qs
                                                   : u"new line"_qs);
                        break;
                    case 2:  // an edge deleted: an element opened to the end, or merged
                        if (!lines.isEmpty())
                            lines.remove(edge);
                        break;
                    case 3:  // an element opened
                        lines.insert(any, openers[random.bounded(openers.size())]);
                        break;
                    case 4:  // an element closed
                        lines.insert(any, closers[random.bounded(closers.size())]);
                        break;
                    case 5: {  // a whole element pasted
                        const QStringList pasted = element(random, 0);
                        for (qsizetype k = 0; k < pasted.size(); ++k)
                            lines.insert(any + k, pasted[k]);
                        break;
                    }
                    case 6:  // lines deleted across an edge
                        lines.remove(std::max(0, edge - 1),
                                     std::min<qsizetype>(lines.size() - std::max(0, edge - 1),
                                                         2 + random.bounded(4)));
                        break;
                    case 7:  // an item made plain, or plain an item
                        if (!lines.isEmpty())
                            lines[edge] = lines[edge].startsWith(QStringLiteral("[*]"))
                                              ? lines[edge].mid(3)
                                              : QStringLiteral("[*]") + lines[edge];
                        break;
                    default:  // undo across many lines
                        std::swap(lines, undo);
                        break;
                }
                const QString text = lines.join(QLatin1Char('\n'));
                QSignalSpy byLines(pane_, &PreviewPane::linesRefreshed);
                QVERIFY(Refreshed(text));
                byElement += int(byLines.size());
                ++edits;
                if (kind == 0) {
                    typedByElement += int(byLines.size());
                    ++typed;
                }
                QCOMPARE(ShownCell(Page()), FreshCell(text));
            }
            pane_->writePendingPage();
            const QString fresh = programDir_.filePath(QStringLiteral("Program/Fresh.html"));
            QVERIFY(!PageFile(fresh).write(lines.join(QLatin1Char('\n'))));
            QCOMPARE(readBytes(PreviewPageFile()), readBytes(fresh));
        }
        qInfo("%d of %d edits, %d of %d typed, refreshed by lines or element", byElement, edits,
              typedByElement, typed);
        // A key typed finds its element even after the edits that broke
        // one open or apart; those need a whole load now and then.
        QVERIFY2(4 * typedByElement > 3 * typed,
                 qPrintable(QStringLiteral("%1 of %2").arg(typedByElement).arg(typed)));
        QVERIFY(errors_.isEmpty());
    }

    // Typing in a line that opens or closes a long quote, in a list's item,
    // in a code box, or opening a quote at the end replaces that element
    // only: no whole load, and the page shows what a whole load shows.
    void typingAtAnElementsEdgeRefreshesOnlyTheElement() {
        QStringList lines;
        for (int i = 0; i < 150; ++i)
            lines << QStringLiteral("prose line %1").arg(i);
        lines << QStringLiteral("[quote]");
        for (int i = 0; i < 100; ++i)
            lines << QStringLiteral("quoted %1 [b]words[/b]").arg(i);
        lines << QStringLiteral("[/quote]") << QStringLiteral("[list]");
        for (int i = 0; i < 20; ++i)
            lines << QStringLiteral("[*]item %1").arg(i);
        lines << QChar(0xA0) + QStringLiteral("[/list]") << QStringLiteral("[code]")
              << QStringLiteral("int x = 1 < 2;") << QStringLiteral("[/code]");
        for (int i = 0; i < 150; ++i)
            lines << QStringLiteral("more prose %1").arg(i);
        const QString original = lines.join(QLatin1Char('\n'));
        const int quoteEnd = int(lines.indexOf(QStringLiteral("[/quote]")));
        struct Edit {
            const char* what;
            std::function<void(QStringList&)> apply;
        };
        const QList<Edit> table = {
            {"the quote's closing line", [&](QStringList& l) { l[quoteEnd] += u" typed"_qs; }},
            {"the quote's opening line", [&](QStringList& l) { l[150] += u" typed"_qs; }},
            {"an item of the list", [&](QStringList& l) { l[quoteEnd + 5] += u" typed"_qs; }},
            {"an item added", [&](QStringList& l) { l.insert(quoteEnd + 5, u"[*]new"_qs); }},
            {"the code box", [&](QStringList& l) { l[quoteEnd + 24] += u" typed"_qs; }},
            {"a quote opened near the end",
             [&](QStringList& l) { l[l.size() - 3] += u"[quote]"_qs; }},
        };
        for (const Edit& edit : table) {
            QVERIFY(Show(original));
            QStringList edited = lines;
            edit.apply(edited);
            const QString text = edited.join(QLatin1Char('\n'));
            QSignalSpy loaded(pane_, &PreviewPane::documentLoaded);
            QSignalSpy byLines(pane_, &PreviewPane::linesRefreshed);
            QVERIFY2(Refreshed(text), edit.what);
            QVERIFY2(byLines.size() == 1 && loaded.isEmpty(), edit.what);
            QVERIFY2(ShownCell(Page()) == FreshCell(text), edit.what);
        }
    }

    // A refresh of the whole page (F5, or most of the text changed) keeps
    // the old page painted at the reader's place until the new one is
    // there: the view never scrolls to the top meanwhile, and shows what a
    // load of the text shows.
    void aWholeRefreshNeverShowsTheTop() {
        QStringList lines;
        for (int i = 0; i < 800; ++i)
            lines << QStringLiteral("line %1 [b]of[/b] the text :)").arg(i);
        lines[300] = QStringLiteral("[quote]");
        lines[320] = QStringLiteral("[/quote]");
        QVERIFY(Show(lines.join(QLatin1Char('\n'))));
        Evaluate(Page(), QStringLiteral("window.scrollTo(0, 5000)"));
        QTRY_COMPARE(Evaluate(Page(), QStringLiteral("window.scrollY")).toDouble(), 5000.0);
        QTRY_COMPARE(Page()->scrollPosition().y(), 5000.0);
        // Every place the view reports, however briefly, while the page is
        // refreshed: as it changes, and at every turn of the event loop.
        QList<double> places;
        connect(Page(), &QWebEnginePage::scrollPositionChanged, this,
                [&places](const QPointF& at) { places << at.y(); });
        QTimer look;
        look.setInterval(0);
        connect(&look, &QTimer::timeout, this,
                [&places, this] { places << Page()->scrollPosition().y(); });
        look.start();
        for (const bool f5 : {false, true}) {
            QStringList changed = lines;
            for (QString& line : changed)
                line.replace(QStringLiteral("line"),
                             f5 ? QStringLiteral("F5") : QStringLiteral("L"));
            const QString text = changed.join(QLatin1Char('\n'));
            QSignalSpy loaded(pane_, &PreviewPane::documentLoaded);
            if (f5) {
                pane_->setRefreshing(false);
                editor_->setPlainText(text);
                pane_->setRefreshing(true);
                pane_->refreshNow();
                QVERIFY(loaded.wait(kTimeoutMs) || !loaded.isEmpty());
            } else {
                QVERIFY(Refreshed(text));  // most lines changed: the page whole
                QCOMPARE(loaded.size(), 1);
            }
            QVERIFY(!places.isEmpty());
            QCOMPARE(*std::min_element(places.begin(), places.end()), 5000.0);
            QCOMPARE(Evaluate(Page(), QStringLiteral("window.scrollY")).toDouble(), 5000.0);
            QCOMPARE(ShownCell(Page()), FreshCell(text));
        }
        look.stop();
    }

    // The blocks change nothing of the look: short lines, a line that wraps,
    // lines centred, right-aligned or quoted, pictures; also once a line
    // typed longer than all others has widened the message.
    void blocksLookAsTheLinesDid() {
        const QStringList kinds = {
            QStringLiteral("short line :)"),
            QStringLiteral("[b]bold[/b] [color=red]red[/color] [url=http://example.org]x[/url]"),
            QStringLiteral("[center]centred[/center]"),
            QStringLiteral("[right]to the right[/right]"),
            QStringLiteral("[quote]quoted on one line[/quote]"),
            QStringLiteral("[img]pic.png[/img] after a picture"),
            QString(),
            QStringLiteral("a long line that wraps ").repeated(12),
        };
        // The message as wide as its widest line, which only the first block
        // holds, or as wide as the pane, where that line wraps.
        for (const QString& widest :
             {QStringLiteral("the widest line of all, yet not so wide that it wraps"),
              kinds.last()}) {
            QStringList lines = {widest};
            for (int i = 1; i < 3 * PreviewPane::kLinesPerBlock; ++i)
                lines << kinds[i % (kinds.size() - 1)];
            QVERIFY(Show(lines.join(QLatin1Char('\n'))));
            QCOMPARE(LookWithoutBlocks(Page()), QStringLiteral("same"));
        }

        // Only short lines, one of them typed longer and longer.
        QStringList shortLines;
        for (int i = 0; i < 3 * PreviewPane::kLinesPerBlock; ++i)
            shortLines << kinds[i % 2];
        QVERIFY(Show(shortLines.join(QLatin1Char('\n'))));
        for (int typed = 0; typed < 3; ++typed) {
            shortLines[100] += QStringLiteral(" and more words");
            QVERIFY(Refreshed(shortLines.join(QLatin1Char('\n'))));
        }
        QCOMPARE(LookWithoutBlocks(Page()), QStringLiteral("same"));
    }

    // Lines pasted by the hundred into one of the page's blocks are cut into
    // blocks of the usual size again, a block whose lines are all deleted
    // goes, and the page still shows what a whole load shows.
    void aLongPasteIsCutIntoBlocks() {
        QStringList lines;
        for (int i = 0; i < 10 * PreviewPane::kLinesPerBlock; ++i)
            lines << QStringLiteral("line %1 [b]bold[/b]").arg(i);
        QVERIFY(Show(lines.join(QLatin1Char('\n'))));
        const auto blocks = [this] {
            return OnLines(Page(), QStringLiteral("window[Symbol.for('quillmark.lines')].blocks()"))
                .toInt();
        };
        QCOMPARE(blocks(), 10);
        for (int i = 0; i < 4 * PreviewPane::kLinesPerBlock; ++i)
            lines.insert(PreviewPane::kLinesPerBlock + 5, QStringLiteral("pasted %1").arg(i));
        QSignalSpy byLines(pane_, &PreviewPane::linesRefreshed);
        QVERIFY(Refreshed(lines.join(QLatin1Char('\n'))));
        QCOMPARE(byLines.size(), 1);
        QCOMPARE(blocks(), 14);
        QCOMPARE(ShownCell(Page()), FreshCell(lines.join(QLatin1Char('\n'))));

        // Every line of one block deleted: the block goes with them.
        lines.remove(PreviewPane::kLinesPerBlock, PreviewPane::kLinesPerBlock);
        QVERIFY(Refreshed(lines.join(QLatin1Char('\n'))));
        QCOMPARE(byLines.size(), 2);
        QCOMPARE(blocks(), 13);
        QCOMPARE(ShownCell(Page()), FreshCell(lines.join(QLatin1Char('\n'))));
    }

    // Typing in prose, also inside a quote or after an unclosed tag, changes
    // only its line on screen: no load, and the page file follows later.
    void typingInProseRefreshesOnlyItsLine() {
        const QStringList lines = {QStringLiteral("first"),
                                   QStringLiteral("[quote]"),
                                   QStringLiteral("quoted prose"),
                                   QStringLiteral("[/quote]"),
                                   QStringLiteral("<b>bold from here"),
                                   QStringLiteral("last")};
        QVERIFY(Show(lines.join(QLatin1Char('\n'))));
        for (const int line : {0, 2, 5}) {
            QStringList typed = lines;
            typed[line] += QStringLiteral(" typed");
            const QString text = typed.join(QLatin1Char('\n'));
            QSignalSpy loaded(pane_, &PreviewPane::documentLoaded);
            QSignalSpy byLines(pane_, &PreviewPane::linesRefreshed);
            QVERIFY(Refreshed(text));
            QCOMPARE(byLines.size(), 1);
            QCOMPARE(loaded.size(), 0);
            QVERIFY(pane_->pageFileBehind());
            QCOMPARE(ShownCell(Page()), FreshCell(text));
            Show(lines.join(QLatin1Char('\n')));
        }
    }

    // After a refresh by lines the page file follows once the typing
    // pauses, while the pane stays open: the external browser and the
    // next start read it.
    void pageFileFollowsARefreshByLines() {
        QVERIFY(Show(QStringLiteral("first\n[b]second[/b]")));
        const QString text = QStringLiteral("first typed\n[b]second[/b]");
        QSignalSpy byLines(pane_, &PreviewPane::linesRefreshed);
        QVERIFY(Refreshed(text));
        QCOMPARE(byLines.size(), 1);
        const QString fresh = programDir_.filePath(QStringLiteral("Program/Fresh.html"));
        QVERIFY(!PageFile(fresh).write(text));
        const QByteArray wanted = readBytes(fresh);
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(pane_->pageFile().path()), wanted, kTimeoutMs);
        QVERIFY(!pane_->pageFileBehind());
    }

    // No element of a message stands in for what the refresh uses on the
    // page (a named element is a property of the window; a named picture
    // or form one of the document): typing there still refreshes by lines.
    void aMessageCannotShadowTheRefresh() {
        const QString first = QStringLiteral(
            "<a id=quillmarkLines></a><img name=querySelector><img name=createRange>"
            "<img name=createElement><form name=body></form>");
        QVERIFY(Show(first + QStringLiteral("\nline")));
        for (const char* typed : {"line a", "line ab", "line abc"}) {
            QSignalSpy loaded(pane_, &PreviewPane::documentLoaded);
            QSignalSpy byLines(pane_, &PreviewPane::linesRefreshed);
            const QString text = first + QLatin1Char('\n') + QLatin1String(typed);
            QVERIFY(Refreshed(text));
            QCOMPARE(loaded.size(), 0);
            QCOMPARE(byLines.size(), 1);
            QCOMPARE(ShownCell(Page()), FreshCell(text));
        }
    }
};

int main(int argc, char** argv) {
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    PreviewPaneTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "previewpane_test.moc"
