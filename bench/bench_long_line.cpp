// A text that is one very long line, printed, never asserted: the time from
// creating the main window over a 2 MB one-line saved text to the window
// painted with it (target: under 2 s), then keys typed into that line, each
// key's time to its change painted (median and worst of 20), then the
// processor time the window spends once typing stops (spelling, counts,
// preview: what waits for a pause), with word wrap on and off. Such a line is
// laid out without text shaping and keeps its glyphs (MemoEdit::kLongLine);
// what is left of a key is Qt laying the whole line out again. Runs the main
// window over a copy of the program folder; needs a display or
// QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "mainwindow/MainWindow.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

void OpenAndType(const char* label, bool wordWrap) {
    // The forum-like text with its line breaks made spaces: about 2 MB.
    QString line = bench::ForumMessage(40000);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QFile saved(QStringLiteral("Program/Temp.txt"));
    if (!saved.open(QIODevice::WriteOnly) || saved.write(line.toUtf8()) != line.toUtf8().size())
        return;
    saved.close();
    QFile settings(QStringLiteral("BBcode.ini"));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write(wordWrap ? "[Editor]\r\nWordWpap=1\r\n" : "[Editor]\r\nWordWpap=0\r\n") < 0)
        return;
    settings.close();

    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<MainWindow>();
    window->show();
    auto* memo = window->findChild<MemoEdit*>("Memo");
    memo->viewport()->repaint();
    QCoreApplication::processEvents();
    const double openMs = double(clock.nsecsElapsed()) / 1e6;

    memo->moveCursor(QTextCursor::Start);
    memo->setFocus();
    std::vector<double> keys;
    for (int i = 0; i < 20; ++i) {
        clock.restart();
        QTest::keyClick(memo, Qt::Key_X);
        memo->viewport()->repaint();
        keys.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const std::clock_t before = std::clock();
    QTest::qWait(2000);
    const double afterMs = double(std::clock() - before) * 1000.0 / CLOCKS_PER_SEC;
    std::printf(
        "%-14s %d characters on one line: open %.0f ms (target < 2000 ms: %s); "
        "a key typed into it: median %.1f ms, worst %.1f ms; "
        "processor time in the 2 s after typing: %.0f ms\n",
        label, int(memo->document()->characterCount()), openMs, openMs < 2000 ? "met" : "missed",
        bench::Median(keys), *std::max_element(keys.begin(), keys.end()), afterMs);
    window->close();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::UseProgramFolderCopy(dir))
        return 1;
    OpenAndType("word wrap on", true);
    OpenAndType("word wrap off", false);
    return 0;
}
