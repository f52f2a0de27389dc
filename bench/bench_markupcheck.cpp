// The markup check's cost, printed, never asserted:
//   - the check itself over 1 MB and 10 MB of forum text (what the worker
//     thread does);
//   - in the main window, a 10 MB text put in: the time until its problems
//     are shown, and the longest stall of the event loop meanwhile (the
//     check runs off the UI thread; target: whole text under 1 s);
//   - typing 100 keys into 1 MB with the check on and off: the longest
//     event-loop stall (target under 16 ms) and the time from a key to its
//     problems shown (target 50 ms).
// Runs the main window over a temporary program folder; needs a display or
// QT_QPA_PLATFORM=offscreen.
#include "mainwindow/MainWindow.h"
#include "markupcheck/CheckedText.h"
#include "markupcheck/MarkupCheck.h"
#include "platform/ProgramFolder.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Forum prose with markup, a slip every few dozen lines (an unclosed tag, a
// misspelt one, a list closed the wrong way), about `bytes` long.
QString ForumText(qsizetype bytes) {
    const QStringList lines = {
        u"Всем привет! Сегодня расскажу, как мы ездили на рыбалку [b]всей компанией[/b] :)"_qs,
        u"Погода была отличная, но клёв начался только к вечеру, когда солнце село."_qs,
        u"[quote]А что ловили?[/quote] Ловили в основном [i]окуня[/i] и немного щуки :lol:"_qs,
        u"Фотографии выложу позже: [url=http://forum.example.ru/album/12]альбом[/url]"_qs,
        u"[color=red]Внимание:[/color] не забудьте взять [u]тёплые вещи[/u], ночью холодно."_qs,
        u"[list]\n[*]удочки\n[*]палатка\n\u00A0[/list]"_qs,
        u"Машина сломалась на обратном пути, пришлось ждать [size=4]три часа[/size] :40:"_qs,
    };
    const QStringList slips = {u"[b]не закрыто"_qs, u"[quot]опечатка[/quote]"_qs,
                               u"[list=1]\n[*]x\n\u00A0[/list]"_qs};
    QString text;
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i) {
        text += i % 37 == 36 ? slips[(i / 37) % slips.size()] : lines[i % lines.size()];
        text += u'\n';
    }
    return text;
}

void WriteSettings(const QString& folder, bool markupCheck) {
    QFile ini(folder + "/BBcode.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write(QByteArray("[Spelling]\r\nCheck=0\r\n[Writing]\r\nMarkupCheck=") +
              (markupCheck ? "1" : "0") + "\r\n");
}

void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest gap between ticks of a 1 ms timer while it runs.
class StallWatch {
public:
    StallWatch() {
        ticks_.setTimerType(Qt::PreciseTimer);
        ticks_.setInterval(1);
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, (now - last_) / 1e6);
            last_ = now;
        });
        clock_.start();
        last_ = clock_.nsecsElapsed();
        ticks_.start();
    }
    double longest() const { return longest_; }

private:
    QTimer ticks_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    double longest_ = 0;
};

struct Window {
    std::unique_ptr<MainWindow> main;
    MemoEdit* memo = nullptr;
    MarkupCheck* check = nullptr;
};

