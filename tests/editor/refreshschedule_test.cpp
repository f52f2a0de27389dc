// The live preview's timing: one refresh after a quiet spell, at most one
// load in flight, and the changes made meanwhile folded into one refresh.
#include "preview/RefreshSchedule.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

constexpr auto kSpell = 60ms;

// Lets the event loop run for a while without a refresh being due.
void Idle(std::chrono::milliseconds time) {
    QTest::qWait(int(time.count()));
}

}  // namespace

class RefreshScheduleTest : public QObject {
    Q_OBJECT

private slots:
    void burstOfChangesGivesOneRefreshAfterTheLastOne() {
        RefreshSchedule schedule(kSpell);
        QSignalSpy refreshes(&schedule, &RefreshSchedule::refresh);
        schedule.setRunning(true);
        QElapsedTimer sinceLast;
        for (int i = 0; i < 5; ++i) {
            schedule.textChanged();
            sinceLast.start();
            Idle(kSpell / 3);  // typing faster than the spell
        }
        QCOMPARE(refreshes.count(), 0);
        QTRY_COMPARE(refreshes.count(), 1);
        QVERIFY(sinceLast.elapsed() >= kSpell.count());
        QVERIFY(schedule.loadInFlight());
        Idle(kSpell * 2);
        QCOMPARE(refreshes.count(), 1);
    }

    void changesDuringALoadWaitForItAndComeOutAsOne() {
        RefreshSchedule schedule(kSpell);
        QSignalSpy refreshes(&schedule, &RefreshSchedule::refresh);
        schedule.setRunning(true);
        schedule.textChanged();
        QTRY_COMPARE(refreshes.count(), 1);

        // The load is slow: three quiet spells pass while it is on its way.
        for (int i = 0; i < 3; ++i) {
            schedule.textChanged();
            Idle(kSpell * 2);
        }
        QCOMPARE(refreshes.count(), 1);
        QVERIFY(schedule.refreshWaiting());

        schedule.loadFinished();  // the newest text goes out at once
        QCOMPARE(refreshes.count(), 2);
        schedule.loadFinished();
        Idle(kSpell * 2);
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
        QTRY_COMPARE(refreshes.count(), 2);
    }

    void nothingWhileNotRunningAndStoppingDropsWhatWaits() {
        RefreshSchedule schedule(kSpell);
        QSignalSpy refreshes(&schedule, &RefreshSchedule::refresh);
        schedule.textChanged();  // the preview is closed
        Idle(kSpell * 2);
        QCOMPARE(refreshes.count(), 0);

        schedule.setRunning(true);
        schedule.textChanged();
        schedule.setRunning(false);  // closed, or the check box turned off
        Idle(kSpell * 2);
        QCOMPARE(refreshes.count(), 0);

        // A change waiting behind a load is dropped too.
        schedule.setRunning(true);
        schedule.refreshNow();
        schedule.textChanged();
        Idle(kSpell * 2);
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
        QTRY_COMPARE(refreshes.count(), 1);
    }
};

QTEST_GUILESS_MAIN(RefreshScheduleTest)
#include "refreshschedule_test.moc"
