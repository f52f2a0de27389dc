// The preview against hostile messages, in the real web engine: from a web
// server on this computer it asks for pictures only, and it never leaves the
// page the program loaded (no refresh, link, form or frame takes it
// anywhere, the autosave beside the page included).
#include "TestWebPage.h"
#include "preview/PageFile.h"
#include "preview/PreviewPage.h"
#include "preview/PreviewWebPage.h"
#include "preview/PreviewWindow.h"
#include "preview/WebEngineEnvironment.h"

#include "TestFiles.h"
#include "platform/ProgramFolder.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

namespace {

// Ceiling in milliseconds for waits on the web engine and the test server. A wait ends as soon as
// its condition holds, so the full minute is spent only when something did not come.
constexpr int kLoadTimeoutMs = 60000;

// A GIF of one pixel.
const QByteArray kPixel =
    QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// A web server that answers every request (a picture for *.gif, a page,
// style sheet or font of its own otherwise) and keeps the paths asked for.
class LocalServer : public QObject {
public:
    // Connects before it listens, so no connection comes unheard. listen() gets no port, so the
    // system picks a free one and runs side by side do not collide. If listening failed the port
    // stays 0, which init() checks for.
    LocalServer() {
        connect(&server_, &QTcpServer::newConnection, this, &LocalServer::accept);
        server_.listen(QHostAddress::LocalHost);
    }

    QString address() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }
    const QStringList& paths() const { return paths_; }

private:
    // Takes connections until the queue gives null, since more than one may be waiting when the
    // signal is handled.
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Runs on each arrival of data. A request may come in pieces, so its bytes are gathered per
    // socket in pending_ until the blank line that ends the HTTP header is there; a header cut in
    // two is answered on the second call. A body after it is not waited for.
    void answer(QTcpSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The request line is cut at its spaces: "GET /last.gif HTTP/1.1" gives "/last.gif" as
        // item 1. value() yields an empty path instead of failing when there is no such item.
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        // request is a reference into pending_, so the path has to be taken out before the entry
        // goes.
        pending_.remove(socket);
        paths_ << path;
        // The answer for fonts and media too. Tests look for its word in the shown text, to tell a
        // page of the server from the one the program loaded.
        QByteArray body = "<p>REMOTE</p>";
        QByteArray type = "text/html";
        if (path.endsWith(QLatin1String(".gif"))) {
            body = kPixel;
            type = "image/gif";
        } else if (path.endsWith(QLatin1String(".css"))) {
            body = "body { background: url(/from-sheet.gif); }";
            type = "text/css";
        }
        // The header that admits other origins matters for fonts and crossorigin links: without it
        // the engine could discard an answer for a reason that has nothing to do with the
        // program's own refusals.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                      "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QStringList paths_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

// Turns the engine's callback into a return value by running the event loop until it has come.
// After a time-out the text is empty, so a check for an expected word then fails.
QString PlainText(QWebEnginePage* page) {
    QString text;
    bool done = false;
    page->toPlainText([&](const QString& result) {
        text = result;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kLoadTimeoutMs))
        qWarning("the web engine did not answer");
    return text;
}

}  // namespace

class PreviewSafetyTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir programDir_;
    QStringList errors_;
    QWidget* mainWindow_ = nullptr;
    // Child of mainWindow_, so cleanup() deletes only the parent and clears this pointer.
    PreviewWindow* form_ = nullptr;
    LocalServer* server_ = nullptr;

    // Goes through programfolder, so it leads into the temporary folder only after initTestCase()
    // has set the override.
    QString PagePath() const { return programfolder::File(QStringLiteral("Program/Temp.html")); }

    // Writes the page and shows it. A navigation the page asked for and
    // was refused may report a failed load of its own meanwhile.
    bool Preview(const QString& editorText) {
        // write() gives a value that counts as true when the page could not be written.
        if (PageFile(PagePath()).write(editorText))
            return false;
        QSignalSpy loaded(form_, &PreviewWindow::documentLoaded);
        form_->show();
        return QTest::qWaitFor(
            [&] {
                // A success anywhere in the list is enough: false, then true counts as shown,
                // while false alone keeps waiting until the time-out.
                for (const QList<QVariant>& load : loaded)
                    if (load.constFirst().toBool())
                        return true;
                return false;
            },
            kLoadTimeoutMs);
    }