Window Open(const QString& folder, bool markupCheck) {
    WriteSettings(folder, markupCheck);
    Window w;
    w.main = std::make_unique<MainWindow>();
    w.main->show();
    while (!w.main->windowHandle() || !w.main->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    w.memo = w.main->findChild<MemoEdit*>("Memo");
    w.check = w.main->findChild<MarkupCheck*>();
    return w;
}

// Waits until the check has shown the problems of the text as it is.
bool WaitChecked(MarkupCheck* check, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!check->upToDate() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return check->upToDate();
}

void CheckAlone() {
    for (const qsizetype mb : {1, 10}) {
        const QString text = ForumText(mb << 20);
        std::vector<double> times;
        std::size_t problems = 0;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            problems = markupcheck::CheckRaw(text).size();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("check    %2lld MB on the worker: %8.1f ms (median of 3), %zu problems\n",
                    static_cast<long long>(mb), Median(times), problems);
        // As while typing: the lines read before kept, one line changed.
        tagforge::check::LineCache cache;
        markupcheck::CheckRaw(text, &cache);
        QString typed = text;
        std::vector<double> again;
        for (int key = 0; key < 20; ++key) {
            typed.insert(typed.size() / 2, u'x');
            QElapsedTimer timer;
            timer.start();
            markupcheck::CheckRaw(typed, &cache);
            again.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf(
            "         after a key, the unchanged lines' readings kept: %8.1f ms (median of "
            "20)\n",
            Median(again));
    }
}

void WholeTenMegabytes(const QString& folder) {
    Window w = Open(folder, true);
    const QString text = ForumText(10 << 20);
    Settle(200);
    QElapsedTimer timer;
    timer.start();
    double started = -1;
    std::unique_ptr<StallWatch> stalls;
    QObject::connect(w.check, &MarkupCheck::checkStarted, [&] {
        if (started < 0) {
            started = timer.nsecsElapsed() / 1e6;
            stalls = std::make_unique<StallWatch>();
        }
    });
    w.memo->setText(text);
    const double put = timer.nsecsElapsed() / 1e6;
    const bool done = WaitChecked(w.check, 60000);
    const double shown = timer.nsecsElapsed() / 1e6;
    std::printf("10 MB    text put in %.0f ms, the editor busy with it until %.0f ms\n", put,
                started);
    std::printf(
        "         the check off the UI thread: problems shown %.0f ms after it started "
        "(%s), longest event-loop stall meanwhile %.1f ms; target under 1000 ms -> %s\n",
        shown - started, done ? "done" : "timed out", stalls ? stalls->longest() : 0.0,
        done && shown - started < 1000 ? "met" : "missed");
}

void Typing(const QString& folder, bool markupCheck) {
    Window w = Open(folder, markupCheck);
    w.memo->setText(ForumText(1 << 20));
    if (markupCheck)
        WaitChecked(w.check, 60000);
    Settle(300);
    std::vector<double> toShown;
    StallWatch stalls;
    QTimer keys;
    keys.setInterval(80);  // a brisk typist
    int typed = 0;
    QElapsedTimer sinceKey;
    QEventLoop loop;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        QTextCursor cursor(
            w.memo->document()->findBlockByNumber(w.memo->document()->blockCount() / 2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        // Every fourth key opens a tag, the next closes it: the count moves.
        static const QString kKeys[] = {"x", "[b]", "y", "[/b]"};
        cursor.insertText(kKeys[typed % 4]);
        sinceKey.start();
        if (++typed == 100) {
            keys.stop();
            QTimer::singleShot(500, &loop, &QEventLoop::quit);
        }
    });
    if (markupCheck)
        QObject::connect(w.check, &MarkupCheck::problemsShown, [&] {
            if (sinceKey.isValid())
                toShown.push_back(sinceKey.nsecsElapsed() / 1e6);
            sinceKey.invalidate();
        });
    keys.start();
    loop.exec();
    const double stall = stalls.longest();
    std::printf(
        "typing   100 keys into 1 MB, check %s: longest event-loop stall %6.1f ms   "
        "target 16 ms -> %s\n",
        markupCheck ? "on " : "off", stall, stall <= 16 ? "met" : "missed");
    if (markupCheck) {
        const double worst =
            toShown.empty() ? 0 : *std::max_element(toShown.begin(), toShown.end());
        std::printf(
            "         a key to its problems shown: median %.1f ms, worst %.1f ms "
            "(%zu of 100 keys shown apart)   target 50 ms -> %s\n",
            Median(toShown), worst, toShown.size(), worst <= 50 ? "met" : "missed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir programDir;
    QDir(programDir.path()).mkpath("Program");
    programfolder::OverrideForTesting(programDir.path());
    OverrideErrorBoxForTesting([](const QString&) {});

    CheckAlone();
    WholeTenMegabytes(programDir.path());
    Typing(programDir.path(), false);
    Typing(programDir.path(), true);
    return 0;
}
