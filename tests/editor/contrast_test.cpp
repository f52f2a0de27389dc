// Contrast as WCAG 2 measures it, and the program's own colours (tag
// colouring, the spell underline, the link captions) at 4.5:1 or more on
// the default background and on a dark one.
#include "widgets/Contrast.h"
#include "spell/SpellUnderliner.h"
#include "widgets/ClickableLabel.h"
#include "widgets/TagHighlighter.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QtTest>

namespace {

// A dark desktop as Fusion's users set it up.
QPalette DarkPalette() {
    // setColor without a colour group sets the active, inactive and disabled groups alike, so the
    // checks get the same colours whichever group is current. Roles not set here keep what the
    // default constructor gives.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x2A, 0x82, 0xDA));
    return dark;
}

}  // namespace

// Each slot with a twin ending in _data runs once for every row the twin adds, and QFETCH picks
// the row's values by column name. A failed QVERIFY or QCOMPARE returns from the slot, so later
// checks of that row are skipped.
class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    void ratiosAsWcagGivesThem_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance: white is 1 and
        // black 0, so 1.05 / 0.05 = 21, the largest value possible.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("equal") << QColor(0x12, 0x34, 0x56) << QColor(0x12, 0x34, 0x56) << 1.0;
        // #777 has a luminance of about 0.184, so 1.05 / 0.234 gives 4.48. The row pins the side
        // of the limit where a near miss must not be rounded up to 4.5.
        QTest::newRow("#777 on white, just under AA")
            << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
        QTest::newRow("pure blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.59;
    }

    void ratiosAsWcagGivesThem() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The table holds ratios rounded to two decimals, hence the tolerance. Pure red, for
        // example, comes to 1.05 / 0.2626 = 3.998 against the 4.0 listed.
        QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(ContrastRatio(a, b))));
    }

    void readableOnKeepsWhatReadsAndMendsWhatDoesNot_data() {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white);
        QTest::newRow("red on black") << QColor(Qt::red) << QColor(Qt::black);
        QTest::newRow("blue on dark grey") << QColor(Qt::blue) << QColor(0x35, 0x35, 0x35);
        // White on #777 reaches only 4.48 while black reaches 4.69, so a readable grey has to be
        // found on the dark side. Grey has no hue, so this row skips the hue check.
        QTest::newRow("grey on mid grey") << QColor(0x80, 0x80, 0x80) << QColor(0x77, 0x77, 0x77);
        QTest::newRow("yellow on white") << QColor(Qt::yellow) << QColor(Qt::white);
        QTest::newRow("black on white stays") << QColor(Qt::black) << QColor(Qt::white);
    }

    void readableOnKeepsWhatReadsAndMendsWhatDoesNot() {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        const QColor got = ReadableOn(wanted, background);
        QVERIFY2(ContrastRatio(got, background) >= kReadableContrast,
                 qPrintable(got.name() + " " + QString::number(ContrastRatio(got, background))));
        // The wanted colour's own ratio decides which rule applies. Red on black has 5.25 and must
        // come back unchanged; red on white has 4.0 and may change, but its hue may move by 2
        // degrees at most. Greys are left out because hslHue() gives -1 for them.
        if (ContrastRatio(wanted, background) >= kReadableContrast)
            QCOMPARE(got, wanted);
        else if (wanted.hslSaturation() > 0)  // the hue is kept
            QVERIFY(std::abs(got.hslHue() - wanted.hslHue()) <= 2);
    }

    void programColoursRead_data() {
        QTest::addColumn<QColor>("background");
        QTest::newRow("default white editor") << QColor(Qt::white);
        QTest::newRow("dark editor") << QColor(0x1E, 0x1E, 0x1E);
        QTest::newRow("black editor") << QColor(Qt::black);
        // Where the light and the dark colours meet: either must still read.
        QTest::newRow("mid grey editor") << QColor(0x80, 0x80, 0x80);
        QTest::newRow("user's pale yellow") << QColor(0xFF, 0xFF, 0xE0);
    }

    void programColoursRead() {
        QFETCH(QColor, background);
        using Part = TagHighlighter::Part;
        QStringList ratios;
        // The parts are listed by hand, so a part added to the highlighter is checked only once it
        // is added here too.
        for (auto [part, name] :
             {std::pair{Part::OpeningTag, "opening tag"},
              std::pair{Part::ClosingTag, "closing tag"}, std::pair{Part::Parameter, "parameter"},
              std::pair{Part::Smiley, "smiley"}, std::pair{Part::ListItem, "list item"}}) {
            const QColor colour = TagHighlighter::colourOf(part, background);
            const double ratio = ContrastRatio(colour, background);
            ratios << QStringLiteral("%1 %2 %3").arg(name, colour.name()).arg(ratio, 0, 'f', 2);
            // The entry just appended serves as the message, so a failure names the part, its
            // colour and its ratio. The summary below is printed only when every colour has
            // passed.
            QVERIFY2(ratio >= kReadableContrast, qPrintable(ratios.last()));
        }
        const QColor underline = SpellUnderliner::UnderlineColour(background);
        const double ratio = ContrastRatio(underline, background);
        ratios
            << QStringLiteral("spell underline %1 %2").arg(underline.name()).arg(ratio, 0, 'f', 2);
        QVERIFY2(ratio >= kReadableContrast, qPrintable(ratios.last()));
        qInfo("%s on %s: %s", QTest::currentDataTag(), qPrintable(background.name()),
              qPrintable(ratios.join(", ")));
    }

    void captionsAndWarningsRead_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("default palette") << QApplication::style()->standardPalette();
        QTest::newRow("dark palette") << DarkPalette();
    }

    void captionsAndWarningsRead() {
        QFETCH(QPalette, palette);
        const QColor caption = ClickableLabel::CaptionColour(palette);
        const QColor window = palette.color(QPalette::Window);
        const double ratio = ContrastRatio(caption, window);
        // Logged before the check, so the figures are in the output even when the check fails.
        qInfo("link caption %s on %s: %.2f", qPrintable(caption.name()), qPrintable(window.name()),
              ratio);
        QVERIFY(ratio >= kReadableContrast);
        // The red of the find bar's and the counts' warnings on the same ground.
        const QColor warning = WarningColour(palette);
        qInfo("warning %s on %s: %.2f", qPrintable(warning.name()), qPrintable(window.name()),
              ContrastRatio(warning, window));
        QVERIFY(ContrastRatio(warning, window) >= kReadableContrast);
        // Hue 0 is red. A warning made readable by turning it white, black or grey would have hue
        // -1 and fail here.
        QCOMPARE(warning.hslHue(), 0);
    }
};

// The macro creates the QApplication before the tests run, which QApplication::style() in the
// palette rows depends on.
QTEST_MAIN(ContrastTest)
#include "contrast_test.moc"