    // Clicks the element with the mouse, as the user would.
    bool Click(const QString& id) {
        if (!QTest::qWaitForWindowExposed(form_))
            return false;
        // Asks the page for the middle of the element in its viewport: left 10 and width 40 give x
        // = 30. An answer that is not a list of two fails the size check below.
        const QVariantList centre =
            Evaluate(Page(), QStringLiteral("(() => {"
                                            "  const r = document.getElementById('%1')"
                                            "                    .getBoundingClientRect();"
                                            "  return [r.left + r.width / 2, r.top + r.height / 2];"
                                            "})()")
                                 .arg(id))
                .toList();
        // The view hands input to a child widget of the engine, its focus proxy, so mouse events
        // for the page go there. Viewport coordinates of the page are used as that widget's own.
        QWidget* surface = form_->view()->focusProxy();
        if (centre.size() != 2 || surface == nullptr)
            return false;
        const QPoint at(centre[0].toInt(), centre[1].toInt());
        QTest::mouseMove(surface, at);
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        return true;
    }

    // Needs a preview shown before, since the window makes its view with the first show. Null when
    // the page is of another class.
    PreviewWebPage* Page() const { return qobject_cast<PreviewWebPage*>(form_->view()->page()); }

    // Every request that reached the server was for a picture.
    void ExpectPicturesOnly() {
        // A failed QVERIFY2 leaves only this helper; the test is marked as failed but the caller
        // goes on. An empty list passes, so the caller checks separately that pictures were asked
        // for.
        for (const QString& path : server_->paths())
            QVERIFY2(path.endsWith(QLatin1String(".gif")), qPrintable(server_->paths().join(' ')));
    }

private slots:
    void initTestCase() {
        QVERIFY(programDir_.isValid());
        QDir root(programDir_.path());
        QVERIFY(root.mkpath(QStringLiteral("Program")));
        QVERIFY(root.mkpath(QStringLiteral("smilies")));
        const QString source = QStringLiteral(QUILLMARK_SOURCE_DIR "/data/");
        QVERIFY(QFile::copy(source + QStringLiteral("Program/css_2.css"),
                            root.filePath(QStringLiteral("Program/css_2.css"))));
        QVERIFY(QFile::copy(source + QStringLiteral("smilies/smile.gif"),
                            root.filePath(QStringLiteral("smilies/smile.gif"))));
        // The autosave beside the page.
        writeBytes(root.filePath(QStringLiteral("Program/Temp.txt")), "AUTOSAVE");
        programfolder::OverrideForTesting(programDir_.path());
        OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
    }

