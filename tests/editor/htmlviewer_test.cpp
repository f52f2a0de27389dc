// The HTML viewer: loading Windows-1251 pages, raw link targets, picture
// title text, picture events, following links, and where links lead.
#include "widgets/HtmlViewer.h"
#include "platform/FileError.h"
#include "widgets/ErrorBox.h"
#include "widgets/LinkTarget.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

// QVERIFY expands to a return on failure, so a helper using it has to return void. A failure here
// leaves only this helper: the test is marked failed, but its caller carries on with the next
// statement.
void WriteCp1251(const QString& path, const QString& html) {
    QStringEncoder encoder("windows-1251");
    // encode() hands back a lazy proxy, and storing it in a QByteArray is what runs the
    // conversion. hasError() below has an answer only after that, and it is set when a character
    // does not exist in the code page.
    const QByteArray bytes = encoder.encode(html);
    QVERIFY(!encoder.hasError());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed by its destructor on return, so a caller can load the page
    // straight away.
    file.write(bytes);
}

// QImage::save creates no folders, hence the mkpath, and it picks the format from the suffix of
// the path. Callers also rely on this to create a subfolder before they write a page into it.
void WritePicture(const QString& path, QColor colour) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

// The middle, in viewport coordinates, of the first run of the document whose
// format passes `matches`; (-1, -1) when there is none.
QPoint PointOf(HtmlViewer& viewer, const std::function<bool(const QTextCharFormat&)>& matches) {
    // Walks blocks and, in each, the runs of equal character format, so the first match in
    // document order wins. The answer depends on the current scroll position and layout: take a
    // point again after loading or scrolling. A matched run should fit on one line, because the x
    // values of its two ends are averaged.
    QTextDocument* document = viewer.document();
    for (QTextBlock block = document->begin(); block != document->end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!matches(fragment.charFormat()))
                continue;
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            const QRect start = viewer.cursorRect(cursor);
            cursor.setPosition(fragment.position() + fragment.length());
            const QRect end = viewer.cursorRect(cursor);
            // A run from x 20 to x 60 gives 40. The cursor is as tall as its line, and beside a 32
            // pixel picture the words sit at the foot of that line. Measuring 8 up from the bottom
            // therefore hits both words and pictures, where the middle of the line could pass
            // above the words.
            return QPoint((start.x() + end.x()) / 2, end.bottom() - 8);
        }
    }
    return {-1, -1};
}

// Compares with the src exactly as the page wrote it, not with a resolved path. When several
// pictures share a src, the first is found.
QPoint PictureNamed(HtmlViewer& viewer, const QString& src) {
    return PointOf(viewer, [&](const QTextCharFormat& f) {
        return f.isImageFormat() && f.toImageFormat().name() == src;
    });
}

// Skips pictures inside a link, so a hit is on the link's text. The href is compared after the
// HTML parser has undone any escapes.
QPoint LinkTo(HtmlViewer& viewer, const QString& href) {
    return PointOf(viewer, [&](const QTextCharFormat& f) {
        return !f.isImageFormat() && f.anchorHref() == href;
    });
}

// Qt drops a move to where the pointer already is, and every test's viewer
// sits in the same place: come from elsewhere.
void MoveTo(HtmlViewer& viewer, QPoint point) {
    // For (40, 30) the pointer comes from (40, 29), and for (40, 1) from (40, 2), so a point near
    // the top edge is not approached from outside the viewport. Two moves can reach the viewer per
    // call, which is why tests look at the last recorded signal and not at an exact count.
    QTest::mouseMove(viewer.viewport(), point + QPoint(0, point.y() > 1 ? -1 : 1));
    QTest::mouseMove(viewer.viewport(), point);
}

QPoint PlainText(HtmlViewer& viewer) {
    return PointOf(viewer,
                   [](const QTextCharFormat& f) { return !f.isImageFormat() && !f.isAnchor(); });
}

}  // namespace

class HtmlViewerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and again for each data row, so
    // no row sees the folder, viewer or messages of another.
    void init();
    void cleanup();

    void loadsWindows1251PageWithRelativePictures();
    void missingFileThrowsNamingItAndKeepsThePage();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it first to
    // build the rows. Renaming one of the two without the other breaks the pairing.
    void titleText_data();
    void titleText();
    void titleTextIsEmptyAwayFromPictures();
    void linkClickReportsRawTarget_data();
    void linkClickReportsRawTarget();
    void anchorLinkScrollsUnlessHandled_data();
    void anchorLinkScrollsUnlessHandled();
    void followsLocalDocumentsAndPictures();
    void missingLinkedDocumentIsReported();
    void pictureReleaseWithAnyButtonIsAnImageClick();
    void pointerOverPictureIsAnImageOver();
    void settingsReachTheView();
    void linkUnderPointerIsHighlighted();
    void classifiesTargets_data();
    void classifiesTargets();

private:
    // Only joins names and creates nothing. Needs dir_, so it is usable between init() and
    // cleanup().
    QString Path(const QString& name) const { return dir_->filePath(name); }
    // Writes the body as a page and loads it. The folder part of the name must exist already.
    void Show(const QString& name, const QString& body);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<HtmlViewer> viewer_;
    // Messages the viewer would have put in an error box during the current test.
    QStringList errors_;
};

void HtmlViewerTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    viewer_ = std::make_unique<HtmlViewer>();
    viewer_->resize(300, 200);
    viewer_->show();
    // Points come from the laid out page and mouse events go to a visible viewport, so the window
    // has to be up before a test starts.
    QVERIFY(QTest::qWaitForWindowExposed(viewer_.get()));
    errors_.clear();
    OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
}

void HtmlViewerTest::cleanup() {
    OverrideErrorBoxForTesting({});
    // The viewer goes before the folder, so the files it loaded outlive it.
    viewer_.reset();
    dir_.reset();
}

void HtmlViewerTest::Show(const QString& name, const QString& body) {
    // The page declares no encoding, so reading Cyrillic text correctly is up to the loader.
    WriteCp1251(Path(name), QStringLiteral("<html><body>%1</body></html>").arg(body));
    viewer_->loadFromFile(Path(name));
    // Lets events queued by the load run before a test measures positions.
    QCoreApplication::processEvents();
}

void HtmlViewerTest::loadsWindows1251PageWithRelativePictures() {
    WritePicture(Path("pics/red.png"), Qt::red);
    WritePicture(Path("up.png"), Qt::blue);
    // Show() does not create folders, and nothing else has made this one.
    QDir().mkpath(Path("Program"));
    Show("Program/page.mlt",
         u"<p>Смайлы форума</p><img src=\"../pics/red.png\"><img src=\"../up.png\">"_qs);

    // The two words and the blank are 6 + 1 + 6 = 13 characters. The pictures leave characters of
    // their own in the text after them, so the whole text would not compare equal.
    QCOMPARE(viewer_->toPlainText().left(13), u"Смайлы форума"_qs);
    QCOMPARE(viewer_->currentFile(), Path("Program/page.mlt"));
    // The pictures resolve against the page's folder, not the current directory.
    const QImage red = viewer_->document()
                           ->resource(QTextDocument::ImageResource, QUrl("../pics/red.png"))
                           .value<QImage>();
    // A picture that was not found would give a null image, whose pixel colour is invalid and so
    // differs from red.
    QCOMPARE(red.pixelColor(0, 0), QColor(Qt::red));
    const QImage blue = viewer_->document()
                            ->resource(QTextDocument::ImageResource, QUrl("../up.png"))
                            .value<QImage>();
    QCOMPARE(blue.pixelColor(0, 0), QColor(Qt::blue));
}

void HtmlViewerTest::missingFileThrowsNamingItAndKeepsThePage() {
    Show("page.html", "<p>kept</p>");
    const QString missing = Path("Program/palette.mlt");
    try {
        viewer_->loadFromFile(missing);
        // QFAIL records the failure and returns. It throws nothing, so the handler below does not
        // hide it.
        QFAIL("no FileError");
    } catch (const FileError& error) {
        QCOMPARE(error.fileName(), missing);
        QVERIFY(error.message().contains(missing));
    }
    // A failed load must leave both the text and the current file as they were, not just one of
    // them.
    QCOMPARE(viewer_->toPlainText(), QStringLiteral("kept"));
    QCOMPARE(viewer_->currentFile(), Path("page.html"));
}

