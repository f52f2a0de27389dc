// Where the preview window first opens: beside the main window on its
// screen, never over the editor's text, over screens of several sizes.
#include "preview/WindowPlacement.h"

#include <QtTest>

#include <optional>

// Checks the position worked out for the preview window against a table of screen layouts. Each
// row gives the screens, the main window's corner and the expected corner, or no value where no
// place fits. The test body builds both rectangles from that corner, compares the answer, then
// checks on its own that the window misses the text and lies on one screen.
Q_DECLARE_METATYPE(std::optional<QPoint>)

namespace {

// The main window's outer frame at the program's default place, and its
// editor inside it, as the fixed classic window lays them out.
QRect MainFrame(QPoint at) {
    return QRect(at, QSize(802, 606));
}
// Moves with the frame: for a main window at x 200 the text covers x 444 to 991.
QRect EditorText(QPoint at) {
    return QRect(at + QPoint(244, 155), QSize(548, 385));
}

constexpr QSize kPreview(741, 446);

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void besideTheMainWindow_data() {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("mainAt");
        // An optional can be a column type only because of the metatype declaration at the top.
        QTest::addColumn<std::optional<QPoint>>("expected");
        const QRect fullHd(0, 0, 1920, 1040);
        QTest::newRow("1920: to the right, level with it")
            << QList<QRect>{fullHd} << QPoint(200, 112) << std::optional(QPoint(1002, 112));
        // On the right 1100 + 802 + 741 passes 1920, so the left is taken: 1100 - 741 = 359.
        QTest::newRow("1920, main window on the right: to the left")
            << QList<QRect>{fullHd} << QPoint(1100, 112) << std::optional(QPoint(359, 112));
        // Left would start at 500 - 741 = -241, so it is held at 0. The preview then ends at x
        // 740, just short of the text at 744.
        QTest::newRow("1920, main window in the middle: left, over its edge, not its text")
            << QList<QRect>{fullHd} << QPoint(500, 300) << std::optional(QPoint(0, 300));
        QTest::newRow("2560 x 1440: to the right")
            << QList<QRect>{QRect(0, 0, 2560, 1400)} << QPoint(200, 112)
            << std::optional(QPoint(1002, 112));
        // The height is limited to 1040 - 446 = 594.
        QTest::newRow("low main window: kept on the screen in height")
            << QList<QRect>{fullHd} << QPoint(200, 900) << std::optional(QPoint(1002, 594));
        // Held at the left edge it would cover text starting at x 344, so it goes below: 100 + 606
        // = 706.
        QTest::newRow("portrait 1080 x 1920: below")
            << QList<QRect>{QRect(0, 0, 1080, 1880)} << QPoint(100, 100)
            << std::optional(QPoint(100, 706));
        QTest::newRow("1366 x 768: no room, placed as before")
            << QList<QRect>{QRect(0, 0, 1366, 728)} << QPoint(200, 112) << std::optional<QPoint>();
        QTest::newRow("1280 x 1024: no room beside nor below")
            << QList<QRect>{QRect(0, 0, 1280, 984)} << QPoint(200, 112) << std::optional<QPoint>();
        QTest::newRow("second screen: beside the main window there")
            << QList<QRect>{QRect(0, 0, 1280, 984), QRect(1280, 0, 1920, 1040)} << QPoint(1400, 50)
            << std::optional(QPoint(2202, 50));
        // The right side would straddle both screens.
        QTest::newRow("main window at the right edge of the first screen: that screen's left")
            << QList<QRect>{fullHd, QRect(1920, 0, 1920, 1040)} << QPoint(1110, 112)
            << std::optional(QPoint(369, 112));
        QTest::newRow("screen smaller than the preview")
            << QList<QRect>{QRect(0, 0, 700, 400)} << QPoint(0, 0) << std::optional<QPoint>();
        QTest::newRow("no screen") << QList<QRect>{} << QPoint(0, 0) << std::optional<QPoint>();
    }

    void besideTheMainWindow() {
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, mainAt);
        QFETCH(std::optional<QPoint>, expected);
        const std::optional<QPoint> at =
            placement::BesideMainWindow(MainFrame(mainAt), EditorText(mainAt), kPreview, screens);
        QCOMPARE(at, expected);
        if (!at)
            return;
        const QRect window(*at, kPreview);
        QVERIFY(!window.intersects(EditorText(mainAt)));
        bool onOneScreen = false;
        // One screen must hold the whole window; two sharing it do not count.
        for (const QRect& screen : screens)
            onOneScreen = onOneScreen || screen.contains(window);
        QVERIFY(onOneScreen);
    }
};

QTEST_GUILESS_MAIN(WindowPlacementTest)
#include "windowplacement_test.moc"
