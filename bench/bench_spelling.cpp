// Spell checking's cost, printed, never asserted:
//   - start-up: the main window built and shown with checking on against off
//     (the dictionaries load on a worker thread; the target is under 50 ms
//     more), and how long that loading takes beside it;
//   - a 1 MB Russian forum message with typos: the time to check the page on
//     screen after it is opened, and what a keystroke costs with checking on
//     against off, the check of the screen that follows it included (target:
//     no more than 2 ms added).
// Runs the main window over a temporary program folder; needs a display or
// QT_QPA_PLATFORM=offscreen.
#include "mainwindow/MainWindow.h"
#include "platform/ProgramFolder.h"
#include "spell/SpellChecking.h"
#include "spell/SpellUnderliner.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kStartRounds = 7;
constexpr int kKeystrokes = 200;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void WriteSetting(const QString& folder, bool spelling) {
    QFile ini(folder + "/BBcode.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write(spelling ? "[Spelling]\r\nCheck=1\r\n" : "[Spelling]\r\nCheck=0\r\n");
}

void WaitShown(QWidget& window) {
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

SpellChecking* Spelling(MainWindow& window) {
    return window.findChild<SpellChecking*>();
}

// Construction to shown; with checking on also to the dictionaries loaded.
std::pair<double, double> StartOnce(const QString& folder, bool spelling) {
    WriteSetting(folder, spelling);
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<MainWindow>();
    window->show();
    WaitShown(*window);
    const double shown = timer.nsecsElapsed() / 1e6;
    double loaded = 0;
    if (spelling) {
        QSignalSpy ready(Spelling(*window), &SpellChecking::ready);
        ready.wait(60000);
        loaded = timer.nsecsElapsed() / 1e6;
    }
    return {shown, loaded};
}

// About 1 MB of Russian forum prose: sentences with tags, smileys, links and
// a typo every few lines.
QString RussianMessage() {
    const QStringList lines = {
        u"Всем привет! Сегодня расскажу, как мы ездили на рыбалку [b]всей компанией[/b] :)"_qs,
        u"Погода была отличная, но клёв начался только к вечеру, когда солнце село."_qs,
        u"[quote=\"Иван\"]А что ловили?[/quote] Ловили в основном окуня и немного щуки :lol:"_qs,
        u"Фотографии выложу позже, вот ссылка на альбом: http://forum.example.ru/album/12"_qs,
        u"Кто поедет в следующий раз, пишите на почту ivan@example.ru или в личку."_qs,
        u"[color=red]Внимание:[/color] не забудьте взять тёплые вещи, ночью бывает холодно."_qs,
        u"Машина сломалась на обратном пути, пришлось ждать эвакуатор почти три часа :40:"_qs,
        u"Вобщем поездка удалась, хотя и не обошлось без приключений и недорозумений."_qs,
    };
    QString text;
    text.reserve(1 << 20);
    for (int i = 0; text.size() < (1 << 20); ++i) {
        text += lines[i % lines.size()];
        text += u'\n';
    }
    return text;
}

void Type(QWidget* target, QChar ch) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

struct KeystrokeCost {
    double keystroke = 0;  // the key alone, median
    double check = 0;      // the check of the screen after it, median
};

KeystrokeCost Keystrokes(MemoEdit* memo, SpellChecking* spelling) {
    memo->setFocus();
    QTextCursor middle(memo->document());
    middle.setPosition(memo->document()->characterCount() / 2);
    memo->setTextCursor(middle);
    memo->ensureCursorVisible();
    QCoreApplication::processEvents();
    const QString typed = u"и опечатко тоже "_qs;
    std::vector<double> keys, checks;
    for (int i = 0; i < kKeystrokes; ++i) {
        QElapsedTimer timer;
        timer.start();
        Type(memo, typed[i % typed.size()]);
        QCoreApplication::processEvents();
        keys.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        spelling->underliner()->refreshNow();
        checks.push_back(timer.nsecsElapsed() / 1e6);
    }
    return {Median(keys), Median(checks)};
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

    StartOnce(programDir.path(), false);  // the first window pays for fonts and styles
    std::vector<double> off, on, loaded;
    for (int round = 0; round < kStartRounds; ++round) {
        off.push_back(StartOnce(programDir.path(), false).first);
        const auto [shown, ready] = StartOnce(programDir.path(), true);
        on.push_back(shown);
        loaded.push_back(ready);
    }
    std::printf("start-up   window shown, checking off      %8.1f ms (median of %d)\n", Median(off),
                kStartRounds);
    std::printf("start-up   window shown, checking on       %8.1f ms (median of %d)\n", Median(on),
                kStartRounds);
    std::printf("start-up   difference                      %8.1f ms (target under 50)\n",
                Median(on) - Median(off));
    std::printf("           dictionaries loaded, off thread %8.1f ms after construction\n",
                Median(loaded));

    const QString message = RussianMessage();
    std::printf("message    %lld characters, %lld lines\n", qlonglong(message.size()),
                qlonglong(message.count(u'\n')));
    KeystrokeCost costs[2];
    for (bool spelling : {false, true}) {
        WriteSetting(programDir.path(), true);
        MainWindow window;
        window.show();
        WaitShown(window);
        SpellChecking* checking = Spelling(window);
        QSignalSpy ready(checking, &SpellChecking::ready);
        ready.wait(60000);
        auto* memo = window.findChild<MemoEdit*>("Memo");
        memo->setPlainText(message);
        if (spelling) {
            QElapsedTimer timer;
            timer.start();
            checking->underliner()->refreshNow();
            std::printf("open       check of the screen after opening %6.2f ms (%lld underlined)\n",
                        timer.nsecsElapsed() / 1e6, qlonglong(memo->extraSelections().size()));
        } else {
            checking->setWanted(false);
        }
        costs[spelling] = Keystrokes(memo, checking);
    }
    std::printf("keystroke  checking off                    %8.3f ms (median of %d)\n",
                costs[0].keystroke + costs[0].check, kKeystrokes);
    std::printf("keystroke  checking on                     %8.3f ms = key %.3f + check %.3f\n",
                costs[1].keystroke + costs[1].check, costs[1].keystroke, costs[1].check);
    std::printf("keystroke  added by checking               %8.3f ms (target at most 2)\n",
                costs[1].keystroke + costs[1].check - costs[0].keystroke - costs[0].check);
    return 0;
}
