// Typing into a long text while its recovery copies are written, printed,
// never asserted: a key is due every 30 ms for 12 s in the main window
// (the copy is written 2 s after a change, so five or six copies go during
// the run); each key's time from when it was due to its change painted,
// median, 99th percentile and worst, for a 10 MB and a 100 MB text
// (targets: p99 under 50 ms and under 100 ms), with the number of copies
// that reached the file meanwhile. Runs the main window over a copy of the
// program folder; needs a display or QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "mainwindow/MainWindow.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kKeyEveryMs = 30;
constexpr int kTypingMs = 12000;

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * share))];
}

void TypeInto(const QString& label, const QString& text, double targetMs) {
    auto window = std::make_unique<MainWindow>();
    window->show();
    auto* memo = window->findChild<MemoEdit*>("Memo");
    memo->setText(text);
    memo->moveCursor(QTextCursor::End);
    memo->setFocus();
    // Loading is over once the copy kept for recovery copies has the text.
    QTest::qWait(100);
    const QString autosave = QDir::current().filePath("Program/Temp.txt");

    std::vector<double> latencies;
    QDateTime lastCopy = QFileInfo(autosave).lastModified();
    int copies = 0;
    QElapsedTimer clock;
    clock.start();
    for (qint64 due = kKeyEveryMs; due < kTypingMs; due += kKeyEveryMs) {
        // Whatever the event loop does meanwhile (a copy due) runs here; if
        // it overruns, the key comes late, and that counts.
        while (clock.elapsed() < due)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QTest::keyClick(memo, Qt::Key_X);
        memo->viewport()->repaint();
        latencies.push_back(double(clock.nsecsElapsed()) / 1e6 - double(due));
        const QDateTime modified = QFileInfo(autosave).lastModified();
        if (modified != lastCopy) {
            lastCopy = modified;
            ++copies;
        }
    }
    std::printf(
        "%-8s keystroke to screen: median %.1f ms, p99 %.1f ms, worst %.1f ms "
        "(target p99 < %.0f ms: %s); %d recovery copies written meanwhile\n",
        qPrintable(label), Percentile(latencies, 0.5), Percentile(latencies, 0.99),
        *std::max_element(latencies.begin(), latencies.end()), targetMs,
        Percentile(latencies, 0.99) < targetMs ? "met" : "missed", copies);
    window->close();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::UseProgramFolderCopy(dir))
        return 1;
    // About 52 bytes a line.
    TypeInto("10 MB", bench::ForumMessage(200000), 50);
    TypeInto("100 MB", bench::ForumMessage(2000000), 100);
    return 0;
}
