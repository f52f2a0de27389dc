#include "preview/RefreshSchedule.h"

RefreshSchedule::RefreshSchedule(std::chrono::milliseconds quietSpell, QObject* parent)
    : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setTimerType(Qt::PreciseTimer);  // a coarse one may add 5% to the spell
    quiet_.setInterval(quietSpell);
    connect(&quiet_, &QTimer::timeout, this, &RefreshSchedule::quietSpellOver);
}

void RefreshSchedule::setRunning(bool running) {
    running_ = running;
    if (!running) {
        quiet_.stop();
        pending_ = false;
    }
}

void RefreshSchedule::textChanged() {
    if (running_)
        quiet_.start();  // restarts a spell already running
}

void RefreshSchedule::refreshNow() {
    quiet_.stop();
    quietSpellOver();
}

void RefreshSchedule::endQuietSpellForTesting() {
    if (!quiet_.isActive())
        return;
    quiet_.stop();
    quietSpellOver();
}

void RefreshSchedule::quietSpellOver() {
    if (inFlight_)
        pending_ = true;  // the newest text goes out when this load is done
    else
        start();
}

void RefreshSchedule::loadFinished() {
    if (!inFlight_)
        return;
    inFlight_ = false;
    if (pending_) {
        pending_ = false;
        start();
    }
}

void RefreshSchedule::start() {
    inFlight_ = true;
    emit refresh();
}
