// The all-smileys and BB-code help window: opening, the saved window state,
// link clicks into the editor, focus on hover and a missing document.
#include "reference/ReferenceWindow.h"
#include "FakeEditor.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/WindowStateSetting.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>
#include <optional>

namespace {

// The middle of the first picture inside a link to href, in viewport coordinates.
QPoint LinkedPicture(HtmlViewer& viewer, const QString& href) {
    // Walks the blocks and their fragments; a picture is a fragment with an image format, and its
    // link is found in the same format's anchorHref.
    QTextDocument* document = viewer.document();
    for (QTextBlock block = document->begin(); block != document->end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat() || format.anchorHref() != href)
                continue;
            QTextCursor cursor(document);
            cursor.setPosition(it.fragment().position());
            viewer.setTextCursor(cursor);
            // Scrolls before measuring, because cursorRect answers in viewport coordinates that
            // change with every scroll.
            viewer.ensureCursorVisible();
            const QRect caret = viewer.cursorRect(cursor);
            // The caret stands at the picture's left edge, so 4 pixels to the right of it falls
            // inside the picture.
            return QPoint(caret.x() + 4, caret.center().y());
        }
    }
    // No such link: the point lies outside the viewport, and the caller's anchorAt check fails
    // before it clicks.
    return {-1, -1};
}

// Makes the target's folder first, since QFile::copy does not create missing folders.
QString Copy(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::copy(from, to);
    return to;
}

}  // namespace

// Each test gets a fresh temporary folder that serves both as the program's folder and as the
// place of the settings file. Tests create the window themselves, after writing the state it is to
// find, and destroy it with form_.reset() to play the end of the program.
class ReferenceWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savedStateSettingValues();
    void createdHiddenAtTheCorner();
    void savedStateAppliedOnOpeningAndWrittenAtExit_data();
    void savedStateAppliedOnOpeningAndWrittenAtExit();
    void neverOpenedWindowWritesNormal();
    void savedStateAppliesOnlyWhenBecomingVisible();
    void smileysThenHelpShareOneWindow();
    void openingMinimisedWindowRestoresIt();
    void linkClickInsertsTargetWithBlanks_data();
    void linkClickInsertsTargetWithBlanks();
    void pointerOverViewerTakesFocus();
    void missingDocumentIsReportedWindowStaysShown();
    void failedWriteAtExitIsReported();

private:
    QString Ini() const { return folder_->filePath("BBcode.ini"); }
    // Writes to the file directly, past settings_, which init has already made. The tests call it
    // before they create the window.
    void SaveState(int value) { IniFile(Ini()).writeInteger("Position", "WindowState1", value); }
    // The fallback of -100 is no window state, so a missing entry cannot pass for one that was
    // written.
    int SavedState() const { return IniFile(Ini()).readInteger("Position", "WindowState1", -100); }

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<Settings> settings_;
    FakeEditor editor_;
    std::unique_ptr<ReferenceWindow> form_;
    // Needs form_ to exist; the viewer belongs to the window and goes with it.
    HtmlViewer* Viewer() const { return form_->findChild<HtmlViewer*>("HTMLViewer"); }
    QStringList errors_;
};

void ReferenceWindowTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    const QString data = QUILLMARK_SOURCE_DIR "/data/Program/";
    // The tests work on copies because missingDocumentIsReportedWindowStaysShown deletes one of
    // them.
    Copy(data + "Proimg_all.mlt", folder_->filePath("Program/Proimg_all.mlt"));
    Copy(data + "BBcodeHelp.mlt", folder_->filePath("Program/BBcodeHelp.mlt"));
    programfolder::OverrideForTesting(folder_->path());
    settings_ = std::make_unique<Settings>(Ini());
    editor_ = FakeEditor();
    errors_.clear();
    OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
}

void ReferenceWindowTest::cleanup() {
    // The window goes first: its destruction writes the state to the settings file and reports a
    // failure, so settings_, the error handler and the folder must still be there.
    form_.reset();
    settings_.reset();
    OverrideErrorBoxForTesting({});
    programfolder::OverrideForTesting(QString());
    folder_.reset();
}

// The file holds 0 for normal, 1 for minimised and 2 for maximised. Other numbers give no state at
// all, which leaves the choice to the caller.
void ReferenceWindowTest::savedStateSettingValues() {
    using windowstate::SettingFromState;
    using windowstate::StateFromSetting;
    QCOMPARE(StateFromSetting(0), std::optional<Qt::WindowStates>(Qt::WindowNoState));
    QCOMPARE(StateFromSetting(1), std::optional<Qt::WindowStates>(Qt::WindowMinimized));
    QCOMPARE(StateFromSetting(2), std::optional<Qt::WindowStates>(Qt::WindowMaximized));
    QCOMPARE(StateFromSetting(3), std::nullopt);
    QCOMPARE(StateFromSetting(-1), std::nullopt);
    QCOMPARE(SettingFromState(Qt::WindowNoState), 0);
    QCOMPARE(SettingFromState(Qt::WindowActive), 0);
    QCOMPARE(SettingFromState(Qt::WindowMinimized), 1);
    // Both flags can be set at once, for a maximised window that was then minimised; minimised
    // wins. The active flag does not count.
    QCOMPARE(SettingFromState(Qt::WindowMinimized | Qt::WindowMaximized), 1);
    QCOMPARE(SettingFromState(Qt::WindowMaximized | Qt::WindowActive), 2);
}

