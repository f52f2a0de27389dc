// The items a viewer's keyboard and screen reader walk: found in a page, named,
// and stepped through with the arrow keys.
#include "widgets/ViewerItems.h"

#include <QTextDocument>
#include <QtTest>

class ViewerItemsTest : public QObject {
    Q_OBJECT

private slots:
    void linksAreItemsAndAPictureWithItsCaptionIsOne() {
        QTextDocument page;
        // As the all-smileys page has them: the picture, then its code as a
        // caption in the next cell, both linked to the code.
        page.setHtml(QStringLiteral(
            "<table><tr><td><a href=\":)\"><img src=\"a.gif\" title=\":)\" alt=\"Улыбка\"></a></td>"
            "<td><a href=\":)\">:)</a></td>"
            "<td><a href=\":(\"><img src=\"b.gif\" title=\":(\" alt=\":(\"></a></td></tr></table>"
            "<p>Text <a href=\"[b][/b]\">Полужирный</a> and <a href=\":)\">:)</a></p>"));
        const QList<ViewerItem> items = FindViewerItems(page, ViewerItemKind::Links);
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0].target, ":)");
        QCOMPARE(items[0].ranges.size(), 2);
        QCOMPARE(ViewerItemName(items[0], ViewerItemKind::Links), u"Улыбка :)"_qs);
        // No meaning in the file: the code alone.
        QCOMPARE(ViewerItemName(items[1], ViewerItemKind::Links), ":(");
        QCOMPARE(ViewerItemName(items[2], ViewerItemKind::Links), u"Полужирный"_qs);
        QCOMPARE(items[2].target, "[b][/b]");
        // The same target again after other text is an item of its own.
        QCOMPARE(items[3].target, ":)");
    }

    void picturesAreItemsNamedByTheirTitle() {
        QTextDocument page;
        page.setHtml(
            QStringLiteral("<img src=\"a.gif\" title=\"red\"><img src=\"a.gif\" alt=\"#00FF00\">"
                           "<img src=\"a.gif\"><a href=\"x\">link</a>"));
        const QList<ViewerItem> items = FindViewerItems(page, ViewerItemKind::Pictures);
        QCOMPARE(items.size(), 3);
        QCOMPARE(ViewerItemName(items[0], ViewerItemKind::Pictures), "red");
        QCOMPARE(ViewerItemName(items[1], ViewerItemKind::Pictures), "#00FF00");
        QVERIFY(!ViewerItemName(items[2], ViewerItemKind::Pictures).isEmpty());
        QVERIFY(FindViewerItems(page, ViewerItemKind::None).isEmpty());
    }

    void arrowsStepThroughAGrid_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("to");
        // Two full rows of three and a short third row of one:
        //   0 1 2
        //   3 4 5
        //   6
        QTest::newRow("next") << 0 << int(ItemStep::Next) << 1;
        QTest::newRow("next wraps into the next row") << 2 << int(ItemStep::Next) << 3;
        QTest::newRow("next stops at the end") << 6 << int(ItemStep::Next) << 6;
        QTest::newRow("previous stops at the start") << 0 << int(ItemStep::Previous) << 0;
        QTest::newRow("down keeps the column") << 1 << int(ItemStep::Down) << 4;
        QTest::newRow("down to a short row: the nearest") << 5 << int(ItemStep::Down) << 6;
        QTest::newRow("down from the last row stays") << 6 << int(ItemStep::Down) << 6;
        QTest::newRow("up keeps the column") << 5 << int(ItemStep::Up) << 2;
        QTest::newRow("up from the first row stays") << 1 << int(ItemStep::Up) << 1;
        QTest::newRow("first") << 4 << int(ItemStep::First) << 0;
        QTest::newRow("last") << 1 << int(ItemStep::Last) << 6;
        QTest::newRow("none chosen yet: the first") << -1 << int(ItemStep::Down) << 0;
    }

    void arrowsStepThroughAGrid() {
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, to);
        QList<QRect> grid;
        for (int i = 0; i < 7; ++i)
            grid << QRect((i % 3) * 30, (i / 3) * 30, 20, 20);
        QCOMPARE(StepToItem(grid, from, ItemStep(step)), to);
    }

    void noItemsNoStep() { QCOMPARE(StepToItem({}, 0, ItemStep::Next), -1); }
};

QTEST_MAIN(ViewerItemsTest)
#include "vieweritems_test.moc"
