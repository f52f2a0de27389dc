// Writing beside the preview, printed, never asserted:
//   - a keystroke to the preview showing the change (the page's own word
//     that the frame with the change is painted; the start of the frame
//     after it beside), median and worst of 20: the
//     preview window and the pane beside the text on a 5 KB post, the pane
//     on a 1 MB text typed in a plain line, inside a 200-line quote, on the
//     line closing it and in a list's item, beside the quiet spell;
//   - F5 on the 5 KB post and on the 1 MB text to the page painted at the
//     reader's place, median and worst of 5;
//   - the caret moved to a line 10,000 lines down a 1 MB text until the
//     preview shows that line;
//   - the longest stall of the event loop while typing into a 1 MB text with
//     the preview beside it;
//   - memory of the program and its web engine processes after the first
//     preview of a 1 MB text and after 1,000 refreshes by lines;
//   - a 10 MB text: its first whole load and a refresh by lines, with the web
//     engine's peak memory meanwhile.
// Runs the program's windows over a copy of the program folder; needs a
// display (xvfb-run -a). Arguments pick parts: window, side, caret, stall,
// memory, 10mb.
#include "BenchSupport.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramWindows.h"
#include "platform/ProgramFolder.h"
#include "preview/PreviewController.h"
#include "preview/PreviewPane.h"
#include "preview/PreviewWindow.h"
#include "preview/RefreshSchedule.h"
#include "preview/WebEngineEnvironment.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kKeystrokes = 20;

// When the page's change is painted, told by the page itself (Date.now()
// in the renderer): on the first animation frame after the page changes,
// a task queued behind that frame's rendering marks the change painted, and
// the next frame's start marks the frame delivered. Armed before the change
// so that no frame is missed; a whole load arms it once the new page is in.
const QString kFrameMarks = QStringLiteral(
    "window.benchPainted = 0; window.benchFramed = 0;"
    "window.benchMark = function () {"
    "  requestAnimationFrame(function () {"
    "    var channel = new MessageChannel();"
    "    channel.port1.onmessage = function () { window.benchPainted = Date.now(); };"
    "    channel.port2.postMessage(0);"
    "    requestAnimationFrame(function () { window.benchFramed = Date.now(); });"
    "  });"
    "};");
// The marks set on the page's first change.
const QString kWatchFrames =
    kFrameMarks + QStringLiteral(
                      "window.benchWatch = new MutationObserver(function () {"
                      "  window.benchWatch.disconnect(); window.benchMark(); });"
                      "window.benchWatch.observe(document,"
                      "  {subtree: true, childList: true, characterData: true});"
                      "0");

struct Shown {
    double painted = 0;  // ms from the action to the change painted
    double framed = 0;   // to the start of the frame after it
};

// Runs action, then waits until the page tells that the pane's next refresh
// (by lines or whole) is painted.
Shown TimeToShown(PreviewPane& pane, const std::function<void()>& action) {
    QWebEnginePage* page = pane.view()->page();
    QEventLoop loop;
    page->runJavaScript(kWatchFrames, QWebEngineScript::ApplicationWorld,
                        [&](const QVariant&) { loop.quit(); });
    loop.exec();  // armed before the change
    bool refreshed = false;
    Shown shown;
    const auto done = [&] { refreshed = true; };
    const auto byLines = QObject::connect(&pane, &PreviewPane::linesRefreshed, &loop, done);
    const auto whole = QObject::connect(&pane, &PreviewPane::documentLoaded, &loop, [&] {
        refreshed = true;
        // The new page is in: its next frame is the change.
        page->runJavaScript(kFrameMarks + QStringLiteral("window.benchMark(); 0"),
                            QWebEngineScript::ApplicationWorld);
    });
    QTimer poll;
    poll.setInterval(2);
    bool asking = false;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!refreshed || asking)
            return;
        asking = true;
        page->runJavaScript(QStringLiteral("[window.benchPainted, window.benchFramed]"),
                            QWebEngineScript::ApplicationWorld, [&](const QVariant& answer) {
                                asking = false;
                                const QVariantList marks = answer.toList();
                                if (marks.value(1).toDouble() > 0) {
                                    shown.painted = marks.value(0).toDouble() - double(start);
                                    shown.framed = marks.value(1).toDouble() - double(start);
                                    loop.quit();
                                }
                            });
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    poll.start();
    action();
    loop.exec();
    poll.stop();
    QObject::disconnect(byLines);
    QObject::disconnect(whole);
    if (shown.framed == 0)
        std::printf("  (no refresh or frame came)\n");
    // A late answer must not reach this frame's variables.
    while (asking)
        QCoreApplication::processEvents();
    return shown;
}

struct Program {
    ProgramWindows windows;
    MainWindow* main = windows.main.get();
    PreviewWindow* preview = windows.previews->window();
    PreviewPane* pane = windows.previews->sidePane();
    MemoEdit* memo = main->findChild<MemoEdit*>(QStringLiteral("Memo"));
    QPushButton* previewButton = main->findChild<QPushButton*>(QStringLiteral("PreviewBtn"));
    QAction* side = main->findChild<QAction*>(QStringLiteral("N_sidebyside"));

