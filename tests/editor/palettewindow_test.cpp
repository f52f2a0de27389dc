// The colour palette window: its shape, where it opens, what a click on a
// swatch inserts, and a missing palette file.
#include "palette/PaletteWindow.h"
#include "FakeEditor.h"
#include "platform/ProgramFolder.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

// Where the picture with the given title text sits, in viewport coordinates;
// every picture's rectangle when title is null.
QList<QRect> PictureRects(HtmlViewer& viewer, const QString& title = QString()) {
    // Rectangles come in document order. Positions are read from the finished layout, so a test
    // that needs them opens the window and waits for it to be exposed first.
    QList<QRect> rects;
    QTextDocument* document = viewer.document();
    for (QTextBlock block = document->begin(); block != document->end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            // A null title lets all pictures through, while an empty one that is not null matches
            // just the pictures whose title is empty.
            if (!title.isNull() && image.stringProperty(QTextFormat::ImageTitle) != title)
                continue;
            // Pictures sit on the base line of their line of text.
            const int offset = fragment.position() - block.position();
            const QTextLine line = block.layout()->lineForTextPosition(offset);
            const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
            const int width = qRound(image.width());
            const int height = qRound(image.height());
            // The bottom edge lies on the base line, so the top is the line's top plus its ascent,
            // less the picture's height. With a line at 4, an ascent of 20 and a height of 16, the
            // top is at 8.
            const QPointF topLeft(blockRect.x() + line.cursorToX(offset),
                                  blockRect.y() + line.y() + line.ascent() - height);
            const QPoint scrolled(viewer.horizontalScrollBar()->value(),
                                  viewer.verticalScrollBar()->value());
            // Layout positions are relative to the document; taking off the scroll offset turns
            // them into the viewport positions that Click expects.
            const QPoint corner = topLeft.toPoint() - scrolled;
            rects << QRect(corner, QSize(width, height));
        }
    }
    return rects;
}

// The point (-1, -1) means that no picture has this title. The caller checks x before clicking, so
// a missing swatch fails there.
QPoint Swatch(HtmlViewer& viewer, const QString& title) {
    const QList<QRect> rects = PictureRects(viewer, title);
    return rects.isEmpty() ? QPoint(-1, -1) : rects.first().center();
}

// The parent folder is made first, because opening a file for writing does not create it. A failed
// QVERIFY leaves just this helper: the test is marked as failed, but its caller runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// A test calls Create for its palette, opens it, finds a swatch with PictureRects and clicks
// there; the result is read from the fake editor's text and calls. The main window from init has a
// fixed place, because the expected palette positions are worked out from it.
class PaletteWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void isASmallFramelessWindowOnTop();
    void allSwatchesFitTheWindow();
    void placedAgainstTheMainWindowAtCreationAndEachOpening();
    void swatchClickWrapsSelectionAndHides_data();
    void swatchClickWrapsSelectionAndHides();
    void titleTextRulesGiveTheColour_data();
    void titleTextRulesGiveTheColour();
    void clickBesideTheSwatchesDoesNothing();
    void missingPaletteFileIsReportedAndLeavesItEmpty();

private:
    // The palette as start-up creates it, with the current directory at dataFolder.
    void Create(const QString& dataFolder);
    void Click(Qt::MouseButton button, QPoint at);
    // Needs a palette from Create; the viewer is found by its object name.
    HtmlViewer* Viewer() const { return palette_->findChild<HtmlViewer*>("PaletteViewer"); }

    QString oldCurrent_;
    std::unique_ptr<QWidget> main_;
    // The palette keeps a pointer to this editor. Members are destroyed in reverse order, so
    // standing before palette_ the editor outlives it.
    FakeEditor editor_;
    std::unique_ptr<PaletteWindow> palette_;
    QStringList errors_;
};

