// The preview command against the viewer alone, printed, never asserted.
//   - start-up: process start and main() to the main window shown;
//   - memory: this process and its web engine processes, before and after
//     the first preview;
//   - a message of 20,000 lines (about 1 MB) of forum-like text: the time from
//     the preview button to the page loaded in the viewer, the cold first preview
//     and warm ones, beside the time the same viewer takes to load the same
//     finished page file alone. The command is meant to add no more than its
//     fixed 200 ms pause plus 20% to the viewer's own time.
// Runs the program's windows over a copy of the program folder; needs a
// display (xvfb-run -a).
#include "BenchSupport.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramWindows.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"
#include "preview/PageFile.h"
#include "preview/PreviewController.h"
#include "preview/PreviewPage.h"
#include "preview/PreviewWindow.h"
#include "preview/WebEngineEnvironment.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kLines = 20000;
constexpr int kRuns = 5;

// Seconds since boot at which this process started, from /proc.
double ProcessAgeMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();  // field 22 of the whole line
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return (upSeconds - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

void PrintMemory(const char* when) {
    int processes = 0;
    const long others = bench::DescendantsRssKb(&processes);
    std::printf("memory %-28s this process %7.1f MB   %d web engine processes %7.1f MB\n", when,
                bench::RssKb(QStringLiteral("self")) / 1024.0, processes, others / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const double ageAtMain = ProcessAgeMs();
    QElapsedTimer sinceMain;
    sinceMain.start();

    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setQuitOnLastWindowClosed(false);

    QTemporaryDir programDir;
    if (!bench::UseProgramFolderCopy(programDir))
        return 1;

    // The windows of the program, in its order.
    auto windows = std::make_unique<ProgramWindows>();
    MainWindow* form1 = windows->main.get();
    PreviewWindow* form4 = windows->previews->window();
    auto* memo = form1->findChild<MemoEdit*>(QStringLiteral("Memo"));
    auto* previewButton = form1->findChild<QPushButton*>(QStringLiteral("PreviewBtn"));
    bench::ShowExposed(form1);
    const double shownAfterMain = sinceMain.nsecsElapsed() / 1e6;
    std::printf(
        "start-up   main() to main window shown %8.1f ms   process start to shown %8.1f ms\n",
        shownAfterMain, ageAtMain + shownAfterMain);
    QCoreApplication::processEvents();
    PrintMemory("before the first preview:");

    const QString message = bench::ForumMessage(kLines);
    memo->setPlainText(message);
    const QString pagePath = PreviewPageFile();
    std::printf("message    %d lines, %.2f MB as Windows-1251\n", kLines,
                textfile::ToConverterBytes(message).size() / 1048576.0);

    const double cold = bench::TimeToLoaded(*form4, [&] { previewButton->click(); });
    std::printf("page       %.2f MB\n", QFileInfo(pagePath).size() / 1048576.0);
    PrintMemory("after the first preview:");
    std::printf("preview    first (web engine starts)       %8.1f ms\n", cold);

    std::vector<double> command, viewer, write;
    for (int run = 0; run < kRuns; ++run) {
        form4->close();
        QCoreApplication::processEvents();
        command.push_back(bench::TimeToLoaded(*form4, [&] { previewButton->click(); }));
        viewer.push_back(bench::TimeToLoaded(
            *form4, [&] { form4->view()->load(QUrl::fromLocalFile(pagePath)); }));
        QElapsedTimer timer;
        timer.start();
        PageFile(pagePath).write(memo->text());
        write.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double cmd = bench::Median(command), view = bench::Median(viewer);
    std::printf("preview    button pressed to page loaded  %8.1f ms (median of %d)\n", cmd, kRuns);
    std::printf("           of which writing the page       %8.1f ms\n", bench::Median(write));
    std::printf("viewer     same page file loaded alone     %8.1f ms (median of %d)\n", view,
                kRuns);
    std::printf("target     200 ms + 1.2 x viewer          %8.1f ms   -> %s\n", 200 + 1.2 * view,
                cmd <= 200 + 1.2 * view ? "met" : "missed");
    PrintMemory("after all previews:");

    form4->close();
    windows.reset();
    programfolder::OverrideForTesting({});
    return 0;
}