    // A keystroke in the middle of the text, as a writer edits a post:
    // words of five letters and a space.
    int typed = 0;
    void typeInMiddle() {
        QTextCursor cursor(memo->document()->findBlockByNumber(memo->document()->blockCount() / 2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(++typed % 6 == 0 ? QStringLiteral(" ") : QStringLiteral("x"));
    }

    // A keystroke at the end of the given line.
    void typeAtLine(int line) {
        QTextCursor cursor(memo->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(++typed % 6 == 0 ? QStringLiteral(" ") : QStringLiteral("x"));
    }

    void setSideBySide(bool on) {
        if (side->isChecked() != on)
            side->trigger();
        if (on)
            main->showMaximized();
        bench::Settle(300);
    }

    // The pane beside the text showing the text afresh.
    void sideOn(const QString& text) {
        setSideBySide(true);
        TimeToShown(*pane, [&] {
            memo->setText(text);
            pane->refreshNow();
        });
        bench::Settle(300);
    }
};

void Report(const char* what, std::vector<double> times, double target) {
    const double median = bench::Median(times);
    const double worst = *std::max_element(times.begin(), times.end());
    std::printf("%-44s median %8.1f ms  worst %8.1f ms (%zu)", what, median, worst, times.size());
    if (target > 0)
        std::printf("   target %6.1f ms -> median %s, worst %s", target,
                    median <= target ? "met" : "missed", worst <= target ? "met" : "missed");
    std::printf("\n");
}

struct Keys {
    std::vector<double> painted;
    std::vector<double> framed;
};

Keys Keystrokes(Program& p, PreviewPane& pane, int line = -1) {
    Keys keys;
    for (int i = 0; i < kKeystrokes; ++i) {
        const Shown shown = TimeToShown(pane, [&] {
            if (line < 0)
                p.typeInMiddle();
            else
                p.typeAtLine(line);
        });
        keys.painted.push_back(shown.painted);
        keys.framed.push_back(shown.framed);
        bench::Settle(50);
    }
    return keys;
}

// The painted figures against the target; the frame after, for comparison.
double ReportKeys(const char* what, const Keys& keys, double target) {
    Report(what, keys.painted, target);
    Report("  the frame after it begins:", keys.framed, 0);
    return bench::Median(keys.painted);
}

const double kSpell = double(RefreshSchedule::kQuietSpell.count());

void PreviewWindowAndPane(Program& p) {
    const QString post = bench::ForumMessage(100);  // about 5 KB
    p.setSideBySide(false);
    p.preview->close();
    p.memo->setText(post);
    bench::TimeToLoaded(*p.preview, [&] { p.previewButton->click(); });
    bench::Settle(500);
    const double window =
        ReportKeys("keystroke to painted, 5 KB, preview window:", Keystrokes(p, *p.preview->pane()),
                   kSpell + 30);
    p.preview->close();

    p.sideOn(post);
    const double pane = ReportKeys(
        "keystroke to painted, 5 KB, beside the text:", Keystrokes(p, *p.pane), kSpell + 30);
    std::printf("target   beside no slower than the window: %.1f vs %.1f ms -> %s\n", pane, window,
                pane <= window * 1.05 ? "met" : "missed");

    const auto wholeRefreshes = [&p](const char* what) {
        // F5: the page made afresh, shown at the reader's place.
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            times.push_back(TimeToShown(*p.pane, [&p] { p.pane->refreshNow(); }).painted);
            bench::Settle(300);
        }
        Report(what, times, 0);
        return bench::Median(times);
    };
    const double wholeSmall = wholeRefreshes("F5 to painted at its place, 5 KB:");
    const auto against = [pane](double large) {
        std::printf("target   1 MB no more than 1.5 x 5 KB: %.2f x -> %s\n", large / pane,
                    large <= 1.5 * pane ? "met" : "missed");
    };
    p.sideOn(bench::ForumMessage(20000));  // about 1 MB
    against(
        ReportKeys("keystroke to painted, 1 MB, plain line:", Keystrokes(p, *p.pane), kSpell + 60));
    const double wholeLarge = wholeRefreshes("F5 to painted at its place, 1 MB:");
    std::printf("         F5 on 1 MB is %.1f x F5 on 5 KB\n", wholeLarge / wholeSmall);

    // Half a megabyte either side of a quote of 200 lines, or of a list.
    const QString half = bench::ForumMessage(10000);
    const int halfLines = int(half.count(QLatin1Char('\n')));
    QString quote =
        QStringLiteral("[quote]\n") + bench::ForumMessage(200) + QStringLiteral("[/quote]\n");
    p.sideOn(half + quote + half);
    against(ReportKeys("keystroke to painted, 1 MB, inside a quote:",
                       Keystrokes(p, *p.pane, halfLines + 100), kSpell + 60));
    p.sideOn(half + quote + half);
    against(ReportKeys("keystroke to painted, 1 MB, closing a quote:",
                       Keystrokes(p, *p.pane, halfLines + 201), kSpell + 60));
    QString list = QStringLiteral("[list]\n");
    for (int i = 0; i < 50; ++i)
        list += QStringLiteral("[*]пункт списка %1 [b]важный[/b]\n").arg(i);
    list += QChar(0xA0) + QStringLiteral("[/list]\n");
    p.sideOn(half + list + half);
    against(ReportKeys("keystroke to painted, 1 MB, inside a list:",
                       Keystrokes(p, *p.pane, halfLines + 25), kSpell + 60));
}

void CaretFollowing(Program& p) {
    p.sideOn(bench::ForumMessage(20000));
    std::vector<double> times;
    for (int i = 0; i < 10; ++i) {
        const int line = i % 2 == 0 ? 10000 + i : i;  // 10,000 lines down, and back up
        QEventLoop loop;
        const auto shown =
            QObject::connect(p.pane, &PreviewPane::caretLineShown, &loop, [&](int at) {
                if (at == line)
                    loop.quit();
            });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        QTextCursor cursor(p.memo->document()->findBlockByNumber(line));
        p.memo->setTextCursor(cursor);
        loop.exec();
        times.push_back(timer.nsecsElapsed() / 1e6);
        QObject::disconnect(shown);
        bench::Settle(100);
    }
    Report("caret 10,000 lines away to its line shown:", times, 100);
}

void StallWhileTyping(Program& p) {
    p.sideOn(bench::ForumMessage(20000));
    // A tick every millisecond; the longest gap between two is the stall.
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, (now - last) / 1e6);
        last = now;
    });
    QTimer keys;
    keys.setInterval(80);  // a brisk typist
    int typed = 0;
    QEventLoop loop;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        p.typeInMiddle();
        if (++typed == 100)
            QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    });
    ticks.start();
    keys.start();
    loop.exec();
    keys.stop();
    ticks.stop();
    std::printf(
        "stall    typing 100 keys into 1 MB beside the preview: longest event-loop stall "
        "%.1f ms   target 30 ms -> %s\n",
        longest, longest <= 30 ? "met" : "missed");
}

