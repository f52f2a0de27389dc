// The preview window: the main window's preview button while it is open, how
// it closes, where it shows, what its viewer shows (the converted page with
// its style sheet and smileys, dropped files) and what the viewer refuses.
#include "preview/PreviewWindow.h"
#include "TestFiles.h"
#include "TestWebPage.h"
#include "preview/LocalFileGuard.h"
#include "preview/PageFile.h"
#include "preview/PreviewPage.h"
#include "preview/PreviewPane.h"
#include "preview/PreviewWebPage.h"
#include "preview/RefreshSchedule.h"
#include "preview/WebEngineEnvironment.h"

#include "TestFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/UserFiles.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>

namespace {

constexpr int kLoadTimeoutMs = 60000;

// QFile::copy() does not overwrite, so an older target is removed first. That removal may fail
// because there is nothing to remove; only the copy's result is returned.
bool CopyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The engine hands the text to a callback later, so the event loop runs until it has come. An
// empty string after a time-out makes checks for expected words fail.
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

// The page's quote took the program folder's style sheet, and its one smiley
// came from ../smilies/ and was decoded. Fails the current test otherwise.
void ExpectProgramFolderStyleAndSmiley(QWebEnginePage* page) {
    // A failure in here ends only this helper, not the test that called it; a caller with more to
    // check has to ask QTest::currentTestFailed(). The colour expected is #E4EAF2, which
    // getComputedStyle() gives in decimal: 228, 234, 242.
    QCOMPARE(
        Evaluate(page, QStringLiteral(
                           "getComputedStyle(document.querySelector('.quotetop')).backgroundColor"))
            .toString(),
        QStringLiteral("rgb(228, 234, 242)"));
    // Callers must show a page with exactly one picture, since index 0 below is taken for the
    // smiley. complete is also true for a picture that failed to load, so the width has to be
    // above 0 as well.
    QCOMPARE(Evaluate(page, QStringLiteral("document.images.length")).toInt(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        Evaluate(page, QStringLiteral(
                           "document.images[0].complete && document.images[0].naturalWidth > 0"))
            .toBool(),
        kLoadTimeoutMs);
}

}  // namespace

class PreviewWindowTest : public QObject {
    Q_OBJECT

private:
    // One folder for all tests of the run. A Temp.html left by one test is there for the next, so
    // tests that need it missing remove it first.
    QTemporaryDir programDir_;
    QStringList errors_;
    QWidget* mainWindow_ = nullptr;
    QPushButton* previewBtn_ = nullptr;
    PreviewWindow* form_ = nullptr;
    // The text the open preview follows: setPlainText() on it starts a refresh while following is
    // on. Preview() does not touch it, so tests of refreshing give both the same text.
    MemoEdit* editor_ = nullptr;

    QString PagePath() const { return programfolder::File(QStringLiteral("Program/Temp.html")); }

    QAbstractButton* CloseBtn() const {
        return form_->findChild<QAbstractButton*>(QStringLiteral("CloseBtn"));
    }

    // Writes the page from editor text and opens the window on it, as the
    // preview command does.
    bool Preview(const QString& editorText) {
        if (PageFile(PagePath()).write(editorText))
            return false;
        return ShowAndWaitForLoad();
    }

    // Expects a hidden window, because show() does nothing for one already visible; tests close it
    // first. The result is that of the first load reported, so false means either a failed load or
    // none in time.
    bool ShowAndWaitForLoad() {
        QSignalSpy loaded(form_, &PreviewWindow::documentLoaded);
        form_->show();
        // wait() counts only signals that arrive while it runs; one sent from within show() is
        // already in the spy and is looked for there.
        if (!loaded.wait(kLoadTimeoutMs) && loaded.isEmpty())
            return false;
        return loaded.constFirst().constFirst().toBool();
    }

    bool DropOnViewer(const QStringList& paths) {
        // The view takes drops in a child widget of its own; that is where
        // the desktop delivers them.
        QWidget* target = form_->view()->focusProxy();
        return Drop(target != nullptr ? target : form_->view(), paths);
    }

    // Plays the desktop's part of a drop with files: first the enter event, then, only if the
    // target accepted it, the drop. False therefore means refused at either step; what becomes of
    // the file afterwards shows in documentLoaded or errors_.
    bool Drop(QWidget* target, const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

private slots:
    // Builds a program folder with just the style sheet and the one smiley the pages use, then
    // points the program at it. Both are copies of the program's real files, so a colour and a
    // decoded picture can be checked.
    void initTestCase() {
        QVERIFY(programDir_.isValid());
        const QString source = QStringLiteral(QUILLMARK_SOURCE_DIR "/data/");
        QDir root(programDir_.path());
        QVERIFY(root.mkpath(QStringLiteral("Program")));
        QVERIFY(root.mkpath(QStringLiteral("smilies")));
        QVERIFY(CopyFile(source + QStringLiteral("Program/css_2.css"),
                         root.filePath(QStringLiteral("Program/css_2.css"))));
        QVERIFY(CopyFile(source + QStringLiteral("smilies/smile.gif"),
                         root.filePath(QStringLiteral("smilies/smile.gif"))));
        programfolder::OverrideForTesting(programDir_.path());
        OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
    }

    // Fresh windows for each test and data row. The view is made only by the first show, so a test
    // that never shows the window starts no viewer.
    void init() {
        errors_.clear();
        mainWindow_ = new QWidget;
        mainWindow_->setObjectName(QStringLiteral("Form1"));
        previewBtn_ = new QPushButton(QStringLiteral("Preview"), mainWindow_);
        mainWindow_->resize(300, 200);
        mainWindow_->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow_));
        form_ = new PreviewWindow(mainWindow_);
        editor_ = new MemoEdit(mainWindow_);
        // The window has to know the editor before tests change its text, or it would have nothing
        // to follow.
        form_->setEditor(editor_);
        // As the program wires it: the button is off while the window is open.
        connect(form_, &PreviewWindow::activated, previewBtn_,
                [this] { previewBtn_->setEnabled(false); });
        connect(form_, &PreviewWindow::closed, previewBtn_,
                [this] { previewBtn_->setEnabled(true); });
    }

