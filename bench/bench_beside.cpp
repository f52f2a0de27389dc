// Writing beside the preview, printed, never asserted:
//   - a keystroke to the preview showing the change (the refreshed lines in
//     the page, then the view's next paint), median and worst of 20: the
//     preview window and the pane beside the text on a 5 KB post, the pane
//     on a 1 MB text, beside the quiet spell;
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
#include "preview/PreviewPane.h"
#include "preview/PreviewWindow.h"
#include "preview/RefreshSchedule.h"
#include "preview/WebEngineEnvironment.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QApplication>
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

// Runs action, then waits for the pane's next refresh (by lines or whole)
// and then for the page's second animation frame after it: the frame with
// the change has been produced. The milliseconds it took.
double TimeToShown(PreviewPane& pane, const std::function<void()>& action) {
    QEventLoop loop;
    bool refreshed = false;
    bool framed = false;
    QWebEnginePage* page = pane.view()->page();
    const auto done = [&] {
        if (refreshed)
            return;
        refreshed = true;
        page->runJavaScript(
            QStringLiteral("window.benchFramed = false; requestAnimationFrame(function () {"
                           " requestAnimationFrame(function () { window.benchFramed = true; });"
                           " }); 0"),
            QWebEngineScript::ApplicationWorld);
    };
    const auto byLines = QObject::connect(&pane, &PreviewPane::linesRefreshed, &loop, done);
    const auto whole = QObject::connect(&pane, &PreviewPane::documentLoaded, &loop, done);
    QTimer poll;
    poll.setInterval(2);
    bool asking = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!refreshed || asking)
            return;
        asking = true;
        page->runJavaScript(QStringLiteral("window.benchFramed === true"),
                            QWebEngineScript::ApplicationWorld, [&](const QVariant& answer) {
                                asking = false;
                                if (answer.toBool()) {
                                    framed = true;
                                    loop.quit();
                                }
                            });
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    poll.start();
    action();
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    poll.stop();
    QObject::disconnect(byLines);
    QObject::disconnect(whole);
    if (!framed)
        std::printf("  (no refresh or frame came)\n");
    // A late answer must not reach this frame's variables.
    while (asking)
        QCoreApplication::processEvents();
    return ms;
}

struct Program {
    ProgramWindows windows;
    MainWindow* main = windows.main.get();
    PreviewWindow* preview = windows.preview.get();
    PreviewPane* pane = main->sidePreview();
    MemoEdit* memo = main->findChild<MemoEdit*>(QStringLiteral("Memo"));
    QPushButton* previewButton = main->findChild<QPushButton*>(QStringLiteral("PreviewBtn"));
    QAction* side = main->findChild<QAction*>(QStringLiteral("N_sidebyside"));

    // A keystroke in the middle of the text, as a writer edits a post.
    void typeInMiddle(const QString& key) {
        QTextCursor cursor(memo->document()->findBlockByNumber(memo->document()->blockCount() / 2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(key);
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

std::vector<double> Keystrokes(Program& p, PreviewPane& pane) {
    std::vector<double> times;
    for (int i = 0; i < kKeystrokes; ++i) {
        times.push_back(TimeToShown(pane, [&] { p.typeInMiddle(QStringLiteral("x")); }));
        bench::Settle(50);
    }
    return times;
}

const double kSpell = double(RefreshSchedule::kQuietSpell.count());

void PreviewWindowAndPane(Program& p) {
    const QString post = bench::ForumMessage(100);  // about 5 KB
    p.setSideBySide(false);
    p.preview->close();
    p.memo->setText(post);
    bench::TimeToLoaded(*p.preview, [&] { p.previewButton->click(); });
    bench::Settle(500);
    const std::vector<double> window = Keystrokes(p, *p.preview->pane());
    Report("keystroke to shown, 5 KB, preview window:", window, kSpell + 30);
    p.preview->close();

    p.sideOn(post);
    const std::vector<double> pane = Keystrokes(p, *p.pane);
    Report("keystroke to shown, 5 KB, beside the text:", pane, kSpell + 30);
    std::printf("target   beside no slower than the window: %.1f vs %.1f ms -> %s\n",
                bench::Median(pane), bench::Median(window),
                bench::Median(pane) <= bench::Median(window) * 1.05 ? "met" : "missed");

    p.sideOn(bench::ForumMessage(20000));  // about 1 MB
    const std::vector<double> large = Keystrokes(p, *p.pane);
    Report("keystroke to shown, 1 MB, beside the text:", large, kSpell + 60);
    std::printf("target   1 MB no more than 1.5 x 5 KB: %.2f x -> %s\n",
                bench::Median(large) / bench::Median(pane),
                bench::Median(large) <= 1.5 * bench::Median(pane) ? "met" : "missed");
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
        p.typeInMiddle(QStringLiteral("z"));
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
        TimeToShown(*p.pane, [&] { p.typeInMiddle(QStringLiteral("y")); });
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
    p.memo->setText(bench::ForumMessage(200000));  // about 10 MB
    bench::Settle(500);
    double peak = 0;
    QTimer sample;
    sample.setInterval(100);
    QObject::connect(&sample, &QTimer::timeout, [&] {
        int processes = 0;
        peak = std::max(peak, bench::DescendantsRssKb(&processes) / 1024.0);
    });
    sample.start();
    const double load = TimeToShown(*p.pane, [&] { p.pane->refreshNow(); });
    std::printf("10 MB    whole load %8.1f ms, web engine peak %8.1f MB\n", load, peak);
    peak = 0;
    bench::Settle(500);
    const double byLines = TimeToShown(*p.pane, [&] { p.typeInMiddle(QStringLiteral("w")); });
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
