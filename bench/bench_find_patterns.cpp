// Find with hostile regular expressions in a 50 MB text, printed, never
// asserted: the find bar is opened on about 50 MB of forum-like text, with
// every thousandth line a run of "a" ended by "xc" (where (a|aa)+c backtracks
// without end), and a pattern is typed with "Регулярное выражение" on. For
// each pattern: the time until the count is complete (or given up after
// 20 s), the matches counted, and the longest the event loop stood still
// meanwhile (target: under 100 ms), measured by a 1 ms timer. Needs a
// display or QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "find/DocumentSearch.h"
#include "find/FindBar.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    auto* editor = new MemoEdit(&window);
    editor->setGeometry(0, 0, 800, 560);
    QStringList lines = bench::ForumMessage(1'000'000).split(u'\n');
    for (qsizetype i = 500; i < lines.size(); i += 1000)
        lines[i] = QString(40, u'a') + u"xc"_qs;
    const QString text = lines.join(u'\n');
    lines.clear();
    std::printf("text: %.1f MB, %lld lines\n", double(text.size()) / 1e6,
                static_cast<long long>(text.count(u'\n') + 1));
    editor->setText(text);
    window.show();
    QCoreApplication::processEvents();

    auto* bar = new FindBar(editor);
    bar->openFind();
    bar->findChild<QCheckBox*>("RegularExpression")->setChecked(true);
    QCoreApplication::processEvents();

    QString longPattern;
    for (int i = 0; longPattern.size() < 10000; ++i)
        longPattern += (i ? u"|"_qs : QString()) + u"слово%1"_qs.arg(i);
    const std::vector<std::pair<const char*, QString>> patterns = {
        {"(a|aa)+c", u"(a|aa)+c"_qs},
        {"(.*){20}", u"(.*){20}"_qs},
        {"(.*){20}x", u"(.*){20}x"_qs},
        {"10,000 characters of alternatives", longPattern},
    };
    auto* field = bar->findChild<QLineEdit*>("FindText");
    for (const auto& [label, pattern] : patterns) {
        field->clear();
        emit field->textEdited(QString());
        QCoreApplication::processEvents();
        QElapsedTimer stall;
        std::vector<double> gaps;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gaps.push_back(double(stall.nsecsElapsed()) / 1e6);
            stall.restart();
        });
        QElapsedTimer clock;
        clock.start();
        stall.start();
        ticker.start();
        field->setText(pattern);
        emit field->textEdited(pattern);
        while ((bar->compiling() || !bar->search()->complete()) && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 total = clock.elapsed();
        ticker.stop();
        gaps.push_back(double(stall.nsecsElapsed()) / 1e6);
        std::sort(gaps.begin(), gaps.end());
        std::printf(
            "%s: %s in %lld ms, %zu matches (%s); longest stall %.0f ms (target: under "
            "100 ms), 99th percentile %.1f ms\n",
            label, bar->search()->complete() ? "counted" : "NOT counted",
            static_cast<long long>(total), bar->search()->matches().size(),
            qPrintable(bar->findChild<QLabel*>("MatchCount")->text()), gaps.back(),
            gaps[std::size_t(double(gaps.size()) * 0.99)]);
    }
    return 0;
}