double TotalMb() {
    int processes = 0;
    return (bench::DescendantsRssKb(&processes) + bench::RssKb(QStringLiteral("self"))) / 1024.0;
}

void MemoryOverRefreshes(Program& p) {
    p.sideOn(bench::ForumMessage(20000));
    bench::Settle(1000);
    const double first = TotalMb();
    std::printf("memory   after the first preview of 1 MB: %8.1f MB\n", first);
    for (int i = 1; i <= 1000; ++i) {
        TimeToShown(*p.pane, [&] { p.typeInMiddle(); });
        if (i % 250 == 0)
            std::printf("memory   after %4d refreshes by lines:   %8.1f MB\n", i, TotalMb());
    }
    bench::Settle(1500);
    const double last = TotalMb();
    std::printf("target   after 1,000 <= 1.25 x after the first: %.2f x -> %s\n", last / first,
                last <= 1.25 * first ? "met" : "missed");
}

void TenMegabytes(Program& p) {
    p.setSideBySide(true);
    const QString text = bench::ForumMessage(200000);  // about 10 MB
    bench::Settle(500);
    double peak = 0;
    QTimer sample;
    sample.setInterval(100);
    QObject::connect(&sample, &QTimer::timeout, [&] {
        int processes = 0;
        peak = std::max(peak, bench::DescendantsRssKb(&processes) / 1024.0);
    });
    sample.start();
    // The text put in at once: the refresh after the quiet spell loads the
    // page whole.
    const double load = TimeToShown(*p.pane, [&] { p.memo->setText(text); }).painted;
    std::printf("10 MB    whole load %8.1f ms (quiet spell included), web engine peak %8.1f MB\n",
                load, peak);
    peak = 0;
    bench::Settle(500);
    const double byLines = TimeToShown(*p.pane, [&] { p.typeInMiddle(); }).painted;
    std::printf(
        "10 MB    a keystroke by lines %8.1f ms (quiet spell included), web engine peak "
        "%8.1f MB\n",
        byLines, peak);
    sample.stop();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    const auto wanted = bench::PartsWanted(QApplication::arguments());
    QApplication::setQuitOnLastWindowClosed(false);

    QTemporaryDir programDir;
    if (!bench::UseProgramFolderCopy(programDir))
        return 1;
    {
        Program p;
        bench::ShowExposed(p.main);
        std::printf("quiet spell %.0f ms\n", kSpell);
        if (wanted("window") || wanted("side"))
            PreviewWindowAndPane(p);
        if (wanted("caret"))
            CaretFollowing(p);
        if (wanted("stall"))
            StallWhileTyping(p);
        if (wanted("memory"))
            MemoryOverRefreshes(p);
        if (wanted("10mb"))
            TenMegabytes(p);
        p.setSideBySide(false);
        p.preview->close();
    }
    programfolder::OverrideForTesting({});
    return 0;
}
