// Where a window stored on other screens comes back: a reachable title bar
// stays where it was; a window off every screen comes wholly onto the
// nearest one.
#include "platform/OnScreen.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<QRect>)

class OnScreenTest : public QObject {
    Q_OBJECT

private slots:
    void reachablePosition_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("expected");
        // The window is 802 x 606.
        const QList<QRect> one{QRect(0, 0, 1920, 1080)};
        const QList<QRect> laptop{QRect(0, 0, 1366, 740)};
        const QList<QRect> tiny{QRect(0, 0, 800, 600)};
        const QList<QRect> wide{QRect(0, 0, 2560, 500)};
        // A second screen to the left of the first, lower down.
        const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(-1280, 200, 1280, 1024)};
        // A larger second screen to the right.
        const QList<QRect> right{QRect(0, 0, 1366, 740), QRect(1366, 0, 2560, 1440)};

        // The title bar can be reached: the window stays.
        QTest::newRow("on the screen") << QPoint(200, 112) << one << QPoint(200, 112);
        QTest::newRow("partly off to the right, grip left")
            << QPoint(1700, 500) << one << QPoint(1700, 500);
        QTest::newRow("on a second screen") << QPoint(-1000, 300) << two << QPoint(-1000, 300);

        // Off every screen: wholly on the nearest one, as near as it can be.
        QTest::newRow("far off, left and below") << QPoint(-30000, 50000) << one << QPoint(0, 474);
        QTest::newRow("far off, laptop") << QPoint(-30000, 50000) << laptop << QPoint(0, 134);
        QTest::newRow("far right") << QPoint(99999, 300) << one << QPoint(1118, 300);
        QTest::newRow("far left") << QPoint(-99999, 300) << one << QPoint(0, 300);
        QTest::newRow("title bar above the screen") << QPoint(200, -10) << one << QPoint(200, 0);
        QTest::newRow("title bar below the screen") << QPoint(200, 1070) << one << QPoint(200, 474);
        QTest::newRow("far off, the left screen nearer")
            << QPoint(-30000, 50000) << two << QPoint(-1280, 618);
        QTest::newRow("far off, the first screen nearer")
            << QPoint(99999, 50000) << two << QPoint(1118, 474);
        QTest::newRow("where a removed screen was")
            << QPoint(-3000, 100) << two << QPoint(-1280, 200);
        QTest::newRow("mostly on the second screen")
            << QPoint(-1500, 1210) << two << QPoint(-1280, 618);
        QTest::newRow("far off, right screen with its own origin")
            << QPoint(30000, 50000) << right << QPoint(3124, 834);
        QTest::newRow("far off, above the small screen")
            << QPoint(100, -50000) << right << QPoint(100, 0);

        // Larger than the screen: its top left corner on it.
        QTest::newRow("screen smaller than the window")
            << QPoint(-30000, 50000) << tiny << QPoint(0, 0);
        QTest::newRow("screen lower than the window")
            << QPoint(-30000, 50000) << wide << QPoint(0, 0);
        QTest::newRow("screen lower than the window, stored across it")
            << QPoint(1000, 5000) << wide << QPoint(1000, 0);

        QTest::newRow("no screens known")
            << QPoint(-3000, 100) << QList<QRect>{} << QPoint(-3000, 100);
    }

    void reachablePosition() {
        QFETCH(QPoint, stored);
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, expected);
        QCOMPARE(onscreen::ReachablePosition(stored, QSize(802, 606), screens), expected);
    }
};

QTEST_GUILESS_MAIN(OnScreenTest)
#include "onscreen_test.moc"
