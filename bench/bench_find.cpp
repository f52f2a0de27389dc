// Find in a 50 MB text, printed, never asserted: the find bar is opened on
// the editor holding about 50 MB of forum-like text and a word is typed
// into it, as a writer does. Printed: the time to the first highlight (the
// matches on view painted), to the whole count, the number of matches, and
// the longest the event loop stood still meanwhile (target: under 50 ms),
// measured by a 1 ms timer. Then Replace all of the same word, in a bare
// editor and in the main window (whose tag colouring and text mirror follow
// every edit): the matching alone, the replacement as one call on the UI
// thread and its undo, and the replacement as the button makes it, in
// slices; each with its total time and its longest stall. Needs a display
// or QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "find/DocumentSearch.h"
#include "find/FindBar.h"
#include "find/TextSearch.h"
#include "mainwindow/MainWindow.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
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

// Runs the event loop for ms, printing nothing.
void WaitFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The gaps between the turns of the event loop, measured by a 1 ms timer.
class StallWatch {
public:
    StallWatch() {
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            gaps_.push_back(double(stall_.nsecsElapsed()) / 1e6);
            stall_.restart();
        });
    }
    void start() {
        gaps_.clear();
        stall_.start();
        ticker_.start();
    }
    // The longest gap, counting the one still open.
    double stop() {
        gaps_.push_back(double(stall_.nsecsElapsed()) / 1e6);
        ticker_.stop();
        return *std::max_element(gaps_.begin(), gaps_.end());
    }
    std::size_t turns() const { return gaps_.size(); }

private:
    QTimer ticker_;
    QElapsedTimer stall_;
    std::vector<double> gaps_;
};

// Replace all of `word` in the editor under `bar`: first the matching alone
// over the text as plain lines, then the replacement as one call on the UI
// thread, Undo, then as the button does it; each with its total time and the
// longest the event loop stood still, the reactions to the edit included
// (the loop runs on for a second after each).
void ReplaceAllFigures(MemoEdit* editor, FindBar* bar, const QString& word,
                       const QString& replacement, const char* label) {
    std::printf("-- replace all, %s --\n", label);
    bar->openReplace();
    auto* field = bar->findChild<QLineEdit*>("FindText");
    field->setText(word);
    emit field->textEdited(word);
    while (!bar->search()->complete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QRegularExpression expression = bar->search()->expression();

    QElapsedTimer clock;
    {
        const QString text = editor->text();
        clock.start();
        qsizetype count = 0;
        qsizetype from = 0;
        while (from <= text.size()) {
            qsizetype end = text.indexOf(u'\n', from);
            if (end < 0)
                end = text.size();
            const QString line = text.sliced(from, end - from);
            if (expression.match(line).hasMatch())
                count += ReplaceInLine(line, expression, replacement, false).count;
            from = end + 1;
        }
        std::printf("matching alone (every line, the replaced lines made): %lld ms, %lld matches\n",
                    static_cast<long long>(clock.elapsed()), static_cast<long long>(count));
    }

    StallWatch watch;
    watch.start();
    clock.restart();
    const qsizetype replaced = bar->search()->replaceAll(replacement, false);
    const qint64 call = clock.elapsed();
    WaitFor(1000);
    std::printf(
        "one call on the UI thread: %lld matches in %lld ms; longest stall %.0f ms (with a second "
        "after)\n",
        static_cast<long long>(replaced), static_cast<long long>(call), watch.stop());

    watch.start();
    clock.restart();
    editor->undo();
    const qint64 undo = clock.elapsed();
    WaitFor(1000);
    std::printf("undo of it: %lld ms; longest stall %.0f ms\n", static_cast<long long>(undo),
                watch.stop());

    auto* message = bar->findChild<QLabel*>("FindMessage");
    bar->findChild<QLineEdit*>("ReplaceText")->setText(replacement);
    watch.start();
    clock.restart();
    bar->findChild<QPushButton*>("ReplaceAll")->click();
    while (bar->search()->replacing())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 sliced = clock.elapsed();
    const std::size_t turns = watch.turns();
    WaitFor(1000);
    std::printf(
        "the button, in slices: \"%s\" in %lld ms, %zu turns of the event loop meanwhile; "
        "longest stall %.0f ms (target: under 50 ms; with a second after)\n",
        qPrintable(message->text()), static_cast<long long>(sliced), turns, watch.stop());
    clock.restart();
    editor->undo();
    std::printf("one undo takes it all back: %s (%lld ms)\n",
                editor->document()->isUndoAvailable() ? "no" : "yes",
                static_cast<long long>(clock.elapsed()));
}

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

    ReplaceAllFigures(editor, bar, word, u"Редактор"_qs, "bare editor");
    window.close();
    delete bar;

    // The same in the main window, with everything that follows an edit:
    // the tag colouring, the text mirror, the counts, the live preview.
    QTemporaryDir dir;
    if (!bench::UseProgramFolderCopy(dir))
        return 1;
    auto form = std::make_unique<MainWindow>();
    form->show();
    auto* memo = form->findChild<MemoEdit*>("Memo");
    memo->setText(bench::ForumMessage(1'000'000));
    WaitFor(1000);
    auto* formBar = form->findChild<FindBar*>("FindBar");
    formBar->openReplace();
    ReplaceAllFigures(memo, formBar, word, u"Редактор"_qs, "main window");
    form->close();
    return 0;
}