void PaletteWindowTest::init() {
    oldCurrent_ = QDir::currentPath();
    errors_.clear();
    // A new fake drops the text and calls of the test before. The expected results rely on its
    // starting with "abc" selected.
    editor_ = FakeEditor();
    OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
    main_ = std::make_unique<QWidget>();
    main_->resize(800, 600);
    main_->move(200, 112);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void PaletteWindowTest::cleanup() {
    // The palette was given pointers to the main window and the editor, so it goes before the main
    // window does.
    palette_.reset();
    main_.reset();
    OverrideErrorBoxForTesting({});
    programfolder::OverrideForTesting(QString());
    QDir::setCurrent(oldCurrent_);
}

void PaletteWindowTest::Create(const QString& dataFolder) {
    // The program folder holds the data; the current directory is elsewhere,
    // as when the program is started from another directory.
    programfolder::OverrideForTesting(dataFolder);
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    // Built while the current directory is an empty folder, so the palette file is found only if
    // its path is taken from the program folder.
    palette_ = std::make_unique<PaletteWindow>(main_.get(), &editor_);
    // Has to come before "elsewhere" is destroyed at the end of the function: the process would
    // otherwise be left in a removed directory, and some systems refuse to remove the current one.
    QDir::setCurrent(oldCurrent_);
}

// Mouse events of a scrolling view arrive at its viewport, so the events go there and "at" is in
// viewport coordinates. The pointer is moved first, so the viewer has seen it at that place before
// the button goes down.
void PaletteWindowTest::Click(Qt::MouseButton button, QPoint at) {
    QWidget* viewport = Viewer()->viewport();
    QTest::mouseMove(viewport, at);
    QTest::mouseClick(viewport, button, {}, at);
}

void PaletteWindowTest::isASmallFramelessWindowOnTop() {
    Create(QUILLMARK_SOURCE_DIR "/data");
    QVERIFY(palette_->isHidden());
    QCOMPARE(palette_->size(), QSize(152, 101));
    QVERIFY(palette_->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(palette_->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(palette_->windowTitle(), u"Цвет шрифта"_qs);
    QCOMPARE(Viewer()->objectName(), QStringLiteral("PaletteViewer"));
    palette_->open();
    QCOMPARE(Viewer()->geometry(), palette_->rect());
}

void PaletteWindowTest::allSwatchesFitTheWindow() {
    // The window neither scrolls nor grows: every colour must be reachable.
    Create(QUILLMARK_SOURCE_DIR "/data");
    palette_->open();
    QVERIFY(QTest::qWaitForWindowExposed(palette_.get()));
    HtmlViewer* viewer = Viewer();
    // The scroll offset is already taken off, so a swatch that could be reached only by scrolling
    // lies outside the viewport and fails the check below.
    const QList<QRect> swatches = PictureRects(*viewer);
    QCOMPARE(swatches.size(), 32);
    for (const QRect& swatch : swatches)
        QVERIFY2(viewer->viewport()->rect().contains(swatch),
                 qPrintable(QStringLiteral("%1,%2").arg(swatch.x()).arg(swatch.y())));
}

void PaletteWindowTest::placedAgainstTheMainWindowAtCreationAndEachOpening() {
    Create(QUILLMARK_SOURCE_DIR "/data");
    const QPoint mainCorner = main_->frameGeometry().topLeft();
    // Checked first, so that a main window put elsewhere by the window system fails here and not
    // in the numbers below. The palette belongs 370 to the right and 150 below this corner: 200 +
    // 370 = 570 and 112 + 150 = 262. After the move to (300, 150) the same offsets give (670,
    // 300).
    QCOMPARE(mainCorner, QPoint(200, 112));
    QCOMPARE(palette_->frameGeometry().topLeft(), QPoint(570, 262));

    palette_->open();
    QVERIFY(palette_->isVisible());
    QCOMPARE(palette_->frameGeometry().topLeft(), QPoint(570, 262));

    // Moving the main window leaves the open palette where it is ...
    main_->move(300, 150);
    QCOMPARE(palette_->frameGeometry().topLeft(), QPoint(570, 262));
    // ... and pressing the button again places the same window anew.
    palette_->open();
    QCOMPARE(palette_->frameGeometry().topLeft(), QPoint(670, 300));
}

void PaletteWindowTest::swatchClickWrapsSelectionAndHides_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
}

void PaletteWindowTest::swatchClickWrapsSelectionAndHides() {
    QFETCH(Qt::MouseButton, button);
    Create(QUILLMARK_SOURCE_DIR "/data");
    palette_->open();
    QVERIFY(QTest::qWaitForWindowExposed(palette_.get()));
    const QPoint red = Swatch(*Viewer(), "red");
    QVERIFY(red.x() >= 0);

    Click(button, red);

    QCOMPARE(editor_.text, QStringLiteral("[color=red]abc[/color]"));
    // The tags around the selection have to arrive as one call to the editor, not as several.
    QCOMPARE(editor_.calls.size(), 1);
    QVERIFY(palette_->isHidden());
}

void PaletteWindowTest::titleTextRulesGiveTheColour_data() {
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("expected");
    // An empty title counts as none, so the alt text gives the colour.
    QTest::newRow("empty title, alt") << R"(title="" alt="blue")"
                                      << "[color=blue]abc[/color]";
    // The line break at the end of the alt text must not get into the tag.
    QTest::newRow("alt ending in CR LF") << "alt=\"#00FF00\r\n\""
                                         << "[color=#00FF00]abc[/color]";
    // With neither attribute the click still inserts the tags, with nothing after the equals sign.
    QTest::newRow("neither") << ""
                             << "[color=]abc[/color]";
}

void PaletteWindowTest::titleTextRulesGiveTheColour() {
    QFETCH(QString, attributes);
    QFETCH(QString, expected);
    QTemporaryDir data;
    QImage swatch(16, 16, QImage::Format_RGB32);
    swatch.fill(Qt::blue);
    // Saving an image does not create folders, so the path is made first. The page then names the
    // picture relative to its own folder, Program.
    QDir().mkpath(data.filePath("Program/palette"));
    QVERIFY(swatch.save(data.filePath("Program/palette/one.png")));
    WriteFile(
        data.filePath("Program/palette.mlt"),
        QStringLiteral(
            "<html><body><img src=\"palette/one.png\" width=\"16\" height=\"16\" %1></body></html>")
            .arg(attributes)
            .toLatin1());
    Create(data.path());
    palette_->open();
    QVERIFY(QTest::qWaitForWindowExposed(palette_.get()));
    // Asked for without a title, because the rows have an empty title or none to search by.
    const QList<QRect> swatches = PictureRects(*Viewer());
    QCOMPARE(swatches.size(), 1);

    Click(Qt::LeftButton, swatches.first().center());

    QCOMPARE(editor_.text, expected);
}

void PaletteWindowTest::clickBesideTheSwatchesDoesNothing() {
    Create(QUILLMARK_SOURCE_DIR "/data");
    palette_->open();
    QVERIFY(QTest::qWaitForWindowExposed(palette_.get()));
    // Below the four rows of swatches there is only white ground.
    Click(Qt::LeftButton, QPoint(75, 95));
    QCOMPARE(editor_.calls.size(), 0);
    QVERIFY(palette_->isVisible());
}

void PaletteWindowTest::missingPaletteFileIsReportedAndLeavesItEmpty() {
    QTemporaryDir empty;
    palette_.reset();
    Create(empty.path());

    // The one message comes from creating the palette, before it is ever opened.
    QCOMPARE(errors_.size(), 1);
    QVERIFY(errors_[0].contains(QStringLiteral("Program/palette.mlt")));
    QVERIFY(palette_->frameGeometry().topLeft() != QPoint(570, 262));  // not placed at start-up
    QVERIFY(palette_->isHidden());

    // Opening still places the window by the main one, even with nothing to show, and a click into
    // the empty view must not reach the editor.
    palette_->open();
    QCOMPARE(palette_->frameGeometry().topLeft(), QPoint(570, 262));
    QVERIFY(PictureRects(*Viewer()).isEmpty());
    Click(Qt::LeftButton, QPoint(20, 20));
    QCOMPARE(editor_.calls.size(), 0);
}

QTEST_MAIN(PaletteWindowTest)
#include "palettewindow_test.moc"