void HtmlViewerTest::titleText_data() {
    // Raw HTML pasted into the img tag, quotes included.
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("title wins over alt") << R"(title="red" alt="green")"
                                         << "red";
    QTest::newRow("empty title falls back to alt") << R"(title="" alt="blue")"
                                                   << "blue";
    // The attribute value holds a real line break before its closing quote, and that break must
    // not reach the title.
    QTest::newRow("alt without CR LF at its end") << "alt=\"navy\r\n\""
                                                  << "navy";
    QTest::newRow("title keeps what it has") << "title=\"#FF8000\" alt=\"x\""
                                             << "#FF8000";
    QTest::newRow("neither") << ""
                             << "";
}

void HtmlViewerTest::titleText() {
    QFETCH(QString, attributes);
    QFETCH(QString, expected);
    WritePicture(Path("sw.png"), Qt::red);
    Show("page.html", QStringLiteral("<p>text <img src=\"sw.png\" %1></p>").arg(attributes));

    const QPoint over = PictureNamed(*viewer_, "sw.png");
    MoveTo(*viewer_, over);
    QCOMPARE(viewer_->titleUnderPointer(), expected);
}

void HtmlViewerTest::titleTextIsEmptyAwayFromPictures() {
    WritePicture(Path("sw.png"), Qt::red);
    Show("page.html", R"html(<p>some words <img src="sw.png" title="red"></p>)html");
    QCOMPARE(viewer_->titleUnderPointer(), QString());  // no pointer yet

    MoveTo(*viewer_, PictureNamed(*viewer_, "sw.png"));
    QCOMPARE(viewer_->titleUnderPointer(), QStringLiteral("red"));
    // Leaving the picture must clear the title, not keep the last one seen.
    MoveTo(*viewer_, PlainText(*viewer_));
    QCOMPARE(viewer_->titleUnderPointer(), QString());
}

// Mostly targets that are no proper URLs. A pass through QUrl could alter them, for instance by
// turning a blank into %20 or taking the part after a hash as a fragment.
void HtmlViewerTest::linkClickReportsRawTarget_data() {
    QTest::addColumn<QString>("href");
    QTest::newRow("smiley") << ":)";
    QTest::newRow("smiley starting with a digit") << "8)";
    QTest::newRow("bbcode") << "[b][/b]";
    QTest::newRow("bbcode with blank") << "[font=Arial Black][/font]";
    QTest::newRow("bbcode with hash") << "[color=#FF8000][/color]";
    QTest::newRow("web address") << "http://forum.example.org/";
}

void HtmlViewerTest::linkClickReportsRawTarget() {
    QFETCH(QString, href);
    // Escaping keeps the quoted attribute whole whatever a row contains. The parser undoes it, so
    // LinkTo() can search for the plain href.
    Show("page.html", QStringLiteral("<p>before <a href=\"%1\">the link</a> after</p>")
                          .arg(href.toHtmlEscaped()));
    QStringList reported;
    QList<bool> handledOnEntry;
    connect(viewer_.get(), &HtmlViewer::hotSpotClick, this, [&](const QString& src, bool& handled) {
        reported << src;
        handledOnEntry << handled;
    });

    QTest::mouseClick(viewer_->viewport(), Qt::LeftButton, {}, LinkTo(*viewer_, href));

    QCOMPARE(reported, QStringList{href});
    // A receiver that never touches the flag thereby leaves the link to the viewer.
    QCOMPARE(handledOnEntry, QList<bool>{false});
    // Not a target the viewer follows: the page stays.
    QCOMPARE(viewer_->currentFile(), Path("page.html"));
    QCOMPARE(viewer_->toPlainText(), QStringLiteral("before the link after"));
}

void HtmlViewerTest::anchorLinkScrollsUnlessHandled_data() {
    QTest::addColumn<bool>("handle");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("left unhandled") << false << true;
    QTest::newRow("handled") << true << false;
}

