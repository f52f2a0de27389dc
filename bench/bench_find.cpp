// Find in a 50 MB text, printed, never asserted: the find bar is opened on
// the editor holding about 50 MB of forum-like text and a word is typed
// into it, as a writer does. Printed: the time to the first highlight (the
// matches on view painted), to the whole count, the number of matches, and
// the longest the event loop stood still meanwhile (target: under 50 ms),
// measured by a 1 ms timer. Then Replace all of the same word. Needs a
// display or QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "find/DocumentSearch.h"
#include "find/FindBar.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Counts the paints of the highlights drawn over the editor.
class PaintWatch : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    auto* editor = new MemoEdit(&window);
    editor->setGeometry(0, 0, 800, 560);
    QString text = bench::ForumMessage(1'000'000);
    std::printf("text: %.1f MB, %lld lines\n", double(text.size()) / 1e6,
                static_cast<long long>(text.count(u'\n') + 1));
    QElapsedTimer clock;
    clock.start();
    editor->setText(text);
    std::printf("loaded into the editor in %.1f s\n", double(clock.elapsed()) / 1000.0);
    window.show();
    QCoreApplication::processEvents();

    auto* bar = new FindBar(editor);
    PaintWatch watch;
    QWidget* highlights = editor->viewport()->findChild<QWidget*>("FindHighlights");
    highlights->installEventFilter(&watch);
    bar->openFind();
    QCoreApplication::processEvents();

    const QString word = u"редактор"_qs;
    std::printf("word: %s, %lld times in the text (case aside)\n", qPrintable(word),
                static_cast<long long>(text.count(word, Qt::CaseInsensitive)));
    text.clear();

    QElapsedTimer stall;
    std::vector<double> gaps;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        gaps.push_back(double(stall.nsecsElapsed()) / 1e6);
        stall.restart();
    });

    auto* field = bar->findChild<QLineEdit*>("FindText");
    clock.restart();
    stall.start();
    ticker.start();
    field->setText(word);
    emit field->textEdited(word);
    qint64 firstHighlight = -1;
    while (!bar->search()->complete()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (firstHighlight < 0 && watch.paints > 0)
            firstHighlight = clock.elapsed();
    }
    const qint64 total = clock.elapsed();
    ticker.stop();
    if (firstHighlight < 0)
        firstHighlight = total;
    std::printf("first highlight: %lld ms\n", static_cast<long long>(firstHighlight));
    std::printf("whole count: %lld ms, %zu matches (%s)\n", static_cast<long long>(total),
                bar->search()->matches().size(),
                qPrintable(bar->findChild<QLabel*>("MatchCount")->text()));
    std::sort(gaps.begin(), gaps.end());
    const auto over = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 50; });
    std::printf(
        "event loop while counting: %zu turns; longest stall %.0f ms (target: under 50 ms), "
        "99th percentile %.1f ms, %lld stalls over 50 ms\n",
        gaps.size(), gaps.empty() ? 0.0 : gaps.back(),
        gaps.empty() ? 0.0 : gaps[std::size_t(double(gaps.size()) * 0.99)],
        static_cast<long long>(over));

    clock.restart();
    bar->findNext();
    std::printf("F3 to the next match: %lld ms\n", static_cast<long long>(clock.elapsed()));
    clock.restart();
    const qsizetype replaced = bar->search()->replaceAll(u"Редактор"_qs, false);
    std::printf("replace all (%lld matches, one undo step, on the UI thread): %lld ms\n",
                static_cast<long long>(replaced), static_cast<long long>(clock.elapsed()));
    return 0;
}