    // QtTest calls this before each test and each data row, so the server's list, the windows and
    // the page start afresh.
    void init() {
        errors_.clear();
        server_ = new LocalServer;
        QVERIFY(!server_->address().endsWith(QLatin1String(":0")));
        mainWindow_ = new QWidget;
        new QPushButton(QStringLiteral("Preview"), mainWindow_);
        mainWindow_->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow_));
        form_ = new PreviewWindow(mainWindow_);
    }

    // Also runs after a failed test. The windows and the page in them go before the server that
    // page may still be asking.
    void cleanup() {
        delete mainWindow_;
        mainWindow_ = nullptr;
        form_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

    void cleanupTestCase() {
        OverrideErrorBoxForTesting({});
        programfolder::OverrideForTesting({});
    }

    // Puts many ways of fetching something into one message, waits until the engine has dealt with
    // them, and only then reads the server's list. Read earlier, the list could look right just
    // because a request was still on its way.
    void remoteLoadsArePicturesOnly() {
        const QString at = server_->address();
        QString fonts;
        // One face per letter, limited to that letter: 'a' is 97, hexadecimal 61, so it gets
        // font-a.woff and U+61. A letter used in the text thus wants a file of its own.
        for (char letter = 'a'; letter <= 'z'; ++letter)
            fonts += QStringLiteral(
                         "@font-face { font-family: leak; src: url(%1/font-%2.woff); "
                         "unicode-range: U+%3; }")
                         .arg(at)
                         .arg(QLatin1Char(letter))
                         .arg(int(letter), 0, 16);
        const QString message =
            QStringLiteral(
                "<link rel=stylesheet href=%1/sheet.css>\n"
                "<style>@import \"%1/import.css\"; %2 body { font-family: leak; }</style>\n"
                "<link rel=prefetch href=%1/prefetch> <link rel=preload as=style "
                "href=%1/preload.css> <link rel=preload as=font href=%1/preload.woff "
                "crossorigin>\n"
                "<video id=video src=%1/video.mp4 autoplay muted></video>"
                "<audio id=audio src=%1/audio.mp3 preload=auto></audio>\n"
                "<svg><use href=\"%1/use.svg#x\"></use></svg>\n"
                "<iframe src=%1/frame.html></iframe><object data=%1/object.html></object>\n"
                "<embed src=%1/embed.html>\n"
                "<span style=\"font-family: leak\">typed text</span> [img]%1/picture.gif[/img] "
                ":)\n"
                "<img src=%1/last.gif>")
                .arg(at, fonts);
        QVERIFY(Preview(message));
        QWebEnginePage* page = Page();
        // Everything the page asks for has been asked for: the last picture
        // came, the fonts and the media are settled.
        QTRY_VERIFY_WITH_TIMEOUT(server_->paths().contains(QStringLiteral("/last.gif")),
                                 kLoadTimeoutMs);
        // The faces of the six letters shown ("typed text") were wanted and
        // are settled, loaded or refused.
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(page, QStringLiteral("[...document.fonts].filter(f => f.family === 'leak' &&"
                                          "  (f.status === 'loaded' || f.status === 'error'))"
                                          ".length >= 6 && document.fonts.status === 'loaded'"))
                .toBool(),
            kLoadTimeoutMs);
        // Either outcome counts as settled: an error, or metadata read from a source that loaded.
        // Whether the server was asked shows in its list.
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(page, QStringLiteral("['video', 'audio'].every(id => {"
                                          "  const m = document.getElementById(id);"
                                          "  return m.error !== null || m.readyState > 0; })"))
                .toBool(),
            kLoadTimeoutMs);
        // One more picture after all that, asked for by the test itself.
        Evaluate(page, QStringLiteral("new Image().src = '%1/after.gif'").arg(at));
        QTRY_VERIFY_WITH_TIMEOUT(server_->paths().contains(QStringLiteral("/after.gif")),
                                 kLoadTimeoutMs);

        ExpectPicturesOnly();
        // The three pictures counted next are picture.gif, last.gif and the smiley. after.gif is
        // never put into the document, so document.images does not hold it.
        QVERIFY(server_->paths().contains(QStringLiteral("/picture.gif")));
        // The writer's own remote picture and the local smiley are shown.
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(page, QStringLiteral("[...document.images].every(i => i.complete) && "
                                          "[...document.images].filter(i => i.naturalWidth > 0)"
                                          ".length === 3"))
                .toBool(),
            kLoadTimeoutMs);
        QVERIFY(!PlainText(page).contains(QStringLiteral("REMOTE")));
    }

    // What the page asks for itself goes nowhere, and the engine did ask:
    // the test waits for the page to refuse the address.
    void pageNeverLeaves_data() {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("click");  // empty: the page asks by itself
        QTest::addColumn<QString>("refused");
        const QString page = QUrl::fromLocalFile(PagePath()).toString();
        const QString autosave =
            QUrl::fromLocalFile(programfolder::File(QStringLiteral("Program/Temp.txt"))).toString();
        QTest::newRow("refresh to a local file")
            << QStringLiteral("<meta http-equiv=refresh content=\"0;url=file:///etc/passwd\">")
            << QString() << QStringLiteral("file:///etc/passwd");
        // A refresh with no address means the page itself. The URL would be the same after a
        // reload, so it takes the mark set in the test to tell.
        QTest::newRow("refresh of the page itself")
            << QStringLiteral("<meta http-equiv=refresh content=\"0\">") << QString() << page;
        QTest::newRow("refresh to the autosave")
            << QStringLiteral("<meta http-equiv=refresh content=\"0;url=Temp.txt\">") << QString()
            << autosave;
        QTest::newRow("frame of the autosave")
            << QStringLiteral("<iframe src=\"Temp.txt\"></iframe>") << QString() << autosave;
        // SERVER is filled in by the test: QtTest calls this table before init(), when server_
        // does not exist yet and the port is unknown.
        QTest::newRow("refresh to the web")
            << QStringLiteral("<meta http-equiv=refresh content=\"0;url=SERVER/refresh.html\">")
            << QString() << QStringLiteral("SERVER/refresh.html");
        QTest::newRow("link to a local file")
            << QStringLiteral("<a id=go href=\"file:///etc/passwd\">go</a>") << QStringLiteral("go")
            << QStringLiteral("file:///etc/passwd");
        QTest::newRow("link to the autosave") << QStringLiteral("<a id=go href=\"Temp.txt\">go</a>")
                                              << QStringLiteral("go") << autosave;
        QTest::newRow("link to the autosave in a new window")
            << QStringLiteral("<a id=go href=\"Temp.txt\" target=_blank>go</a>")
            << QStringLiteral("go") << autosave;
        // Sent by GET, a form can put a query after the address, so the test compares only how the
        // refused address begins.
        QTest::newRow("form to a local file")
            << QStringLiteral(
                   "<form action=\"file:///etc/passwd\"><input id=go type=submit>"
                   "</form>")
            << QStringLiteral("go") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("form to the web")
            << QStringLiteral(
                   "<form action=\"SERVER/form.html\" method=post>"
                   "<input name=a value=b><input id=go type=submit></form>")
            << QStringLiteral("go") << QStringLiteral("SERVER/form.html");
    }

    void pageNeverLeaves() {
        QFETCH(QString, markup);
        QFETCH(QString, click);
        QFETCH(QString, refused);
        markup.replace(QStringLiteral("SERVER"), server_->address());
        refused.replace(QStringLiteral("SERVER"), server_->address());
        // The page exists from the first preview on; its signals are watched
        // before the hostile page comes, which may ask at once.
        QVERIFY(Preview(QStringLiteral("first")));
        PreviewWebPage* page = Page();
        QVERIFY(page != nullptr);
        QSignalSpy refusals(page, &PreviewWebPage::navigationRefused);
        // show() in Preview() does something only for a hidden window. The page object outlives
        // the close, so the spy stays connected to it.
        form_->close();
        QVERIFY(Preview(QStringLiteral("stays here\n%1").arg(markup)));
        const QUrl shown = page->url();
        QSignalSpy urls(page, &QWebEnginePage::urlChanged);
        // A mark on the document on view, which a page loaded in its place
        // (the same file again included) would not have.
        Evaluate(page, QStringLiteral("document.body.dataset.mark = 'shown'"));
        if (!click.isEmpty())
            QVERIFY(Click(click));
        // Searches the refusals from before the hostile page came, as a refresh with delay 0 may
        // be refused while Preview() is still waiting.
        const auto asked = [&] {
            for (const QList<QVariant>& refusal : refusals)
                if (refusal.constFirst().toUrl().toString().startsWith(refused))
                    return true;
            return false;
        };
        // The checks below mean something only once the engine has asked; before that an unmoved
        // page proves nothing.
        QTRY_VERIFY_WITH_TIMEOUT(asked(), kLoadTimeoutMs);
        // These checks cover different escapes: a move elsewhere shows in the address and its
        // changes, a reload of the same file in the missing mark.
        QCOMPARE(page->url(), shown);
        QVERIFY(urls.isEmpty());
        QCOMPARE(Evaluate(page, QStringLiteral("document.body.dataset.mark")).toString(),
                 QStringLiteral("shown"));
        const QString text = PlainText(page);
        QVERIFY2(text.contains(QStringLiteral("stays here")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("AUTOSAVE")));
        QVERIFY(!text.contains(QStringLiteral("REMOTE")));
        QVERIFY(server_->paths().isEmpty());
        QVERIFY(errors_.isEmpty());
    }

    // After a refresh the page asked for in vain, the program's own next
    // load comes as ever, and is not refreshed either.
    void programLoadsAfterARefusedRefresh() {
        const QString refresh = QStringLiteral("<meta http-equiv=refresh content=\"0\">");
        QVERIFY(Preview(QStringLiteral("page")));
        PreviewWebPage* page = Page();
        QSignalSpy refusals(page, &PreviewWebPage::navigationRefused);
        form_->close();
        QVERIFY(Preview(refresh + QStringLiteral("first")));
        // The first refusal is awaited before the next page is loaded, so anything it left behind
        // would meet the program's own load.
        QTRY_VERIFY_WITH_TIMEOUT(!refusals.isEmpty(), kLoadTimeoutMs);
        form_->close();
        QVERIFY(Preview(refresh + QStringLiteral("second")));
        Evaluate(page, QStringLiteral("document.body.dataset.mark = 'shown'"));
        // One refusal from each of the two refreshing pages. The mark was set after the second
        // page had loaded, so it survives only if that page was not loaded again.
        QTRY_VERIFY_WITH_TIMEOUT(refusals.count() == 2, kLoadTimeoutMs);
        QCOMPARE(Evaluate(page, QStringLiteral("document.body.dataset.mark")).toString(),
                 QStringLiteral("shown"));
        QVERIFY(PlainText(page).contains(QStringLiteral("second")));
        QVERIFY(errors_.isEmpty());
    }

    void navigationRules_data() {
        QTest::addColumn<QUrl>("target");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("allowed");
        const auto link = int(QWebEnginePage::NavigationTypeLinkClicked);
        const auto typed = int(QWebEnginePage::NavigationTypeTyped);
        const auto other = int(QWebEnginePage::NavigationTypeOther);
        const auto redirect = int(QWebEnginePage::NavigationTypeRedirect);
        const auto reload = int(QWebEnginePage::NavigationTypeReload);
        const auto form = int(QWebEnginePage::NavigationTypeFormSubmitted);
        // Loads the program starts come as typed, so that kind may open the page or dropped
        // content.
        QTest::newRow("the program's page") << QUrl("file:///p/Program/Temp.html") << typed << true;
        QTest::newRow("dropped content") << QUrl("data:text/html,x") << typed << true;
        QTest::newRow("anchor in the page")
            << QUrl("file:///p/Program/Temp.html#top") << link << true;
        QTest::newRow("anchor by a refresh")
            << QUrl("file:///p/Program/Temp.html#top") << other << true;
        // Without a fragment the same address means loading again: allowed as typed, refused when
        // the page asks. With one, as in the two rows before, the document stays.
        QTest::newRow("the page again") << QUrl("file:///p/Program/Temp.html") << other << false;
        QTest::newRow("reload") << QUrl("file:///p/Program/Temp.html") << reload << false;
        // The kind outweighs the fragment: a reload loads again even at an anchor. The form to an
        // anchor below is refused in the same way.
        QTest::newRow("reload at an anchor")
            << QUrl("file:///p/Program/Temp.html#top") << reload << false;
        QTest::newRow("autosave") << QUrl("file:///p/Program/Temp.txt") << link << false;
        QTest::newRow("local document") << QUrl("file:///p/Help.html") << link << false;
        QTest::newRow("local file by a refresh") << QUrl("file:///etc/passwd") << redirect << false;
        QTest::newRow("form") << QUrl("file:///etc/passwd") << form << false;
        QTest::newRow("form to an anchor")
            << QUrl("file:///p/Program/Temp.html#top") << form << false;
        QTest::newRow("web link") << QUrl("http://forum.example.org/") << link << false;
        QTest::newRow("mail link") << QUrl("mailto:someone@example.org") << link << false;
        QTest::newRow("script link") << QUrl("javascript:alert(1)") << link << false;
        // Being typed is not enough, the scheme counts too. The next row is the reverse: data
        // content, allowed as typed, is refused as a link.
        QTest::newRow("web page opened") << QUrl("http://example.org/") << typed << false;
        QTest::newRow("data link") << QUrl("data:text/html,x") << link << false;
    }

    // The rule is called as a plain function of target, kind and current page, so no page has to
    // load and the files named need not exist.
    void navigationRules() {
        QFETCH(QUrl, target);
        QFETCH(int, type);
        QFETCH(bool, allowed);
        const QUrl current("file:///p/Program/Temp.html");
        QCOMPARE(IsPreviewNavigationAllowed(target, QWebEnginePage::NavigationType(type), current),
                 allowed);
    }
};

int main(int argc, char** argv) {
    // Comes before QApplication, so the environment is prepared before anything of the web engine
    // starts. QTEST_MAIN would create the application first.
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    PreviewSafetyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "previewsafety_test.moc"