    void cleanup() {
        delete mainWindow_;  // and the preview window with it
        mainWindow_ = nullptr;
        form_ = nullptr;
    }

    void cleanupTestCase() {
        OverrideErrorBoxForTesting({});
        programfolder::OverrideForTesting({});
    }

    void windowLayout() {
        QCOMPARE(form_->windowTitle(), u"Quillmark - Просмотр"_qs);
        QCOMPARE(form_->size(), QSize(741, 446));
        // Equal limits are what makes the window of fixed size. Maximizing is still offered, and
        // placementIsKeptBetweenShows() covers it.
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(flags.testFlag(Qt::Window));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QAbstractButton* closeBtn = CloseBtn();
        QVERIFY(closeBtn != nullptr);
        QCOMPARE(closeBtn->text(), u"Закрыть"_qs);
        QCOMPARE(closeBtn->toolTip(), u"Закрыть окно"_qs);
        QCOMPARE(closeBtn->size(), QSize(75, 25));
        QVERIFY(form_->findChild<QWidget*>(QStringLiteral("ToolBar1")) != nullptr);
        auto* panel = form_->findChild<QFrame*>(QStringLiteral("Panel1"));
        QVERIFY(panel != nullptr);
        QCOMPARE(panel->height(), 15);
        QCOMPARE(form_->findChild<QWidget*>(QStringLiteral("CoolBar1"))->height(), 33);
    }

    // Before the first show there is no view at all and view() is null, so code that uses it has
    // to show the window before. Afterwards the view sits inside the window itself, not in a
    // window of its own.
    void viewerStartsWithTheFirstShow() {
        QVERIFY(form_->view() == nullptr);
        QVERIFY(form_->findChild<QWebEngineView*>() == nullptr);
        QVERIFY(Preview(QStringLiteral("text")));
        QVERIFY(form_->view() != nullptr);
        QCOMPARE(form_->view()->objectName(), QStringLiteral("HTMLpreview"));
        QCOMPARE(form_->view()->window(), form_);
    }

    void previewButtonDisabledWhileOpen_data() {
        QTest::addColumn<bool>("byCloseBtn");
        QTest::newRow("CloseBtn") << true;
        QTest::newRow("title-bar close") << false;
    }

    void previewButtonDisabledWhileOpen() {
        QFETCH(bool, byCloseBtn);
        QVERIFY(Preview(QStringLiteral("kept [b]text[/b]")));
        // The button goes off by the activated signal, so the test waits until the window is the
        // active one before it looks.
        QVERIFY(QTest::qWaitForWindowActive(form_));
        QVERIFY(!previewBtn_->isEnabled());

        // Clicking back into the main window does not give the button back.
        mainWindow_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow_);
        QVERIFY(!previewBtn_->isEnabled());