void HtmlViewerTest::anchorLinkScrollsUnlessHandled() {
    QFETCH(bool, handle);
    QFETCH(bool, scrolls);
    QString body = R"(<p><a name="top"></a>Top</p>)";
    // Eighty paragraphs overflow the 200 pixel high viewer, so there is something to scroll.
    for (int i = 0; i < 80; ++i)
        body += QStringLiteral("<p>line %1</p>").arg(i);
    body += R"(<p><a href="#top">up</a></p>)";
    Show("page.html", body);
    QScrollBar* bar = viewer_->verticalScrollBar();
    // Going to the end does two jobs: it takes the anchor out of view and brings the link, the
    // last paragraph, under a possible click. LinkTo() must therefore be called after it.
    bar->setValue(bar->maximum());
    QVERIFY(bar->value() > 0);
    QStringList reported;
    // The flag is a reference, so the viewer sees the answer as soon as the signal returns. This
    // needs a direct connection, which is what two objects in one thread get by default.
    connect(viewer_.get(), &HtmlViewer::hotSpotClick, this, [&](const QString& src, bool& handled) {
        reported << src;
        handled = handle;
    });

    QTest::mouseClick(viewer_->viewport(), Qt::LeftButton, {}, LinkTo(*viewer_, "#top"));

    QCOMPARE(reported, QStringList{"#top"});
    // Scrolled: the anchor's line is back in view.
    const int topLine = viewer_->cursorRect(QTextCursor(viewer_->document())).top();
    // The anchor is in the document's first line. If the page stays scrolled down by, say, 1500
    // pixels, that line's top is near -1500 and the comparison is false, as the handled row
    // expects.
    QCOMPARE(topLine >= 0, scrolls);
}

void HtmlViewerTest::followsLocalDocumentsAndPictures() {
    // Also creates the folder sub, which WriteCp1251 needs next.
    WritePicture(Path("sub/pic.png"), Qt::green);
    WriteCp1251(Path("sub/other.html"),
                u"<p>Другая страница</p><p><a href=\"pic.png\">picture</a></p>"_qs);
    Show("page.html", R"html(<p><a href="sub/other.html">next</a></p>)html");

    QTest::mouseClick(viewer_->viewport(), Qt::LeftButton, {}, LinkTo(*viewer_, "sub/other.html"));
    QCOMPARE(viewer_->currentFile(), QDir::cleanPath(Path("sub/other.html")));
    QVERIFY(viewer_->toPlainText().startsWith(u"Другая страница"_qs));

    // Relative to the document now shown, not to the first one.
    QTest::mouseClick(viewer_->viewport(), Qt::LeftButton, {}, LinkTo(*viewer_, "pic.png"));
    QCOMPARE(viewer_->currentFile(), QDir::cleanPath(Path("sub/pic.png")));
    // PointOf() gives x = -1 when nothing matches, so this shows that the document now contains a
    // picture.
    QVERIFY(PointOf(*viewer_, [](const QTextCharFormat& f) { return f.isImageFormat(); }).x() >= 0);
    QVERIFY(errors_.isEmpty());
}

// loadFromFile() throws to its caller, but a click has no caller to catch anything. A failed link
// must end as one error message, with the old page still shown.
void HtmlViewerTest::missingLinkedDocumentIsReported() {
    Show("page.html", R"html(<p><a href="gone.html">gone</a></p>)html");
    QTest::mouseClick(viewer_->viewport(), Qt::LeftButton, {}, LinkTo(*viewer_, "gone.html"));
    QCOMPARE(errors_.size(), 1);
    QVERIFY(errors_[0].contains(Path("gone.html")));
    QCOMPARE(viewer_->currentFile(), Path("page.html"));
    QCOMPARE(viewer_->toPlainText(), QStringLiteral("gone"));
}

