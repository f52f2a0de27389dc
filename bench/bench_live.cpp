// Writing beside the open preview, printed, never asserted:
//   - a keystroke to the refreshed page loaded, for a 5 KB post and a 1 MB
//     text: median and worst of 20 refreshes, beside the web engine's own
//     time to load the same page file;
//   - memory of this process and its web engine processes after the first
//     preview and after 1,000 refreshes of a 50 KB text;
//   - opening a 1 MB text in the editor with the tag colouring on and off.
// Runs the program's windows over a copy of the program folder; needs a
// display (xvfb-run -a). Arguments pick parts: opening, memory, 5kb, 1mb.
#include "BenchSupport.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramWindows.h"
#include "platform/ProgramFolder.h"
#include "preview/PreviewController.h"
#include "preview/PreviewWindow.h"
#include "preview/RefreshSchedule.h"
#include "preview/WebEngineEnvironment.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kRefreshes = 20;
constexpr int kMemoryRefreshes = 1000;

struct Memory {
    double selfMb;
    double engineMb;
    int engineProcesses;
};

Memory MeasureMemory() {
    Memory m{};
    m.engineMb = bench::DescendantsRssKb(&m.engineProcesses) / 1024.0;
    m.selfMb = bench::RssKb(QStringLiteral("self")) / 1024.0;
    return m;
}

void PrintMemory(const char* when, const Memory& m) {
    std::printf("memory   %-32s program %7.1f MB + %d web engine processes %7.1f MB = %7.1f MB\n",
                when, m.selfMb, m.engineProcesses, m.engineMb, m.selfMb + m.engineMb);
}

struct Program {
    ProgramWindows windows;
    MainWindow* main = windows.main.get();
    PreviewWindow* preview = windows.previews->window();
    MemoEdit* memo = main->findChild<MemoEdit*>(QStringLiteral("Memo"));
    QPushButton* previewButton = main->findChild<QPushButton*>(QStringLiteral("PreviewBtn"));
    QAction* highlighting = main->findChild<QAction*>(QStringLiteral("N_highlight"));
    QAction* refresh = main->findChild<QAction*>(QStringLiteral("N_preview"));

    void typeAtEnd(const QString& text) {
        QTextCursor cursor(memo->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }

    // The preview opened afresh on the text.
    void openPreviewOn(const QString& text) {
        preview->close();
        memo->setText(text);
        bench::TimeToLoaded(*preview, [&] { previewButton->click(); });
        bench::Settle(2 * int(RefreshSchedule::kQuietSpell.count()));
    }
};

void OpeningWithAndWithoutColouring(Program& p) {
    const QString text = bench::ForumMessage(20000);
    std::vector<double> on, off;
    for (int round = 0; round < 5; ++round) {
        for (const bool colouring : {false, true}) {
            p.highlighting->setChecked(colouring);
            p.memo->setText(QString());
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            p.memo->setText(text);
            p.memo->viewport()->repaint();  // laid out and drawn, as the user sees it
            QCoreApplication::processEvents();
            (colouring ? on : off).push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    const double medianOn = bench::Median(on), medianOff = bench::Median(off);
    std::printf("opening  1 MB text, colouring off %8.1f ms   on %8.1f ms (medians of 5)\n",
                medianOff, medianOn);
    std::printf("target   on <= 1.5 x off: %.2f x   -> %s\n", medianOn / medianOff,
                medianOn <= 1.5 * medianOff ? "met" : "missed");
    p.highlighting->setChecked(true);
}

void KeystrokeToRefreshed(Program& p, const char* name, int lines) {
    const QString text = bench::ForumMessage(lines);
    p.openPreviewOn(text);
    std::vector<double> times;
    for (int i = 0; i < kRefreshes; ++i) {
        times.push_back(bench::TimeToLoaded(*p.preview, [&] { p.typeAtEnd(QStringLiteral("x")); }));
        bench::Settle(50);
    }
    std::vector<double> engine;
    const QUrl page = QUrl::fromLocalFile(programfolder::File(QStringLiteral("Program/Temp.html")));
    for (int i = 0; i < 5; ++i)
        engine.push_back(bench::TimeToLoaded(*p.preview, [&] { p.preview->view()->load(page); }));
    const double median = bench::Median(times);
    const double worst = *std::max_element(times.begin(), times.end());
    const double spell = double(RefreshSchedule::kQuietSpell.count());
    const double engineLoad = bench::Median(engine);
    std::printf("refresh  %-6s keystroke to page loaded: median %8.1f ms  worst %8.1f ms (%d)\n",
                name, median, worst, kRefreshes);
    std::printf("         %-6s the engine loading the page alone      %8.1f ms (median of 5)\n",
                name, engineLoad);
    const double target = lines <= 200 ? spell + 150 : spell + 1.2 * engineLoad;
    std::printf("target   %-6s %s %8.1f ms   -> median %s, worst %s\n", name,
                lines <= 200 ? "quiet spell + 150 ms          " : "quiet spell + 1.2 x engine load",
                target, median <= target ? "met" : "missed", worst <= target ? "met" : "missed");
}

void MemoryOverRefreshes(Program& p) {
    p.openPreviewOn(bench::ForumMessage(1000));  // about 50 KB
    bench::Settle(1000);
    const Memory first = MeasureMemory();
    PrintMemory("after the first preview:", first);
    for (int i = 1; i <= kMemoryRefreshes; ++i) {
        // A change, then F5: the refresh path without the quiet spell.
        bench::TimeToLoaded(*p.preview, [&] {
            p.typeAtEnd(QStringLiteral("y"));
            p.refresh->trigger();
        });
        if (i % 250 == 0) {
            bench::Settle(300);
            const QByteArray when = QByteArray::number(i) + " refreshes:";
            PrintMemory(when.constData(), MeasureMemory());
        }
    }
    bench::Settle(1000);
    const Memory last = MeasureMemory();
    PrintMemory("after 1,000 refreshes, settled:", last);
    const double ratio = (last.selfMb + last.engineMb) / (first.selfMb + first.engineMb);
    std::printf("target   after 1,000 <= 1.25 x after the first: %.2f x   -> %s\n", ratio,
                ratio <= 1.25 ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    // Named parts only (opening, memory, 5kb, 1mb), or all of them.
    const auto wanted = bench::PartsWanted(QApplication::arguments());
    QApplication::setQuitOnLastWindowClosed(false);

    QTemporaryDir programDir;
    if (!bench::UseProgramFolderCopy(programDir))
        return 1;

    {
        Program p;
        bench::ShowExposed(p.main);
        std::printf("quiet spell %lld ms\n",
                    static_cast<long long>(RefreshSchedule::kQuietSpell.count()));
        if (wanted("opening"))
            OpeningWithAndWithoutColouring(p);
        // Memory first, while the engine has seen no page but the 50 KB one.
        if (wanted("memory"))
            MemoryOverRefreshes(p);
        if (wanted("5kb"))
            KeystrokeToRefreshed(p, "5 KB", 100);
        if (wanted("1mb"))
            KeystrokeToRefreshed(p, "1 MB", 20000);
        p.preview->close();
    }
    programfolder::OverrideForTesting({});
    return 0;
}
