// The preview pane in its web engine: the page's lines found by its
// structure, the caret's line followed and marked, a click, Enter and "Найти
// в тексте" taking the caret back to the text, never a sideways scroll kept,
// and a refresh by changed lines that shows what a whole load of the text
// shows.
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

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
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

// The word of each generated line that the tests click: its own, and
// found nowhere else in the text ("m12z" is no part of "m112z").
QString Marker(int line) {
    return QStringLiteral("m%1z").arg(line);
}

// A random text of the kinds a post holds: plain lines, bold and coloured
// words, smileys, links, long lines that wrap, quotes, lists, code and
// tables over several lines, empty lines, and elements named after what the
// way back uses in the page. A line that shows words begins with its marker
// (after its tags or a smiley); the lines that open or close a quote, a
// list or a table show none.
QStringList GeneratedText(quint32 seed, int length) {
    QRandomGenerator random(seed);
    QStringList lines;
    const auto add = [&](const QString& pattern) { lines << pattern.arg(Marker(lines.size())); };
    while (lines.size() < length) {
        switch (random.bounded(11)) {
            case 0:
                add(QStringLiteral("%1 plain words of a line"));
                break;
            case 1:
                add(QStringLiteral("[b]%1[/b] bold then [i]italic[/i]"));
                break;
            case 2:
                add(QStringLiteral(":) %1 smiles :D and ;) winks"));
                break;
            case 3:
                add(QStringLiteral("%1 ") +
                    QStringLiteral("long words that wrap round ").repeated(30) +
                    QStringLiteral("e") + Marker(lines.size()));
                break;
            case 4: {
                add(QStringLiteral("[quote]%1 quoted"));
                for (int k = random.bounded(3); k > 0; --k)
                    add(QStringLiteral("%1 inside the [i]quote[/i]"));
                if (random.bounded(2) == 0)
                    lines << QStringLiteral("[/quote]");
                else
                    add(QStringLiteral("[/quote]%1 after the quote"));
                break;
            }
            case 5: {
                const bool bullets = random.bounded(2) == 0;
                lines << (bullets ? QStringLiteral("[list]") : QStringLiteral("[list=1]"));
                for (int k = 1 + random.bounded(3); k > 0; --k)
                    add(QStringLiteral("[*]%1 item"));
                lines << (bullets ? QStringLiteral("\u00A0[/list]") : QStringLiteral("[/list]"));
                break;
            }
            case 6: {
                add(QStringLiteral("[code]%1 code"));
                for (int k = random.bounded(3); k > 0; --k)
                    add(QStringLiteral("%1 in code :)"));
                add(QStringLiteral("%1 end of code[/code]"));
                break;
            }
            case 7:
                lines << QString();
                break;
            case 8:
                add(
                    QStringLiteral("[color=blue]%1[/color] [url=http://example.org]a link[/url] "
                                   "[size=5]big[/size]"));
                break;
            case 9: {
                // A table typed as HTML: the parser moves the breaks of the
                // lines that hold only its structure out before it.
                lines << QStringLiteral("<table border=1>");
                for (int k = 1 + random.bounded(2); k > 0; --k)
                    add(QStringLiteral("<tr><td>%1 cell</td><td>next cell</td></tr>"));
                add(QStringLiteral("<tr><td>%1 a cell of two lines"));
                add(QStringLiteral("%1 its second line</td></tr>"));
                lines << QStringLiteral("</table>");
                break;
            }
            default:
                add(
                    QStringLiteral("<img name=caretRangeFromPoint><img name=activeElement>"
                                   "<form name=documentElement></form>%1 named things"));
                break;
        }
    }
    return lines;
}

