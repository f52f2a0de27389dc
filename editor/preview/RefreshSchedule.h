// When the open preview is refreshed while the writer types: once the text
// has been quiet for a spell, and never while a load is still on its way.
// Typing never waits: a change only restarts the quiet spell, and changes
// made while a page loads are folded into one refresh when it is done, which
// then shows the newest text.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class RefreshSchedule : public QObject {
    Q_OBJECT

public:
    // After the last change the text must stay quiet this long. Short: a
    // refresh replaces only the changed lines on screen, so it costs little
    // whatever the size of the text.
    static constexpr std::chrono::milliseconds kQuietSpell{100};

    explicit RefreshSchedule(std::chrono::milliseconds quietSpell = kQuietSpell,
                             QObject* parent = nullptr);

    // Changes of the text count only while running (the preview is open and
    // the writer wants it refreshed); stopping drops a refresh still waiting.
    void setRunning(bool running);
    bool running() const { return running_; }

    // The text changed: refresh once it has been quiet for the spell.
    void textChanged();
    // Refresh without waiting for the spell, running or not (a load on its
    // way still ends first).
    void refreshNow();
    // The load a refresh started is over, well or not.
    void loadFinished();

    bool loadInFlight() const { return inFlight_; }
    bool refreshWaiting() const { return quiet_.isActive() || pending_; }

    // Tests drive the quiet spell instead of waiting for it: whether one is
    // running, and its end brought forward to now (nothing when none runs).
    bool quietSpellRunningForTesting() const { return quiet_.isActive(); }
    void endQuietSpellForTesting();

signals:
    // Write the page from the current text and start loading it; the
    // schedule counts it as in flight until loadFinished().
    void refresh();

private:
    void quietSpellOver();
    void start();

    QTimer quiet_;
    bool running_ = false;
    bool inFlight_ = false;
    bool pending_ = false;
};