void ReferenceWindowTest::createdHiddenAtTheCorner() {
    form_ = std::make_unique<ReferenceWindow>(&editor_, *settings_);
    QVERIFY(form_->isHidden());
    QCOMPARE(form_->windowTitle(), QStringLiteral(" "));
    QCOMPARE(form_->pos(), QPoint(0, 0));
    QCOMPARE(form_->size(), QSize(455, 556));
    // The width limit equals the starting width, so the window can grow in height but not get
    // wider.
    QCOMPARE(form_->maximumWidth(), 455);
    HtmlViewer* viewer = Viewer();
    QCOMPARE(viewer->objectName(), QStringLiteral("HTMLViewer"));
    QVERIFY(viewer->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(viewer->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(viewer->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// The columns are the number found in the file, whether the window then opens maximised, and the
// number written at exit. A saved 1 opens as a normal window and so is written back as 0, and so
// is the unknown 7.
void ReferenceWindowTest::savedStateAppliedOnOpeningAndWrittenAtExit_data() {
    QTest::addColumn<int>("saved");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<int>("written");
    QTest::newRow("maximised") << 2 << true << 2;
    QTest::newRow("minimised is restored") << 1 << false << 0;
    QTest::newRow("unknown value") << 7 << false << 0;
    QTest::newRow("normal") << 0 << false << 0;
}

void ReferenceWindowTest::savedStateAppliedOnOpeningAndWrittenAtExit() {
    QFETCH(int, saved);
    QFETCH(bool, maximised);
    QFETCH(int, written);
    SaveState(saved);
    form_ = std::make_unique<ReferenceWindow>(&editor_, *settings_);

    form_->openAllSmileys();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

    QVERIFY(form_->isVisible());
    QVERIFY(!form_->isMinimized());
    QCOMPARE(form_->isMaximized(), maximised);
    // The window manager keeps a maximised window within this limit.
    QCOMPARE(form_->maximumWidth(), 455);
    // Destroying the window is what writes the state; closing it does not.
    form_.reset();
    QCOMPARE(SavedState(), written);
}

void ReferenceWindowTest::neverOpenedWindowWritesNormal() {
    SaveState(2);
    form_ = std::make_unique<ReferenceWindow>(&editor_, *settings_);
    form_.reset();
    // The saved 2 is applied only on opening. A window that was not opened is still normal at
    // exit, so 0 replaces the 2.
    QCOMPARE(SavedState(), 0);
}

void ReferenceWindowTest::savedStateAppliesOnlyWhenBecomingVisible() {
    SaveState(2);
    form_ = std::make_unique<ReferenceWindow>(&editor_, *settings_);
    form_->openAllSmileys();
    QVERIFY(form_->isMaximized());

    form_->showNormal();  // the user restores it
    // The window is already visible, so opening the other document must not bring back the saved
    // state over the user's choice.
    form_->openBBcodeHelp();
    QVERIFY(!form_->isMaximized());

    form_->close();  // the close box only hides
    QVERIFY(form_->isHidden());
    // Hiding leaves the file alone: it still holds 2 although the window was normal when closed,
    // and so the next opening maximises it again.
    QCOMPARE(SavedState(), 2);
    form_->openBBcodeHelp();
    QVERIFY(form_->isMaximized());
}

void ReferenceWindowTest::smileysThenHelpShareOneWindow() {
    form_ = std::make_unique<ReferenceWindow>(&editor_, *settings_);
    HtmlViewer* viewer = Viewer();

    form_->openAllSmileys();
    QCOMPARE(form_->windowTitle(), u"Смайлы форума"_qs);
    QCOMPARE(viewer->currentFile(), programfolder::File("Program/Proimg_all.mlt"));
    QVERIFY(viewer->toPlainText().startsWith(u"Смайлы форума"_qs));
    // Opening a second document must change the title and contents but not move the window or
    // replace its viewer.
    const QPoint where = form_->pos();

    form_->openBBcodeHelp();
    QCOMPARE(form_->windowTitle(), u"BB-коды форума"_qs);
    QCOMPARE(viewer->currentFile(), programfolder::File("Program/BBcodeHelp.mlt"));
    QVERIFY(viewer->toPlainText().startsWith(u"BB-коды форума"_qs));
    QCOMPARE(form_->pos(), where);
    QCOMPARE(Viewer(), viewer);
    QVERIFY(errors_.isEmpty());
}

void ReferenceWindowTest::openingMinimisedWindowRestoresIt() {
    form_ = std::make_unique<ReferenceWindow>(&editor_, *settings_);
    form_->openAllSmileys();
    form_->showMinimized();
    QVERIFY(form_->isMinimized());

    // Qt counts a minimised window as visible, so showing it is not enough; the opening has to
    // clear the minimised state as well.
    form_->openBBcodeHelp();

    QVERIFY(!form_->isMinimized());
    QVERIFY(form_->isVisible());
    QCOMPARE(Viewer()->currentFile(), programfolder::File("Program/BBcodeHelp.mlt"));
}

void ReferenceWindowTest::linkClickInsertsTargetWithBlanks_data() {
    QTest::addColumn<bool>("help");
    QTest::addColumn<QString>("href");
    QTest::newRow("smiley") << false << ":)";
    QTest::newRow("smiley starting with a digit") << false << "8)";
    QTest::newRow("bbcode with a blank") << true << "[font=Arial Black][/font]";
}

void ReferenceWindowTest::linkClickInsertsTargetWithBlanks() {
    QFETCH(bool, help);
    QFETCH(QString, href);
    form_ = std::make_unique<ReferenceWindow>(&editor_, *settings_);
    help ? form_->openBBcodeHelp() : form_->openAllSmileys();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    HtmlViewer* viewer = Viewer();
    QList<bool> handledAfterForm;
    // Slots run in the order they were connected. Added last, this one sees the handled flag as
    // the earlier slots left it.
    connect(viewer, &HtmlViewer::hotSpotClick, this,
            [&](const QString&, bool& handled) { handledAfterForm << handled; });

    QPoint at;
    if (help) {
        // The help's codes are text links.
        QVERIFY(viewer->find(href));
        // find selects the match and leaves the caret at its end; 8 pixels back from there is
        // still inside the link's text.
        at = viewer->cursorRect().center() - QPoint(8, 0);
    } else {
        at = LinkedPicture(*viewer, href);
    }
    // Makes sure the point is on the wanted link, so that a click beside it is not mistaken for a
    // link that does nothing.
    QVERIFY(viewer->anchorAt(at) == href);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, at);

    // Exactly one call to the editor, with the target between blanks: ":)" arrives as " :) " with
    // an empty second part. The outer round brackets keep the macro from splitting the list at its
    // commas.
    QCOMPARE(editor_.calls, (QList<QStringList>{{u' ' + href + u' ', QString()}}));
    QCOMPARE(handledAfterForm, QList<bool>{false});
    // The click must not make the viewer follow the link as if it were a file name, so the same
    // document stays loaded.
    QCOMPARE(viewer->currentFile(),
             programfolder::File(help ? "Program/BBcodeHelp.mlt" : "Program/Proimg_all.mlt"));
}

void ReferenceWindowTest::pointerOverViewerTakesFocus() {
    QWidget other;  // the main window, away from the corner where the form opens
    other.setGeometry(600, 400, 200, 100);
    other.show();
    form_ = std::make_unique<ReferenceWindow>(&editor_, *settings_);
    form_->openAllSmileys();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    other.activateWindow();
    other.setFocus();
    // The other window has to hold the focus first; otherwise the check at the end would pass
    // without the pointer having done anything.
    QTRY_VERIFY(other.hasFocus());

    QTest::mouseMove(Viewer()->viewport(), QPoint(50, 50));
    // A second, different point gives a move inside the viewer, not just the entry into it.
    QTest::mouseMove(Viewer()->viewport(), QPoint(60, 60));

    QTRY_VERIFY(Viewer()->hasFocus());
    QVERIFY(form_->isActiveWindow());
}

void ReferenceWindowTest::missingDocumentIsReportedWindowStaysShown() {
    form_ = std::make_unique<ReferenceWindow>(&editor_, *settings_);
    // Loads a document that exists first, so that there is a text to keep when the next one fails.
    form_->openAllSmileys();
    const QString shown = Viewer()->toPlainText();
    const QString help = programfolder::File("Program/BBcodeHelp.mlt");
    QVERIFY(QFile::remove(help));

    form_->openBBcodeHelp();

    QCOMPARE(errors_.size(), 1);
    QVERIFY(errors_[0].contains(help));
    QVERIFY(form_->isVisible());
    // The title already names the help while the viewer keeps the smileys' text: a failed load
    // changes the caption but does not empty the window.
    QCOMPARE(form_->windowTitle(), u"BB-коды форума"_qs);
    QCOMPARE(Viewer()->toPlainText(), shown);
}

void ReferenceWindowTest::failedWriteAtExitIsReported() {
    form_ = std::make_unique<ReferenceWindow>(&editor_, *settings_);
    // A folder cannot be opened as a file, so the write fails. It is made after the window, and
    // the window needs no opening, since it writes its state at exit in any case.
    QVERIFY(QDir().mkpath(Ini()));  // a folder where the settings file should be
    form_.reset();
    QCOMPARE(errors_.size(), 1);
    QVERIFY(errors_[0].contains(Ini()));
}

QTEST_MAIN(ReferenceWindowTest)
#include "referencewindow_test.moc"