        if (byCloseBtn) {
            QTest::mouseClick(CloseBtn(), Qt::LeftButton);
        } else {
            // What the window manager sends when the title-bar button is pressed.
            QCloseEvent close;
            // Sent to the QWindow, not to the widget, as a close from the desktop comes in that
            // way; calling close() on the widget would skip this part of the path.
            QCoreApplication::sendEvent(form_->windowHandle(), &close);
        }
        QVERIFY(previewBtn_->isEnabled());
        QVERIFY(!form_->isVisible());
        // Hidden, not destroyed: the viewer keeps its document.
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("kept text")));
    }

    void lateActivationAfterClosingKeepsThePreviewButton() {
        // The press that closes the window can make it the active one only
        // after it is hidden again (X11 without a window manager).
        QVERIFY(Preview(QStringLiteral("text")));
        QTest::mouseClick(CloseBtn(), Qt::LeftButton);
        QVERIFY(previewBtn_->isEnabled());
        // Puts the late activation in by hand. The window is hidden by now, so this must not count
        // as opening, which would leave the button off with no open window to close.
        QApplication::setActiveWindow(form_);
        QVERIFY(previewBtn_->isEnabled());
    }

    void previewIsFirstSeenWithThePage() {
        // The window comes once the engine has the page, not blank while
        // it starts.
        QVERIFY(!PageFile(PagePath()).write(QStringLiteral("the new page")));
        // -1 means no load yet, 0 a load that ended while the window was hidden, 1 while it was
        // visible. The handler notes it at that moment, since afterwards the window is visible in
        // either case.
        int visibleWhenLoaded = -1;
        connect(form_, &PreviewWindow::documentLoaded, this,
                [&] { visibleWhenLoaded = form_->isVisible() ? 1 : 0; });
        form_->openPreview();
        QVERIFY(!form_->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(form_->isVisible(), kLoadTimeoutMs);
        QCOMPARE(visibleWhenLoaded, 0);
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("the new page")));
        QVERIFY(errors_.isEmpty());

        // Closed and opened again: the next page, loaded before it is seen.
        form_->close();
        QVERIFY(!PageFile(PagePath()).write(QStringLiteral("the next page")));
        // Set back, or the 0 from the first round would pass for the second.
        visibleWhenLoaded = -1;
        form_->openPreview();
        QVERIFY(!form_->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(form_->isVisible(), kLoadTimeoutMs);
        QCOMPARE(visibleWhenLoaded, 0);
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("the next page")));
    }

    void previewOfAMissingPageStillOpensTheWindow() {
        // With no page file there is no load to wait for, so the window must open at once instead
        // of staying hidden.
        QFile::remove(PagePath());
        form_->openPreview();
        QVERIFY(form_->isVisible());
        QTRY_COMPARE(errors_.size(), 1);
        QVERIFY(errors_.constFirst().contains(PagePath()));
    }

    void crashedRendererIsReportedAndTheNextPreviewShowsAgain() {
        QVERIFY(Preview(QStringLiteral("before the crash")));
        const qint64 renderer = form_->view()->page()->renderProcessPid();
        QVERIFY(renderer > 0);
        // SIGKILL cannot be caught, so the render process ends as abruptly as in a crash.
        QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(errors_.size(), 1, kLoadTimeoutMs);
        QVERIFY2(errors_.constFirst().contains(u"Просмотр"_qs), qPrintable(errors_.constFirst()));
        // Closing and showing again loads the page anew. The count of messages stays at 1: the
        // crash is reported once and the recovery not at all.
        form_->close();
        QVERIFY(Preview(QStringLiteral("after the crash")));
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("after the crash")));
        QCOMPARE(errors_.size(), 1);
    }

    void crashedRendererWithTheWindowOpenIsShownAgainByTheNextRefresh() {
        QString shown = QStringLiteral("before the crash");
        // A refresh takes the editor's text, Preview() the text handed to it. Both are the same
        // here, so that the later change is the only difference.
        editor_->setPlainText(shown);
        QVERIFY(Preview(shown));
        QCOMPARE(::kill(pid_t(form_->view()->page()->renderProcessPid()), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(errors_.size(), 1, kLoadTimeoutMs);
        // The window stays open (Просмотр is off meanwhile): F5 and typing
        // must bring the page back.
        QVERIFY(form_->isVisible());
        shown = QStringLiteral("after the crash");
        editor_->setPlainText(shown);
        QSignalSpy loaded(form_, &PreviewWindow::documentLoaded);
        form_->refreshNow();
        QVERIFY(loaded.wait(kLoadTimeoutMs) || !loaded.isEmpty());
        QVERIFY(loaded.constFirst().constFirst().toBool());
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("after the crash")));
        // And typing goes on refreshing it.
        shown = QStringLiteral("typed later");
        editor_->setPlainText(shown);
        QTRY_VERIFY_WITH_TIMEOUT(
            PlainText(form_->view()->page()).contains(QStringLiteral("typed later")),
            kLoadTimeoutMs);
        QCOMPARE(errors_.size(), 1);
    }

    void missingPageFileIsReportedAndTheOldDocumentStays() {
        QVERIFY(Preview(QStringLiteral("first page")));
        form_->close();
        // The file goes while the window is closed, so the next show finds an old document in the
        // viewer and no page to load. The user must be told, and the old document must not give
        // way to a blank or an error page.
        QVERIFY(QFile::remove(PagePath()));

        form_->show();
        QTRY_COMPARE(errors_.size(), 1);
        QVERIFY2(errors_.constFirst().contains(PagePath()), qPrintable(errors_.constFirst()));
        QVERIFY(form_->isVisible());
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("first page")));
    }

    void missingPageFileOnTheFirstShow() {
        QFile::remove(PagePath());
        form_->show();
        QTRY_COMPARE(errors_.size(), 1);
        QVERIFY(errors_.constFirst().contains(PagePath()));
        QVERIFY(form_->isVisible());
        // Nothing shown before, nothing shown now.
        QVERIFY(PlainText(form_->view()->page()).trimmed().isEmpty());
    }

    void mouseOverTheViewerGivesItTheFocus() {
        QVERIFY(Preview(QStringLiteral("text")));
        // The focus is put elsewhere first, or the viewer might have it already and the test would
        // show nothing.
        CloseBtn()->setFocus();
        QTRY_VERIFY(CloseBtn()->hasFocus());
        QWidget* surface = form_->view()->focusProxy();
        QVERIFY(surface != nullptr);
        // A bare move with no button down: hovering is enough. It is sent to the view's focus
        // proxy, the widget that gets the mouse for the page.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), surface->mapToGlobal(QPointF(20, 20)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        QTRY_VERIFY(form_->view()->hasFocus());
    }

    void showsTheConvertedPageAsAForumPost() {
        QVERIFY(
            Preview(u"Начало :)\n"
                    u"[offtopic]скрытый оффтоп[/offtopic]\n"
                    u"[quote]цитируемый текст[/quote]\n"
                    u"[code]int main();[/code]\n"
                    u"Конец"_qs));
        QWebEnginePage* page = form_->view()->page();

        // The converted tags add words of their own, headings for the quote and the code, while
        // the text inside them stays. The last word of the message shows that the conversion went
        // through to the end.
        const QString text = PlainText(page);
        QVERIFY2(text.contains(u"Предварительный просмотр"_qs), qPrintable(text));
        QVERIFY(text.contains(u"Цитата"_qs));
        QVERIFY(text.contains(u"цитируемый текст"_qs));
        QVERIFY(text.contains(u"Код"_qs));
        QVERIFY(text.contains(QStringLiteral(u"int main();")));
        QVERIFY(text.contains(u"Конец"_qs));
        // Off-topic text is hidden by the page; only its button shows.
        QVERIFY(!text.contains(u"скрытый оффтоп"_qs));

        ExpectProgramFolderStyleAndSmiley(page);
    }

    // An installed program writes the page to the user's folder; it is shown
    // from there with the program folder's style sheet and smileys, and the
    // file keeps the bytes the preview command wrote.
    void pageInTheUsersFolderUsesTheProgramFoldersStyleAndSmileys() {
        // A page left in the program folder could be shown in place of the user's and hide a wrong
        // path. The last check of this test wants it to be still missing.
        QFile::remove(PagePath());
        QTemporaryDir home;
        QVERIFY(home.isValid());
        userfiles::OverridePlacesForTesting(
            userfiles::Places{false, home.filePath("config"), home.filePath("data")});
        const QString pagePath = PreviewPageFile();
        QCOMPARE(pagePath, home.filePath("data/quillmark/Temp.html"));
        QVERIFY(!PageFile(pagePath).write(QStringLiteral(u"[quote]цитата[/quote] :)")));
        // Read before the page is shown: the style and the smileys must come from the program
        // folder without anything being written into the file for it.
        const QByteArray written = readBytes(pagePath);
        // The result is kept and checked after the override is withdrawn. A failed QVERIFY leaves
        // the function, and the next tests would then still run with the temporary home.
        const bool loaded = ShowAndWaitForLoad();
        userfiles::OverridePlacesForTesting(std::nullopt);
        QVERIFY(loaded);
        QVERIFY(errors_.isEmpty());

        QWebEnginePage* page = form_->view()->page();
        QVERIFY(PlainText(page).contains(QStringLiteral(u"цитата")));
        ExpectProgramFolderStyleAndSmiley(page);
        // The helper's failure does not end this function by itself.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(readBytes(pagePath), written);
        QVERIFY(!QFileInfo::exists(PagePath()));
    }

    void viewerLookIsLaidOverThePage() {
        // The page fits the window, yet its scroll bar has to be there whatever the length. The
        // look may arrive after the load is reported, hence the repeated question.
        QVERIFY(Preview(QStringLiteral("[url=http://example.org/]link[/url] short page")));
        QWebEnginePage* page = form_->view()->page();
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(page, QStringLiteral("getComputedStyle(document.documentElement).overflowY"))
                .toString(),
            QStringLiteral("scroll"), kLoadTimeoutMs);
        // No text selection in the window.
        QCOMPARE(Evaluate(page, QStringLiteral("getComputedStyle(document.body).webkitUserSelect"))
                     .toString(),
                 QStringLiteral("none"));
    }

    // A click in the window's page puts the caret in the text where the
    // clicked word was made, and the editor's window has the keys.
    void aClickInTheWindowGoesToTheText() {
        editor_->show();  // made after its window was shown
        // As the preview command gives it: the window's pane writes the page.
        editor_->setPlainText(QStringLiteral("first line\nsecond [b]line[/b] here"));
        QSignalSpy loaded(form_, &PreviewWindow::documentLoaded);
        form_->preview();
        QVERIFY(loaded.wait(kLoadTimeoutMs) || !loaded.isEmpty());
        QVERIFY(QTest::qWaitForWindowActive(form_));
        QWebEnginePage* page = form_->view()->page();
        // Walks the text nodes (4 is NodeFilter.SHOW_TEXT) to the one that is just the bold word;
        // "first line" is a longer node and is passed over. Characters 2 to 3 are the "n", and a
        // quarter of its width in, the nearest gap between letters is the one before it. If the
        // word is not found nothing comes back and the size check fails.
        const QVariantList at =
            Evaluate(page, QStringLiteral("(function () {"
                                          "  var w = document.createTreeWalker(document.body, 4);"
                                          "  while (w.nextNode()) {"
                                          "    var t = w.currentNode;"
                                          "    if (t.data !== 'line') continue;"
                                          "    var r = document.createRange();"
                                          "    r.setStart(t, 2); r.setEnd(t, 3);"
                                          "    var b = r.getBoundingClientRect();"
                                          "    return [b.left + b.width / 4, b.top + b.height / 2];"
                                          "  }"
                                          "})()"))
                .toList();
        QCOMPARE(at.size(), 2);
        QWidget* surface = form_->view()->focusProxy();
        QVERIFY(surface != nullptr);
        // Resting on the page, the pointer is told what a click does.
        QHelpEvent tip(QEvent::ToolTip, QPoint(20, 20), surface->mapToGlobal(QPoint(20, 20)));
        QCoreApplication::sendEvent(surface, &tip);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("Ctrl")), qPrintable(QToolTip::text()));
        QToolTip::hideText();
        // The caret is counted in the text with its tags: 11 for the first line and its break, 7
        // for "second ", 3 for "[b]" and 2 for "li" make 23.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(at[0].toInt(), at[1].toInt()));
        // Before the "n" of the bold "line".
        QTRY_COMPARE_WITH_TIMEOUT(editor_->textCursor().position(),
                                  int(QStringLiteral("first line\nsecond [b]li").size()),
                                  kLoadTimeoutMs);
        QTRY_VERIFY(editor_->hasFocus());
        QVERIFY(form_->isVisible());

        // The pointer, still over the page, leaves the keys in the text
        // until it has left the page and come back.
        const auto move = [surface](QPointF at) {
            QMouseEvent event(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &event);
        };
        // A small step that stays on the page. Events are then run, so that a focus change put off
        // until later would happen before the check.
        move(QPointF(at[0].toDouble() + 15, at[1].toDouble() + 9));
        QCoreApplication::processEvents();
        QVERIFY(editor_->hasFocus());
        // Leaving is what lets the pointer take the focus again; a move like the one that did
        // nothing before must now give it to the view.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(surface, &leave);
        move(QPointF(20, 20));
        QTRY_VERIFY(form_->view()->hasFocus());

        // Its text cannot be selected: "Найти в тексте" in its menu takes the
        // word the menu was opened on.
        editor_->moveCursor(QTextCursor::Start);
        // The menu is asked for by the view's own signal, at the place clicked before. With the
        // caret moved to the start, the selection found later can only come from the menu entry.
        emit form_->view()->customContextMenuRequested(QPoint(at[0].toInt(), at[1].toInt()));
        auto* menu = form_->view()->findChild<QMenu*>(QStringLiteral("PreviewMenu"));
        QVERIFY(menu != nullptr);
        QAction* find = menu->findChild<QAction*>(QStringLiteral("FindInText"));
        QVERIFY(find != nullptr && find->isEnabled());
        find->trigger();
        delete menu;
        QTRY_COMPARE_WITH_TIMEOUT(editor_->textCursor().selectedText(), QStringLiteral("line"),
                                  kLoadTimeoutMs);
        // The selection starts after the tag: 11 + 7 + 3 = 21. The selected word alone would not
        // do, since "line" also stands in the first line, at 6.
        QCOMPARE(editor_->textCursor().selectionStart(),
                 int(QStringLiteral("first line\nsecond [b]").size()));
    }

    void pageScriptsDoNotRun() {
        QVERIFY(Preview(
            QStringLiteral("<script>document.body.setAttribute('data-ran', 'yes')</script>")));
        // The attribute is missing when the script did not run; getAttribute() then gives null, an
        // invalid QVariant. Evaluate() gets its answers although the page's own scripts are off.
        QCOMPARE(Evaluate(form_->view()->page(),
                          QStringLiteral("document.body.getAttribute('data-ran')")),
                 QVariant());
        QVERIFY(!form_->view()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    }

    // Shows a page that asks by itself to go to target, and waits until the
    // asking has been refused; false when it never came.
    bool PreviewAskingToLeave(const QString& markup, const QUrl& target) {
        // The page exists from the first preview on; it is watched before
        // the page that asks at once comes.
        if (!Preview(QStringLiteral("first")))
            return false;
        auto* page = qobject_cast<PreviewWebPage*>(form_->view()->page());
        if (page == nullptr)
            return false;
        QSignalSpy refused(page, &PreviewWebPage::navigationRefused);
        // The window is hidden so that the next show() loads; the page object stays, and the spy
        // with it.
        form_->close();
        if (!Preview(markup))
            return false;
        return QTest::qWaitFor(
            [&] {
                // The address has to match whole. A refusal may have come while Preview() was
                // still waiting, so what is already in the list is searched too.
                for (const QList<QVariant>& asked : refused)
                    if (asked.constFirst().toUrl() == target)
                        return true;
                return false;
            },
            kLoadTimeoutMs);
    }

    void pageCannotLeaveForTheWeb() {
        // The page itself asks to go elsewhere: refused, it stays on view.
        QVERIFY(PreviewAskingToLeave(
            QStringLiteral(
                "<meta http-equiv=\"refresh\" content=\"0; url=http://example.org/\">stays"),
            QUrl(QStringLiteral("http://example.org/"))));
        QCOMPARE(form_->view()->url(), QUrl::fromLocalFile(PagePath()));
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("stays")));
    }

    void outsideLinkClickedLeavesThePageOnView_data() {
        QTest::addColumn<QString>("message");
        // The converter writes the address as "http://example.org;\"", a
        // host the engine finds invalid.
        QTest::newRow("link tag with address") << "[url=http://example.org]outside[/url] stays";
        QTest::newRow("plain web link") << "<a href=\"http://example.org/\">outside</a> stays";
        QTest::newRow("mail link") << "[email]someone@example.org[/email] outside stays";
    }

    void outsideLinkClickedLeavesThePageOnView() {
        QFETCH(QString, message);
        QVERIFY(Preview(message));
        QVERIFY(QTest::qWaitForWindowExposed(form_));
        QWebEnginePage* page = form_->view()->page();
        // The middle of the first link, in viewport coordinates: left 8 and width 40 give x = 28.
        // They serve as coordinates of the widget that shows the page.
        const QVariantList centre =
            Evaluate(page,
                     QStringLiteral("(function () {"
                                    "  var r = document.querySelector('a').getBoundingClientRect();"
                                    "  return [r.left + r.width / 2, r.top + r.height / 2];"
                                    "})()"))
                .toList();
        QCOMPARE(centre.size(), 2);
        // The page's own scripts are off; this listener is the test's, and
        // it hears the click after the link's own handling of it.
        Evaluate(page, QStringLiteral("window.addEventListener('click', function () {"
                                      "  document.body.dataset.clicked = 'yes'; })"));
        QWidget* surface = form_->view()->focusProxy();
        QVERIFY(surface != nullptr);
        const QPoint at(centre[0].toInt(), centre[1].toInt());
        QTest::mouseMove(surface, at);
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        // The click reached the link on view, and the document is the same.
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(page, QStringLiteral("document.body.dataset.clicked")).toString(),
            QStringLiteral("yes"), kLoadTimeoutMs);
        QCOMPARE(form_->view()->url(), QUrl::fromLocalFile(PagePath()));
        const QString text = PlainText(page);
        QVERIFY2(text.contains(QStringLiteral("outside")) && text.contains(QStringLiteral("stays")),
                 qPrintable(text));
    }

    void localFileRules_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("file in a page folder") << "page/style.css" << true;
        QTest::newRow("file in a subfolder") << "page/pictures/smile.gif" << true;
        QTest::newRow("file elsewhere") << "outside/secret.txt" << false;
        // The path begins with the allowed folder as text, yet leads outside it; it has to be
        // resolved before it is compared.
        QTest::newRow("climbing out with ..") << "page/../outside/secret.txt" << false;
        // The link lies inside but leads to outside/secret.txt; what counts is where it leads.
        QTest::newRow("link out of the folder") << "page/secret-link" << false;
        // A named pipe is no regular file: reading one that nobody writes to would wait without
        // end.
        QTest::newRow("named pipe in the folder") << "page/pipe" << false;
        QTest::newRow("the folder itself") << "page" << false;
        QTest::newRow("missing file") << "page/missing.gif" << false;
        // page-other begins with the letters of page, so comparing the start of the path alone
        // would let it through; the folder's name has to end there.
        QTest::newRow("folder sharing the name's start") << "page-other/x.css" << false;
    }

    void localFileRules() {
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("page/pictures")));
        QVERIFY(dir.mkpath(QStringLiteral("outside")));
        QVERIFY(dir.mkpath(QStringLiteral("page-other")));
        // page/missing.gif is not among these; its row needs the file not to exist.
        for (const char* file : {"page/style.css", "page/pictures/smile.gif", "outside/secret.txt",
                                 "page-other/x.css"})
            writeBytes(dir.filePath(QString::fromLatin1(file)), "x");
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside/secret.txt")),
                            dir.filePath(QStringLiteral("page/secret-link"))));
        QCOMPARE(
            mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("page/pipe"))).constData(), 0600),
            0);
        QCOMPARE(IsLocalReadAllowed(dir.filePath(path), {dir.filePath(QStringLiteral("page"))}),
                 allowed);
    }

    void pageReadsNoLocalFileOutsideItsFolders() {
        // A message is outside input: what it points at on this computer
        // outside the page folders is neither shown nor waited for.
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        const QString secret = outside.filePath(QStringLiteral("secret.html"));
        writeBytes(secret, "<p>SECRET</p>");
        QVERIFY(CopyFile(QStringLiteral(QUILLMARK_SOURCE_DIR "/data/smilies/smile.gif"),
                         outside.filePath(QStringLiteral("picture.gif"))));
        const QString pipe = outside.filePath(QStringLiteral("pipe"));
        // Nothing in the test opens this pipe for writing, so an attempt to read it would block. A
        // load that tried would show up as a preview that never ends.
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString url = QUrl::fromLocalFile(outside.path()).toString();
        // Order matters for the indexes below: picture.gif becomes images[0], the :) after it
        // images[1], and the frame with secret.html is the first iframe.
        QVERIFY(Preview(QStringLiteral("<iframe src=\"%1/secret.html\"></iframe>"
                                       "<iframe src=\"%1/pipe\"></iframe>"
                                       "<img src=\"%1/picture.gif\"> :)")
                            .arg(url)));
        QWebEnginePage* page = form_->view()->page();
        // The smiley from the program folder loads; the picture from
        // elsewhere does not.
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(page, QStringLiteral("document.images[1].complete && "
                                          "document.images[1].naturalWidth > 0"))
                .toBool(),
            kLoadTimeoutMs);
        // complete only says that the engine is done with the picture, loaded or not. The width is
        // read after that, as it would also be 0 while loading.
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(page, QStringLiteral("document.images[0].complete")).toBool(), kLoadTimeoutMs);
        QCOMPARE(Evaluate(page, QStringLiteral("document.images[0].naturalWidth")).toInt(), 0);
        // contentDocument is null where the page may not look into the frame; the script then
        // answers with an empty text instead of failing.
        const QString frameText =
            Evaluate(page,
                     QStringLiteral("(function () {"
                                    "  var d = document.querySelector('iframe').contentDocument;"
                                    "  return d && d.body ? d.body.innerText : '';"
                                    "})()"))
                .toString();
        QVERIFY2(!frameText.contains(QStringLiteral("SECRET")), qPrintable(frameText));

        // The pipe holds nothing up: the next preview still comes.
        form_->close();
        QVERIFY(Preview(QStringLiteral("next page")));
        QVERIFY(PlainText(page).contains(QStringLiteral("next page")));
    }

    void pageCannotGoToALocalFileOutsideItsFolders() {
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        const QString secret = outside.filePath(QStringLiteral("secret.html"));
        writeBytes(secret, "<p>SECRET</p>");
        QVERIFY(PreviewAskingToLeave(
            QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=%1\">stays")
                .arg(QUrl::fromLocalFile(secret).toString()),
            QUrl::fromLocalFile(secret)));
        QCOMPARE(form_->view()->url(), QUrl::fromLocalFile(PagePath()));
        QVERIFY(!PlainText(form_->view()->page()).contains(QStringLiteral("SECRET")));
    }

    void droppedFileReplacesTheDocument_data() {
        // The viewer's child widget gets drops of its own, so the viewer and the window around it
        // are tried apart.
        QTest::addColumn<bool>("onViewer");
        QTest::newRow("dropped on the viewer") << true;
        QTest::newRow("dropped on the window") << false;
    }

    void droppedFileReplacesTheDocument() {
        QFETCH(bool, onViewer);
        QVERIFY(Preview(QStringLiteral("the preview page")));
        QTemporaryDir dropDir;
        const QString first = dropDir.filePath(QStringLiteral("notes.txt"));
        const QString second = dropDir.filePath(QStringLiteral("second.html"));
        // Lies beside the dropped file and is named there without a folder, so it loads only if
        // the document keeps that file's folder as its base.
        QVERIFY(CopyFile(QStringLiteral(QUILLMARK_SOURCE_DIR "/data/smilies/smile.gif"),
                         dropDir.filePath(QStringLiteral("pic.gif"))));
        // Windows-1251 text with markup and a picture beside it, whatever the extension.
        writeBytes(first, "<b>\xEF\xF0\xE8\xE2\xE5\xF2</b>\r\nline two <img src=\"pic.gif\">");
        writeBytes(second, "<p>second file</p>");

        QSignalSpy loaded(form_, &PreviewWindow::documentLoaded);
        // Two files are dropped and only the first is shown, as the check for the second's text
        // confirms.
        QVERIFY(onViewer ? DropOnViewer({first, second}) : Drop(form_, {first, second}));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QVERIFY(loaded.constFirst().constFirst().toBool());

        QWebEnginePage* page = form_->view()->page();
        const QString text = PlainText(page);
        // The six bytes become the Russian word only when read as Windows-1251, and the line break
        // becomes a space as in HTML, though the name ends in .txt.
        QVERIFY2(text.contains(u"привет line two"_qs), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("second file")));
        QVERIFY(!text.contains(QStringLiteral("the preview page")));
        QCOMPARE(Evaluate(page, QStringLiteral("document.querySelectorAll('b').length")).toInt(),
                 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(page,
                     QStringLiteral(
                         "document.images[0].complete && document.images[0].naturalWidth > 0"))
                .toBool(),
            kLoadTimeoutMs);
        QVERIFY(errors_.isEmpty());

        // A new preview shows the page file again.
        form_->close();
        QVERIFY(ShowAndWaitForLoad());
        QVERIFY(PlainText(page).contains(QStringLiteral("the preview page")));
    }

    void largeDroppedPageIsShownFromItsFile() {
        // Too big to hand over as content once percent-encoded: opened from
        // the file, still read as Windows-1251.
        QVERIFY(Preview(QStringLiteral("the preview page")));
        QTemporaryDir dropDir;
        const QString path = dropDir.filePath(QStringLiteral("big.html"));
        QVERIFY(CopyFile(QStringLiteral(QUILLMARK_SOURCE_DIR "/data/smilies/smile.gif"),
                         dropDir.filePath(QStringLiteral("pic.gif"))));
        // Percent-encoded, each of the 800000 bytes takes three characters (%EF), 2400000 in all,
        // over the 2 MB that Qt WebEngine takes as content. With fewer than about 699000 such
        // bytes the text would fit.
        writeBytes(path, "<p>" + QByteArray(800000, '\xEF') + " end<img src=\"pic.gif\"></p>");
        QSignalSpy loaded(form_, &PreviewWindow::documentLoaded);
        QVERIFY(DropOnViewer({path}));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QVERIFY(loaded.constFirst().constFirst().toBool());
        const QString text = PlainText(form_->view()->page());
        // 0xEF is U+043F in Windows-1251; read as UTF-8 these bytes would be invalid and show as
        // replacement characters.
        QVERIFY2(text.startsWith(QString(10, QChar(0x043F))), qPrintable(text.left(12)));
        QVERIFY(text.trimmed().endsWith(QStringLiteral(" end")));
        // Relative references still start from the dropped file's folder.
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(form_->view()->page(),
                     QStringLiteral(
                         "document.images[0].complete && document.images[0].naturalWidth > 0"))
                .toBool(),
            kLoadTimeoutMs);
    }

    void droppedFileThatCannotBeReadKeepsTheDocument_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::newRow("a folder") << QStringLiteral("folder") << true;
        // This name is never created, so it acts as a file deleted between the drag and the drop.
        QTest::newRow("a vanished file") << QStringLiteral("gone.html") << false;
    }

    void droppedFileThatCannotBeReadKeepsTheDocument() {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        QVERIFY(Preview(QStringLiteral("the preview page")));
        QTemporaryDir dropDir;
        const QString path = dropDir.filePath(name);
        if (isFolder)
            QVERIFY(QDir(dropDir.path()).mkdir(name));

        QSignalSpy loaded(form_, &PreviewWindow::documentLoaded);
        // The drop itself is accepted, since the address is that of a local file; that it cannot
        // be read comes out only afterwards, as a message.
        QVERIFY(DropOnViewer({path}));
        QTRY_COMPARE(errors_.size(), 1);
        QVERIFY2(errors_.constFirst().contains(path), qPrintable(errors_.constFirst()));
        QVERIFY(loaded.isEmpty());
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("the preview page")));
        // A load the failed drop had started would end before the next one,
        // or be cut short by it: either way it would be counted.
        const QString next = programDir_.filePath(QStringLiteral("next.txt"));
        writeBytes(next, "the next drop");
        QVERIFY(DropOnViewer({next}));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QCOMPARE(loaded.count(), 1);
        QVERIFY(loaded.constFirst().constFirst().toBool());
    }

    void dragWithoutFilesIsRefused() {
        QVERIFY(Preview(QStringLiteral("the preview page")));
        QMimeData mime;
        // Text that reads like an address is still only text: without file addresses in the data
        // the enter event is refused, and the desktop would then offer no drop.
        mime.setText(QStringLiteral("http://example.org/"));
        QWidget* target = form_->view()->focusProxy();
        QVERIFY(target != nullptr);
        QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(!enter.isAccepted());
    }

    void placementIsKeptBetweenShows() {
        QVERIFY(Preview(QStringLiteral("x")));
        // The frame is measured, title bar included, against the part of the screen that panels
        // leave free. Two pixels are allowed for rounding.
        const QRect screen = form_->screen()->availableGeometry();
        QVERIFY2(qAbs(form_->frameGeometry().center().x() - screen.center().x()) <= 2 &&
                     qAbs(form_->frameGeometry().center().y() - screen.center().y()) <= 2,
                 "first shown in the centre of the screen");

        // An uneven step away from the centre, larger than the tolerance above, so a window
        // centred anew could not pass.
        const QPoint moved = form_->pos() + QPoint(-7, 11);
        form_->move(moved);
        form_->close();
        QVERIFY(ShowAndWaitForLoad());
        QCOMPARE(form_->pos(), moved);

        // The fixed size must give way while maximized. One larger side is enough, as the screen
        // may be no larger in the other.
        form_->showMaximized();
        QTRY_VERIFY(form_->isMaximized());
        QTRY_VERIFY(form_->width() > 741 || form_->height() > 446);
        form_->close();
        QVERIFY(ShowAndWaitForLoad());
        QVERIFY(form_->isMaximized());

        form_->showNormal();
        QTRY_COMPARE(form_->size(), QSize(741, 446));
    }

    void typingRefreshesTheOpenPreviewInItsPlace() {
        QString text;
        // 400 lines make the page much taller than the 3000 pixels scrolled to; a shorter page
        // would stop before that.
        for (int line = 0; line < 400; ++line)
            text += QStringLiteral("line %1 [b]bold[/b]\n").arg(line);
        QString shown = text;
        editor_->setPlainText(shown);
        QVERIFY(Preview(text));
        Evaluate(form_->view()->page(), QStringLiteral("window.scrollTo(0, 3000)"));
        // The script's scrolling reaches scrollPosition() with a delay, so the value is waited for
        // before it is noted.
        QTRY_VERIFY(form_->view()->page()->scrollPosition().y() > 2900);
        const qreal place = form_->view()->page()->scrollPosition().y();

        // Three changes in a burst: one refresh, with the last of them.
        QSignalSpy loaded(form_, &PreviewWindow::documentLoaded);
        // The event loop does not run between these changes, so they arrive with no pause in which
        // a load could end. A load for each would show as a count above 1.
        for (const char* word : {"first", "second", "third"}) {
            shown = QStringLiteral("%1 change\n").arg(QLatin1String(word)) + text;
            editor_->setPlainText(shown);
        }
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        // Nothing more on its way: no refresh waits and no load is in flight.
        QTRY_VERIFY(!form_->pane()->refreshSchedule().loadInFlight());
        // A second refresh could still be pending when the first load ends, so the schedule must
        // be idle before the count is taken as final.
        QVERIFY(!form_->pane()->refreshSchedule().refreshWaiting());
        QCOMPARE(loaded.count(), 1);
        const QString page = PlainText(form_->view()->page());
        QVERIFY(page.contains(QStringLiteral("third change")));
        QVERIFY(!page.contains(QStringLiteral("second change")));
        // The same file the preview command writes.
        QTemporaryDir dir;
        // The expected bytes come from PageFile itself, given the same text, so the check holds
        // even if the format of the page changes.
        QVERIFY(!PageFile(dir.filePath("page.html")).write(shown));
        QCOMPARE(readBytes(PagePath()), readBytes(dir.filePath("page.html")));
        // The reader keeps their place.
        QTRY_VERIFY(qAbs(form_->view()->page()->scrollPosition().y() - place) < 40);
    }

    void theCheckBoxTurnsFollowingOffAndSaysSo() {
        auto* box = form_->findChild<QCheckBox*>(QStringLiteral("LivePreviewBox"));
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), u"Обновлять при наборе"_qs);
        // Following is on from the start; the click below therefore turns it off, and the signal
        // carries the new state.
        QVERIFY(box->isChecked());
        QString shown = QStringLiteral("before");
        editor_->setPlainText(shown);
        QVERIFY(Preview(shown));

        QSignalSpy toggled(form_, &PreviewWindow::livePreviewToggled);
        box->click();
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.constFirst().constFirst().toBool(), false);
        QSignalSpy loaded(form_, &PreviewWindow::documentLoaded);
        shown = QStringLiteral("after");
        editor_->setPlainText(shown);
        // The edit reached the pane at once; refreshing, it would now wait
        // out the quiet spell.
        QVERIFY(!form_->pane()->refreshSchedule().refreshWaiting());
        QVERIFY(!form_->pane()->refreshSchedule().loadInFlight());
        QCOMPARE(loaded.count(), 0);
        // F5 still refreshes the open preview.
        form_->refreshNow();
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("after")));
    }

    void aDroppedFileStaysUntilTheTextChanges() {
        QString shown = QStringLiteral("the post");
        editor_->setPlainText(shown);
        QVERIFY(Preview(shown));
        const QString dropped = programDir_.filePath(QStringLiteral("note.txt"));
        writeBytes(dropped, "dropped note");
        QSignalSpy loaded(form_, &PreviewWindow::documentLoaded);
        QVERIFY(DropOnViewer({dropped}));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        // No refresh of the text waits to replace it.
        QVERIFY(!form_->pane()->refreshSchedule().refreshWaiting());
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("dropped note")));
        shown = QStringLiteral("the post, edited");
        editor_->setPlainText(shown);
        // The same spy goes on counting, and wait() returns at the next load, the one the edit
        // brought.
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QVERIFY(PlainText(form_->view()->page()).contains(QStringLiteral("the post, edited")));
    }

    void escapeClosesTheWindow() {
        QVERIFY(Preview(QStringLiteral("x")));
        QSignalSpy closed(form_, &PreviewWindow::closed);
        form_->activateWindow();
        QTest::keyClick(form_, Qt::Key_Escape);
        QTRY_VERIFY(!form_->isVisible());
        // Exactly one, although hiding and closing are separate events in Qt.
        QCOMPARE(closed.count(), 1);
    }

    void environmentPlan_data() {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("sandboxSet");
        QTest::addColumn<bool>("flagsSet");
        QTest::addColumn<bool>("accessibilitySet");
        QTest::addColumn<bool>("disablesSandbox");
        QTest::addColumn<bool>("setsFlags");
        QTest::addColumn<bool>("enablesAccessibility");
        QTest::newRow("user, nothing set")
            << false << false << false << false << false << true << true;
        // Chromium does not start as root with its sandbox on, so root is the case where it is
        // switched off.
        QTest::newRow("root, nothing set")
            << true << false << false << false << true << true << true;
        // What the user has set stays: none of the three is changed, even for root.
        QTest::newRow("root, all set by the user")
            << true << true << true << true << false << false << false;
    }

    void environmentPlan() {
        QFETCH(bool, root);
        QFETCH(bool, sandboxSet);
        QFETCH(bool, flagsSet);
        QFETCH(bool, accessibilitySet);
        QFETCH(bool, disablesSandbox);
        QFETCH(bool, setsFlags);
        QFETCH(bool, enablesAccessibility);
        // Root and the settings are handed in as arguments, so the root case can be tested without
        // being root.
        const auto plan = webengine::PlanEnvironment(root, sandboxSet, flagsSet, accessibilitySet);
        QCOMPARE(plan.disableSandbox, disablesSandbox);
        // An absent value means that the flags are left alone; it must not be read then, hence the
        // condition below.
        QCOMPARE(plan.chromiumFlags.has_value(), setsFlags);
        if (setsFlags)
            QVERIFY(plan.chromiumFlags->contains("--disable-background-networking"));
        QCOMPARE(plan.enableAccessibility, enablesAccessibility);
    }
};

int main(int argc, char** argv) {
    // The environment is prepared before QApplication, ahead of anything that starts the engine.
    // QTEST_MAIN would create the application first and leave no room for this call.
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    PreviewWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "previewwindow_test.moc"