void HtmlViewerTest::pictureReleaseWithAnyButtonIsAnImageClick() {
    WritePicture(Path("sw.png"), Qt::red);
    // Both pictures have the same src. PictureNamed() finds the first, which is outside the link,
    // and the linked one needs its own condition further down.
    Show(
        "page.html",
        R"html(<p>text <img src="sw.png" title="red"> <a href=":)"><img src="sw.png" title=":)"></a></p>)html");
    QSignalSpy clicks(viewer_.get(), &HtmlViewer::imageClick);
    QStringList links;
    connect(viewer_.get(), &HtmlViewer::hotSpotClick, this,
            [&](const QString& src, bool&) { links << src; });
    const QPoint picture = PictureNamed(*viewer_, "sw.png");

    QTest::mouseClick(viewer_->viewport(), Qt::RightButton, {}, picture);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    // No MoveTo() came before, so the title has to follow from the click's own position.
    QCOMPARE(viewer_->titleUnderPointer(), QStringLiteral("red"));

    QTest::mouseClick(viewer_->viewport(), Qt::MiddleButton, {}, picture);
    QCOMPARE(clicks.size(), 2);

    QTest::mouseClick(viewer_->viewport(), Qt::LeftButton, {}, PlainText(*viewer_));
    // A click on plain text adds neither a picture click nor a link.
    QCOMPARE(clicks.size(), 2);
    QVERIFY(links.isEmpty());

    // A picture inside a link is both: a picture click and a link click.
    const QPoint linked = PointOf(
        *viewer_, [](const QTextCharFormat& f) { return f.isImageFormat() && f.isAnchor(); });
    QTest::mouseClick(viewer_->viewport(), Qt::LeftButton, {}, linked);
    QCOMPARE(clicks.size(), 3);
    QCOMPARE(links, QStringList{":)"});
    // Only the left button clicks links.
    QTest::mouseClick(viewer_->viewport(), Qt::RightButton, {}, linked);
    QCOMPARE(links.size(), 1);
}

void HtmlViewerTest::pointerOverPictureIsAnImageOver() {
    WritePicture(Path("sw.png"), Qt::red);
    Show("page.html", R"html(<p>text <img src="sw.png" title="red"></p>)html");
    QSignalSpy overs(viewer_.get(), &HtmlViewer::imageOver);
    QSignalSpy moves(viewer_.get(), &HtmlViewer::mouseMoved);

    MoveTo(*viewer_, PlainText(*viewer_));
    QCOMPARE(overs.size(), 0);
    QVERIFY(moves.size() > 0);
    // The second argument of the signal is the position in viewport coordinates, the same system
    // PointOf() uses.
    QCOMPARE(moves.last()[1].toPoint(), PlainText(*viewer_));

    const QPoint picture = PictureNamed(*viewer_, "sw.png");
    MoveTo(*viewer_, picture);
    QVERIFY(overs.size() > 0);
    QCOMPARE(overs.last()[1].toPoint(), picture);
    // A picture does not swallow the general move signal: both are sent for the same point.
    QCOMPARE(moves.last()[1].toPoint(), picture);
}