// Where the first character of text is in the view, scrolled first to the
// middle of it unless scroll is false: [x, y] of a point on its left half,
// then its top and bottom; null when the page does not show it.
QString WordPoint(const QString& text, bool scroll = true) {
    return QStringLiteral(
               "(function () {"
               "  var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
               "  while (w.nextNode()) {"
               "    var t = w.currentNode, i = t.data.indexOf('%1');"
               "    if (i < 0) continue;"
               "    var r = document.createRange();"
               "    r.setStart(t, i); r.setEnd(t, i + 1);"
               "    var b = r.getBoundingClientRect();"
               "    if (%2)"
               "      window.scrollTo(0, Math.max(0, b.top + window.scrollY - window.innerHeight / "
               "2));"
               "    b = r.getBoundingClientRect();"
               "    return [b.left + 1, b.top + b.height / 2, b.top, b.bottom];"
               "  }"
               "  return null;"
               "})()")
        .arg(text, scroll ? QStringLiteral("true") : QStringLiteral("false"));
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

    // Where the view takes the pointer and the keys.
    QWidget* Surface() const {
        QWidget* proxy = pane_->view()->focusProxy();
        return proxy != nullptr ? proxy : pane_->view();
    }

    // Clicks at the point of the view; true once the caret was put in the
    // text from there.
    bool ClickAndPlace(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QSignalSpy placed(pane_, &PreviewPane::caretPlacedFromPreview);
        QTest::mouseClick(Surface(), Qt::LeftButton, modifiers, at.toPoint());
        return placed.wait(kTimeoutMs) || !placed.isEmpty();
    }

    // Selects in the page with script (at(text) finds [node, offset] of
    // text) and gives "Найти в тексте" from the pane's context menu; true
    // once the editor has the caret from it.
    bool SelectAndFind(const QString& script) {
        Evaluate(Page(), QStringLiteral("(function () {"
                                        "  var w = document.createTreeWalker(document.body, 4);"
                                        "  var all = [];"
                                        "  while (w.nextNode()) all.push(w.currentNode);"
                                        "  function at(s) {"
                                        "    for (var i = 0; i < all.length; ++i) {"
                                        "      var k = all[i].data.indexOf(s);"
                                        "      if (k >= 0) return [all[i], k];"
                                        "    }"
                                        "  }"
                                        "  %1"
                                        "})()")
                             .arg(script));
        if (!QTest::qWaitFor([this] { return pane_->view()->hasSelection(); }, kTimeoutMs))
            return false;
        return FindAt(QPoint(5, 5));
    }

    // "Найти в тексте" from the context menu opened at `at` of the view.
    bool FindAt(QPoint at) {
        emit pane_->view()->customContextMenuRequested(at);
        auto* menu = pane_->view()->findChild<QMenu*>(QStringLiteral("PreviewMenu"));
        if (menu == nullptr)
            return false;
        QAction* find = menu->findChild<QAction*>(QStringLiteral("FindInText"));
        if (find == nullptr || !find->isEnabled())
            return false;
        QSignalSpy placed(pane_, &PreviewPane::caretPlacedFromPreview);
        find->trigger();
        delete menu;
        return placed.wait(kTimeoutMs) || !placed.isEmpty();
    }

    // The editor's caret as line and column.
    std::pair<int, int> Caret() const {
        return {editor_->textCursor().blockNumber(), editor_->textCursor().positionInBlock()};
    }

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

    // In the real engine, over random texts, a click on every line's first
    // word (and on the last word of a line that wraps) puts the caret in
    // that line of the text, before that word.
    void aClickPutsTheCaretWhereTheClickedWordWasMade() {
        for (quint32 seed = 1; seed <= 3; ++seed) {
            const QStringList lines = GeneratedText(seed, 90);
            QVERIFY(Show(lines.join(QLatin1Char('\n'))));
            QTRY_VERIFY(Evaluate(Page(), QStringLiteral("document.readyState")).toString() ==
                        QStringLiteral("complete"));
            int clicked = 0;
            for (int i = 0; i < lines.size(); ++i) {
                for (const QString& word : {Marker(i), QStringLiteral("e") + Marker(i)}) {
                    if (!lines[i].contains(word))
                        continue;
                    const QVariantList at = Evaluate(Page(), WordPoint(word)).toList();
                    QVERIFY2(at.size() == 4, qPrintable(word));
                    // Away from the line first, so that the click has to bring it back.
                    editor_->moveCursor(i == 0 ? QTextCursor::End : QTextCursor::Start);
                    QVERIFY2(ClickAndPlace(QPointF(at[0].toDouble(), at[1].toDouble())),
                             qPrintable(word));
                    QCOMPARE(Caret(), std::pair(i, int(lines[i].indexOf(word))));
                    ++clicked;
                }
            }
            QVERIFY(clicked > lines.size() / 2);
        }
        QVERIFY(errors_.isEmpty());
    }

    // A plain click on a link does what a link does and leaves the caret;
    // Ctrl+click puts it at the link's text.
    void aLinkTakesCtrlClick() {
        const QStringList lines = {
            QStringLiteral("first line"),
            QStringLiteral("see [url=http://example.org]the link[/url] here")};
        QVERIFY(Show(lines.join(QLatin1Char('\n'))));
        const QVariantList link = Evaluate(Page(), WordPoint(QStringLiteral("the link"))).toList();
        const QVariantList here = Evaluate(Page(), WordPoint(QStringLiteral("here"))).toList();
        QVERIFY(link.size() == 4 && here.size() == 4);
        editor_->moveCursor(QTextCursor::Start);
        QSignalSpy placed(pane_, &PreviewPane::caretPlacedFromPreview);
        QTest::mouseClick(Surface(), Qt::LeftButton, {}, QPoint(link[0].toInt(), link[1].toInt()));
        // Asked after the link's click, so answered after it too.
        QVERIFY(ClickAndPlace(QPointF(here[0].toDouble(), here[1].toDouble())));
        QCOMPARE(placed.size(), 1);
        QCOMPARE(Caret(), std::pair(1, int(lines[1].indexOf(QStringLiteral("here")))));
        QVERIFY(
            ClickAndPlace(QPointF(link[0].toDouble(), link[1].toDouble()), Qt::ControlModifier));
        QCOMPARE(Caret(), std::pair(1, int(lines[1].indexOf(QStringLiteral("the link")))));
    }

    // A drag selects in the page and leaves the caret where it was.
    void aDragIsNoClick() {
        QVERIFY(Show(QStringLiteral("first line\nsecond line of words")));
        const QVariantList from = Evaluate(Page(), WordPoint(QStringLiteral("second"))).toList();
        const QVariantList to = Evaluate(Page(), WordPoint(QStringLiteral("words"))).toList();
        QVERIFY(from.size() == 4 && to.size() == 4);
        editor_->moveCursor(QTextCursor::Start);
        QSignalSpy placed(pane_, &PreviewPane::caretPlacedFromPreview);
        QTest::mousePress(Surface(), Qt::LeftButton, {}, QPoint(from[0].toInt(), from[1].toInt()));
        QTest::mouseMove(Surface(), QPoint(to[0].toInt(), to[1].toInt()));
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, QPoint(to[0].toInt(), to[1].toInt()));
        // A click afterwards is answered after anything the drag asked.
        QVERIFY(ClickAndPlace(QPointF(from[0].toDouble(), from[1].toDouble())));
        QCOMPARE(placed.size(), 1);
    }

    // Enter ("Перейти к тексту") puts the caret at the line at the top of
    // the view, before the first character it shows.
    void enterGoesToTheLineAtTheTop() {
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("[i]line %1[/i] [b]of[/b] the text\n").arg(Marker(i));
        QVERIFY(Show(text));
        const auto enter = [this] {
            QSignalSpy placed(pane_, &PreviewPane::caretPlacedFromPreview);
            QTest::keyClick(Surface(), Qt::Key_Return);
            return placed.wait(kTimeoutMs) || !placed.isEmpty();
        };
        QVERIFY(enter());
        QCOMPARE(Caret(), std::pair(0, 3));
        for (const int line : {120, 7, 250}) {
            const QVariantList at = Evaluate(Page(), WordPoint(Marker(line))).toList();
            QVERIFY(at.size() == 4);
            // Its top just above the view's.
            Evaluate(Page(), QStringLiteral("window.scrollBy(0, %1)").arg(at[2].toDouble() + 2));
            QVERIFY(enter());
            QCOMPARE(Caret(), std::pair(line, 3));
        }
    }

    // The context menu opens from the keyboard too (the Menu key,
    // Shift+F10), and its "Перейти к тексту" goes where Enter does.
    void theMenuOpensFromTheKeyboard() {
        QVERIFY(Show(QStringLiteral("first line\nsecond line")));
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            editor_->moveCursor(QTextCursor::End);
            QTest::keyClick(Surface(), key, modifiers);
            auto* menu = pane_->view()->findChild<QMenu*>(QStringLiteral("PreviewMenu"));
            QVERIFY(menu != nullptr);
            QTRY_VERIFY(menu->isVisible());
            QAction* go = menu->findChild<QAction*>(QStringLiteral("GoToText"));
            QVERIFY(go != nullptr && go->isEnabled());
            QSignalSpy placed(pane_, &PreviewPane::caretPlacedFromPreview);
            go->trigger();
            delete menu;
            QVERIFY(placed.wait(kTimeoutMs) || !placed.isEmpty());
            QCOMPARE(Caret(), std::pair(0, 0));
        }
    }

    // "Найти в тексте" selects in the editor what is selected in the page:
    // the text itself where its line holds it, else what made the selection.
    void findInTextSelectsTheSelection() {
        const QStringList lines = {QStringLiteral("first bold line"),
                                   QStringLiteral("some [b]bold words[/b] here"),
                                   QStringLiteral("last")};
        QVERIFY(Show(lines.join(QLatin1Char('\n'))));
        // "bold" in the second line, not the first line's.
        QVERIFY(
            SelectAndFind(QStringLiteral("var a = at('bold words');"
                                         "getSelection().setBaseAndExtent(a[0], a[1], a[0], "
                                         "a[1] + 4);")));
        QCOMPARE(editor_->textCursor().selectedText(), QStringLiteral("bold"));
        QCOMPARE(editor_->textCursor().blockNumber(), 1);
        QCOMPARE(editor_->textCursor().selectionStart(),
                 lines[0].size() + 1 + lines[1].indexOf(QStringLiteral("bold")));
        // Across a closing tag: what made it.
        QVERIFY(
            SelectAndFind(QStringLiteral("var a = at('words'), b = at(' here');"
                                         "getSelection().setBaseAndExtent(a[0], a[1], b[0], "
                                         "b[1] + 5);")));
        QCOMPARE(editor_->textCursor().selectedText(), QStringLiteral("words[/b] here"));
        QCOMPARE(editor_->textCursor().blockNumber(), 1);

        // Nothing selected: the word the menu was opened on, in its own line.
        Evaluate(Page(), QStringLiteral("getSelection().removeAllRanges()"));
        QTRY_VERIFY(!pane_->view()->hasSelection());
        const QVariantList word = Evaluate(Page(), WordPoint(QStringLiteral("words"))).toList();
        QVERIFY(word.size() == 4);
        editor_->moveCursor(QTextCursor::Start);
        QVERIFY(FindAt(QPoint(word[0].toInt(), word[1].toInt())));
        QCOMPARE(editor_->textCursor().selectedText(), QStringLiteral("words"));
        QCOMPARE(editor_->textCursor().selectionStart(),
                 lines[0].size() + 1 + lines[1].indexOf(QStringLiteral("words")));
    }

    // The caret's line is marked with a band over what it made, for every
    // line of random texts; a line that shows nothing has the nearest one
    // marked that does. Following off, no band.
    void theCaretsLineIsMarked() {
        for (quint32 seed = 11; seed <= 12; ++seed) {
            const QStringList lines = GeneratedText(seed, 70);
            QVERIFY(Show(lines.join(QLatin1Char('\n'))));
            QTRY_VERIFY(Evaluate(Page(), QStringLiteral("document.readyState")).toString() ==
                        QStringLiteral("complete"));
            for (int i = 0; i < lines.size(); ++i) {
                QSignalSpy marked(pane_, &PreviewPane::caretLineMarked);
                pane_->caretLineChanged(i, 0.5);
                QVERIFY(marked.wait(kTimeoutMs) || !marked.isEmpty());
                const int line = marked.last().first().toInt();
                const QVariantList band =
                    OnLines(Page(),
                            QStringLiteral("window[Symbol.for('quillmark.lines')].markBox()"))
                        .toList();
                QVERIFY2(band.size() == 2, qPrintable(QString::number(i)));
                const double top = band[0].toDouble();
                const double bottom = band[1].toDouble();
                // Beside the words it marks: measured afresh, as the page lies now.
                const auto wordBox = [&](int n) {
                    return Evaluate(Page(), WordPoint(Marker(n), /*scroll=*/false)).toList();
                };
                // The nearest line from i in direction step (+1 or -1) that
                // shows its words; -1 when there is none.
                const auto shownNear = [&](int step) {
                    for (int n = i + step; n >= 0 && n < lines.size(); n += step)
                        if (lines[n].contains(Marker(n)))
                            return n;
                    return -1;
                };
                if (lines[i].contains(Marker(i))) {
                    QCOMPARE(line, i);
                    const QVariantList word = wordBox(i);
                    QVERIFY(word.size() == 4);
                    QVERIFY2(top <= word[2].toDouble() + 0.5 && bottom >= word[3].toDouble() - 0.5,
                             qPrintable(QStringLiteral("line %1: band %2..%3, word %4..%5")
                                            .arg(i)
                                            .arg(top)
                                            .arg(bottom)
                                            .arg(word[2].toDouble())
                                            .arg(word[3].toDouble())));
                    // and not over the next line's words, where they lie below.
                    if (const int after = shownNear(+1); after >= 0) {
                        const double next = wordBox(after)[2].toDouble();
                        if (next >= word[3].toDouble() - 0.5)
                            QVERIFY2(bottom <= next + 0.5,
                                     qPrintable(QStringLiteral("line %1: band to %2, line %3 at %4")
                                                    .arg(i)
                                                    .arg(bottom)
                                                    .arg(after)
                                                    .arg(next)));
                    }
                    continue;
                }
                // Nothing of its own shown: the band stays between the lines
                // with words on either side.
                QVERIFY2(line >= 0 && std::abs(line - i) <= 2, qPrintable(QString::number(line)));
                if (const int before = shownNear(-1); before >= 0)
                    QVERIFY(top >= wordBox(before)[2].toDouble() - 0.5);
                if (const int after = shownNear(+1); after >= 0)
                    QVERIFY(bottom <= wordBox(after)[3].toDouble() + 0.5);
            }
        }

        // Off with following the caret, and back on the caret's line.
        QSignalSpy marked(pane_, &PreviewPane::caretLineMarked);
        pane_->setFollowCaret(false);
        QVERIFY(marked.wait(kTimeoutMs) || !marked.isEmpty());
        QCOMPARE(marked.last().first().toInt(), -1);
        const QString box = QStringLiteral("window[Symbol.for('quillmark.lines')].markBox()");
        QVERIFY(OnLines(Page(), box).isNull());
        const QStringList lines = GeneratedText(12, 70);
        int shown = 1;
        while (!lines[shown].contains(Marker(shown)))
            ++shown;
        pane_->caretLineChanged(shown, 0.5);
        QVERIFY(OnLines(Page(), box).isNull());
        pane_->setFollowCaret(true);
        QVERIFY(marked.wait(kTimeoutMs));
        QCOMPARE(marked.last().first().toInt(), shown);
        QVERIFY(!OnLines(Page(), box).isNull());
    }

    // Nothing a message's HTML does moves the caret: the page is asked at
    // the user's click, never listened to. The click after it is the only
    // one that does, and goes where it was made.
    void noMessageMovesTheCaret() {
        const QStringList lines = {
            QStringLiteral("<script>window[Symbol.for('quillmark.lines')].place(1, 1)</script>"),
            QStringLiteral("<a href=\"#x\" id=x autofocus>a link</a><input autofocus>"),
            QStringLiteral("<img src=nowhere.png onerror=\"console.log('place 0 0')\">"),
            QStringLiteral("<form name=documentElement></form><img name=caretRangeFromPoint>"),
            QStringLiteral("the [b]last[/b] line")};
        editor_->moveCursor(QTextCursor::Start);
        QSignalSpy placed(pane_, &PreviewPane::caretPlacedFromPreview);
        QVERIFY(Show(lines.join(QLatin1Char('\n'))));
        const QVariantList last = Evaluate(Page(), WordPoint(QStringLiteral("last"))).toList();
        QVERIFY(last.size() == 4);
        QVERIFY(ClickAndPlace(QPointF(last[0].toDouble(), last[1].toDouble())));
        QCOMPARE(placed.size(), 1);
        QCOMPARE(Caret(), std::pair(4, int(lines[4].indexOf(QStringLiteral("last")))));
    }
};

int main(int argc, char** argv) {
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    PreviewPaneTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "previewpane_test.moc"
