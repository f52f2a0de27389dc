// Where a window stored on other screens comes back: the title bar stays
// reachable on the screens there are now.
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
        const QList<QRect> one{QRect(0, 0, 1920, 1080)};
        // A second screen to the left of the first, lower down.
        const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(-1280, 200, 1280, 1024)};
        QTest::newRow("on the screen") << QPoint(200, 112) << one << QPoint(200, 112);
        QTest::newRow("partly off to the right, grip left")
            << QPoint(1700, 500) << one << QPoint(1700, 500);
        QTest::newRow("far right") << QPoint(99999, 500) << one << QPoint(1820, 500);
        QTest::newRow("far left") << QPoint(-99999, 500) << one << QPoint(-702, 500);
        QTest::newRow("title bar above the screen") << QPoint(200, -10) << one << QPoint(200, 0);
        QTest::newRow("below the screen") << QPoint(200, 5000) << one << QPoint(200, 1050);
        QTest::newRow("on a second screen") << QPoint(-1000, 300) << two << QPoint(-1000, 300);
        // Nothing of the window on any screen: onto the first one.
        QTest::newRow("removed screen") << QPoint(-3000, 100) << two << QPoint(-702, 100);
        QTest::newRow("mostly on the second screen")
            << QPoint(-1500, 1210) << two << QPoint(-1500, 1194);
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