void HtmlViewerTest::settingsReachTheView() {
    HtmlViewer::Settings settings;
    settings.noSelect = true;
    settings.cursor = Qt::ArrowCursor;
    settings.hotSpotColour = Qt::white;
    settings.marginWidth = 0;
    settings.marginHeight = 0;
    settings.scrollBars = HtmlViewer::ScrollBars::None;
    viewer_->applySettings(settings);
    Show("page.html", R"html(<p><a href=":)">link</a> text</p>)html");

    QVERIFY(!(viewer_->textInteractionFlags() & Qt::TextSelectableByMouse));
    QCOMPARE(viewer_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(viewer_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Margins hold for a page loaded after the settings: text starts in the corner.
    QTextCursor first(viewer_->document());
    QVERIFY(viewer_->cursorRect(first).left() <= 1);
    QVERIFY(viewer_->cursorRect(first).top() <= 1);
    // Link colour applies to the page's links.
    QTextCursor inLink(viewer_->document());
    // A cursor reports the format of the character before it. Position 2 lies within the four
    // letters of the link, so this reads the link's format.
    inLink.setPosition(2);
    QCOMPARE(inLink.charFormat().foreground().color(), QColor(Qt::white));
    // Passing over a link and off it again leaves the chosen pointer.
    MoveTo(*viewer_, LinkTo(*viewer_, ":)"));
    // QTextEdit swaps the viewport's cursor over links, so the chosen shape must be put back on
    // leaving.
    MoveTo(*viewer_, PlainText(*viewer_));
    QCOMPARE(viewer_->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void HtmlViewerTest::linkUnderPointerIsHighlighted() {
    HtmlViewer::Settings settings;
    settings.overLinkColour = Qt::red;
    viewer_->applySettings(settings);
    // The bold word splits the first link into two runs with one href. The pointer goes to the
    // first run only, yet both must light up.
    Show("page.html",
         R"html(<p>one <a href=":)">smile <b>wide</b></a> two <a href=":(">frown</a></p>)html");

    MoveTo(*viewer_, LinkTo(*viewer_, ":)"));
    QList<QTextEdit::ExtraSelection> lit = viewer_->extraSelections();
    QCOMPARE(lit.size(), 1);
    QCOMPARE(lit[0].cursor.selectedText(),
             QStringLiteral("smile wide"));  // the whole link, across its runs
    QCOMPARE(lit[0].format.foreground().color(), QColor(Qt::red));

    MoveTo(*viewer_, LinkTo(*viewer_, ":("));
    lit = viewer_->extraSelections();
    // Moving straight from one link to another replaces the highlight instead of adding a second.
    QCOMPARE(lit.size(), 1);
    QCOMPARE(lit[0].cursor.selectedText(), QStringLiteral("frown"));

    MoveTo(*viewer_, PlainText(*viewer_));
    QVERIFY(viewer_->extraSelections().isEmpty());
}

// None of these files is created, so the kind has to follow from the text of the target alone.
void HtmlViewerTest::classifiesTargets_data() {
    using linktarget::Kind;
    QTest::addColumn<QString>("src");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fragment");
    const QString folder = "/data/Program";
    QTest::newRow("anchor") << "#top" << Kind::Anchor << ""
                            << "top";
    QTest::newRow("smiley") << ":)" << Kind::Other << ""
                            << "";
    QTest::newRow("smiley with digit") << "8)" << Kind::Other << ""
                                       << "";
    QTest::newRow("smiley with colons") << ":lol:" << Kind::Other << ""
                                        << "";
    QTest::newRow("bbcode with hash") << "[color=#FF8000][/color]" << Kind::Other << ""
                                      << "";
    // A picture suffix inside the text is not enough, since the target as a whole does not end in
    // it.
    QTest::newRow("bbcode naming a picture") << "[img]a.gif[/img]" << Kind::Other << ""
                                             << "";
    // A web address stays Other even when it ends like a local document.
    QTest::newRow("web page") << "http://forum.example.org/index.html" << Kind::Other << ""
                              << "";
    QTest::newRow("mail") << "mailto:author@example.net" << Kind::Other << ""
                          << "";
    QTest::newRow("document") << "BBcodeHelp.mlt" << Kind::Document << folder + "/BBcodeHelp.mlt"
                              << "";
    QTest::newRow("document with anchor")
        << "help.html#fonts" << Kind::Document << folder + "/help.html"
        << "fonts";
    // Backslashes count as separators, and the result is cleaned: one step up from /data/Program
    // gives /data, then smilies/smile.gif.
    QTest::newRow("windows picture path")
        << "..\\smilies\\smile.gif" << Kind::Picture << "/data/smilies/smile.gif"
        << "";
    QTest::newRow("escaped blank") << "my%20page.htm" << Kind::Document << folder + "/my page.htm"
                                   << "";
    // The suffix is matched without regard to case, while the path keeps its own.
    QTest::newRow("file url") << "file:///tmp/x.PNG" << Kind::Picture << "/tmp/x.PNG"
                              << "";
    QTest::newRow("absolute") << "/srv/a.html" << Kind::Document << "/srv/a.html"
                              << "";
}

void HtmlViewerTest::classifiesTargets() {
    QFETCH(QString, src);
    QFETCH(linktarget::Kind, kind);
    QFETCH(QString, path);
    QFETCH(QString, fragment);
    // The base must equal the folder used to build the expected paths in the data.
    const linktarget::Target target = linktarget::Classify(src, "/data/Program");
    QCOMPARE(target.kind, kind);
    QCOMPARE(target.path, path);
    QCOMPARE(target.fragment, fragment);
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(HtmlViewerTest)
#include "htmlviewer_test.moc"
