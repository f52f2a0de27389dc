// The live preview's timing: one refresh after a quiet spell, at most one
// load in flight, and the changes made meanwhile folded into one refresh.
// The tests end the quiet spell themselves: its real timer is set far beyond
// any test's run, so a loaded machine cannot reorder what they check.
#include "preview/RefreshSchedule.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

constexpr auto kSpell = std::chrono::milliseconds(std::chrono::hours(1));

}  // namespace

class RefreshScheduleTest : public QObject {
    Q_OBJECT

private slots:
    void burstOfChangesGivesOneRefreshAfterTheLastOne() {
        RefreshSchedule schedule(kSpell);
        QSignalSpy refreshes(&schedule, &RefreshSchedule::refresh);
        schedule.setRunning(true);
        for (int i = 0; i < 5; ++i) {
            schedule.textChanged();
            QVERIFY(schedule.quietSpellRunningForTesting());
            QCOMPARE(refreshes.count(), 0);
        }
        schedule.endQuietSpellForTesting();
        QCOMPARE(refreshes.count(), 1);
        QVERIFY(schedule.loadInFlight());
        // Nothing more is due: no spell runs and nothing waits.
        QVERIFY(!schedule.refreshWaiting());
    }

    void changesDuringALoadWaitForItAndComeOutAsOne() {
        RefreshSchedule schedule(kSpell);
        QSignalSpy refreshes(&schedule, &RefreshSchedule::refresh);
        schedule.setRunning(true);
        schedule.textChanged();
        schedule.endQuietSpellForTesting();
        QCOMPARE(refreshes.count(), 1);

        // The load is slow: three quiet spells pass while it is on its way.
        for (int i = 0; i < 3; ++i) {
            schedule.textChanged();
            schedule.endQuietSpellForTesting();
        }
        QCOMPARE(refreshes.count(), 1);
        QVERIFY(schedule.refreshWaiting());

        schedule.loadFinished();  // the newest text goes out at once
        QCOMPARE(refreshes.count(), 2);
        schedule.loadFinished();
        QCOMPARE(refreshes.count(), 2);
        QVERIFY(!schedule.refreshWaiting());
    }

    void aChangeDuringALoadStillWaitsForItsQuietSpell() {
        RefreshSchedule schedule(kSpell);
        QSignalSpy refreshes(&schedule, &RefreshSchedule::refresh);
        schedule.setRunning(true);
        schedule.refreshNow();
        QCOMPARE(refreshes.count(), 1);
        schedule.textChanged();
        schedule.loadFinished();  // done before the change was quiet long enough
        QCOMPARE(refreshes.count(), 1);
        QVERIFY(schedule.quietSpellRunningForTesting());
        schedule.endQuietSpellForTesting();
        QCOMPARE(refreshes.count(), 2);
    }

    void nothingWhileNotRunningAndStoppingDropsWhatWaits() {
        RefreshSchedule schedule(kSpell);
        QSignalSpy refreshes(&schedule, &RefreshSchedule::refresh);
        schedule.textChanged();  // the preview is closed
        QVERIFY(!schedule.refreshWaiting());
        schedule.endQuietSpellForTesting();
        QCOMPARE(refreshes.count(), 0);

        schedule.setRunning(true);
        schedule.textChanged();
        schedule.setRunning(false);  // closed, or the check box turned off
        QVERIFY(!schedule.refreshWaiting());
        schedule.endQuietSpellForTesting();
        QCOMPARE(refreshes.count(), 0);

        // A change waiting behind a load is dropped too.
        schedule.setRunning(true);
        schedule.refreshNow();
        schedule.textChanged();
        schedule.endQuietSpellForTesting();
        QVERIFY(schedule.refreshWaiting());
        schedule.setRunning(false);
        schedule.loadFinished();
        QCOMPARE(refreshes.count(), 1);
    }

    void refreshNowSkipsTheSpellButNotALoadInFlight() {
        RefreshSchedule schedule(kSpell);
        QSignalSpy refreshes(&schedule, &RefreshSchedule::refresh);
        // F5 refreshes the open preview also when it does not follow typing.
        schedule.refreshNow();
        QCOMPARE(refreshes.count(), 1);
        schedule.refreshNow();
        QCOMPARE(refreshes.count(), 1);
        schedule.loadFinished();
        QCOMPARE(refreshes.count(), 2);
    }

    void aLoadTheScheduleDidNotStartChangesNothing() {
        RefreshSchedule schedule(kSpell);
        QSignalSpy refreshes(&schedule, &RefreshSchedule::refresh);
        schedule.setRunning(true);
        schedule.loadFinished();  // a dropped file, or the preview command's own load
        QVERIFY(!schedule.loadInFlight());
        schedule.textChanged();
        schedule.endQuietSpellForTesting();
        QCOMPARE(refreshes.count(), 1);
    }

    // The one real-timer case: the spell ends by itself.
    void theQuietSpellEndsOnItsOwn() {
        RefreshSchedule schedule(10ms);
        QSignalSpy refreshes(&schedule, &RefreshSchedule::refresh);
        schedule.setRunning(true);
        schedule.textChanged();
        QVERIFY(refreshes.wait(10000));
        QCOMPARE(refreshes.count(), 1);
    }
};

QTEST_GUILESS_MAIN(RefreshScheduleTest)
#include "refreshschedule_test.moc"
