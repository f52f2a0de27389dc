// The program without a mouse and through a screen reader: every control of
// every window has an accessible name, the keyboard reaches and works every
// control, the windows close with Esc, and messages are announced.
#include "TestFiles.h"
#include "about/AboutBox.h"
#include "help/HelpViewer.h"
#include "mainwindow/Hints.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramWindows.h"
#include "palette/PaletteWindow.h"
#include "platform/ProgramFolder.h"
#include "preview/PreviewController.h"
#include "preview/PreviewWindow.h"
#include "preview/WebEngineEnvironment.h"
#include "reference/ReferenceWindow.h"
#include "widgets/AccessibleControls.h"
#include "widgets/ClickableLabel.h"
#include "widgets/Contrast.h"
#include "widgets/Desktop.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"
#include "widgets/MemoEdit.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The roles a user acts on or reads.
bool IsControl(QAccessible::Role role) {
    // A role that falls to the default, such as a plain container's, is not reported by
    // UnnamedControls(). A new kind of control has to be added here to be checked.
    switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::StaticText:
        case QAccessible::Link:
        case QAccessible::List:
        case QAccessible::ListItem:
        case QAccessible::PageTab:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::Graphic:
        case QAccessible::Document:
        case QAccessible::WebDocument:
            return true;
        default:
            return false;
    }
}

// One line for the failure message: class, object name, role number and, for a label, its text in
// brackets, which helps to find a label that has no object name.
QString Describe(QWidget* widget, QAccessibleInterface* iface) {
    auto* label = qobject_cast<QLabel*>(widget);
    return QStringLiteral("%1 %2 (role %3) %4")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
        .arg(int(iface->role()))
        .arg(label ? "[" + label->text() + "]" : QString());
}

// Every visible control of the window, and every item a viewer lists, that
// has no name.
QStringList UnnamedControls(QWidget* window) {
    QStringList unnamed;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren() leaves out the window itself, which needs a name too if its role is a
    // control's.
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // findChildren() also descends into windows owned by this one, such as the help viewer
        // under the main window. They are left to their own rows. Hidden controls are skipped, so
        // a row must first bring the window into the state it wants checked.
        if (!widget->isVisible() || widget->window() != window)
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        if (iface == nullptr || !IsControl(iface->role()))
            continue;
        // A name made of spaces alone counts as none.
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << Describe(widget, iface);
        if (qobject_cast<HtmlViewer*>(widget) == nullptr)
            continue;
        // The smileys and colours in a viewer are not widgets, so findChildren() cannot find them.
        // They are reached as children of the viewer's accessible interface and reported by their
        // index.
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* item = iface->child(i);
            if (item != nullptr && item->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << Describe(widget, iface) + QStringLiteral(" item %1").arg(i);
        }
    }
    return unnamed;
}

}  // namespace

// The tests work on the real windows with a temporary program folder. init() builds a fresh set
// for each test and data row, and cleanup() destroys it and fails the test if an error message
// came up meanwhile. Tests can therefore change texts, focus and open windows without tidying up.
class AccessibilityTest : public QObject {
    Q_OBJECT

    QTemporaryDir programDir_;
    // Messages that would have gone to an error box. cleanup() fails on any that is left, so the
    // tests need no check of their own.
    QStringList errors_;
    // Exists from init() to cleanup(). The helpers below go through it and may be called only in
    // between, not from a _data() function.
    std::unique_ptr<ProgramWindows> windows_;

    MainWindow* main() const { return windows_->main.get(); }
    MemoEdit* memo() const { return main()->findChild<MemoEdit*>("Memo"); }
    HtmlViewer* smileyPanel() const { return main()->findChild<HtmlViewer*>("SmailViewer"); }

    // A missing control is named in the test log, and the null pointer still goes back to the
    // caller. Without a type given, a widget of any class with that object name is found.
    template <typename T = QWidget>
    T* Find(QWidget* window, const char* name) {
        T* control = window->findChild<T*>(name);
        if (control == nullptr)
            qWarning("no control %s", name);
        return control;
    }

    // The window the keyboard is in: a test platform has no window manager
    // to hand it over.
    void focusWindow(QWidget* window) {
        // activateWindow() asks the window system, and setActiveWindow() tells Qt directly. Tests
        // that read QApplication::focusWidget() need this first, since that is the focus within
        // the active window.
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

private slots:
    // The data files are copied, so the tests read a program folder of their own and leave the
    // source tree as it is.
    void initTestCase() {
        QVERIFY(programDir_.isValid());
        const QString source = QStringLiteral(QUILLMARK_SOURCE_DIR "/data/Program");
        QDir program(programDir_.filePath("Program"));
        // Creates the Program folder itself. It has to come before the copying, as QFile::copy()
        // makes no folders.
        QVERIFY(program.mkpath("."));
        for (const char* file :
             {"Proimg_default.mlt", "Proimg_all.mlt", "BBcodeHelp.mlt", "palette.mlt", "css_2.css"})
            QVERIFY(QFile::copy(source + u'/' + QLatin1String(file), program.filePath(file)));
        // The override gets the folder that contains Program, not Program itself. The current
        // directory is set to the same place.
        programfolder::OverrideForTesting(programDir_.path());
        QDir::setCurrent(programDir_.path());
        // A real error box is modal and would stop an unattended run until somebody closed it.
        OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
    }

    // The list is emptied before the windows are built, so a message raised during their
    // construction counts against the test.
    void init() {
        errors_.clear();
        windows_ = std::make_unique<ProgramWindows>();
        main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(main()));
        focusWindow(main());
    }

    void cleanup() {
        // The windows go first, so that errors raised while they close are caught by the check
        // below.
        windows_.reset();
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
    }

    // The overrides are global, and the one for the error box holds a pointer to this object, so
    // they are taken back before it goes.
    void cleanupTestCase() {
        OverrideErrorBoxForTesting({});
        OverrideDesktopForTesting(std::nullopt);
        programfolder::OverrideForTesting({});
    }

    void everyControlHasAName_data() {
        // The rows hold functions and not windows, because the windows do not exist yet when the
        // rows are made and are built anew for each. The written return type QWidget* matters:
        // without it a lambda would return its own window class, and the std::function made from
        // it would not match the column's type.
        QTest::addColumn<std::function<QWidget*(ProgramWindows&)>>("open");
        QTest::newRow("main window")
            << std::function([](ProgramWindows& w) -> QWidget* { return w.main.get(); });
        QTest::newRow("palette open") << std::function([](ProgramWindows& w) -> QWidget* {
            w.main->findChild<QToolButton*>("ToolButton12")->click();
            return w.palette.get();
        });
        QTest::newRow("all-smileys window") << std::function([](ProgramWindows& w) -> QWidget* {
            w.reference->openAllSmileys();
            return w.reference.get();
        });
        QTest::newRow("BB-code help") << std::function([](ProgramWindows& w) -> QWidget* {
            w.reference->openBBcodeHelp();
            return w.reference.get();
        });
        QTest::newRow("preview window") << std::function([](ProgramWindows& w) -> QWidget* {
            // The spy is set up before the click, so a page that loads quickly is not missed.
            // After 60 seconds without a signal the row warns and goes on to check the names.
            QSignalSpy loaded(w.previews->window(), &PreviewWindow::documentLoaded);
            w.main->findChild<QPushButton*>("PreviewBtn")->click();
            if (!loaded.wait(60000))
                qWarning("the preview did not load");
            return w.previews->window();
        });
        QTest::newRow("find bar with a text") << std::function([](ProgramWindows& w) -> QWidget* {
            QWidget* memo = w.main->findChild<QWidget*>("Memo");
            // Ctrl+F is sent to the editor, as a user would press it while writing; this opens the
            // find bar and makes its controls visible to the check.
            memo->setFocus();
            QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
            // The clear button shows once there is something to clear.
            QTest::keyClicks(w.main->findChild<QLineEdit*>("FindText"), "x");
            return w.main.get();
        });
        QTest::newRow("About box") << std::function([](ProgramWindows& w) -> QWidget* {
            // show() and not exec(), which would block here until the box was closed.
            w.about->show();
            return w.about.get();
        });
        QTest::newRow("help viewer") << std::function([](ProgramWindows& w) -> QWidget* {
            return HelpViewer::showDocument(w.main.get(),
                                            QStringLiteral(QUILLMARK_SOURCE_DIR "/README.md"));
        });
    }

    void everyControlHasAName() {
        QFETCH(std::function<QWidget*(ProgramWindows&)>, open);
        QWidget* window = open(*windows_);
        // UnnamedControls() passes over what is not visible, so it runs once the window is on the
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList unnamed = UnnamedControls(window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join('\n')));
        window->close();
    }

    // The object name, the exact accessible name, and a part of the description. An empty
    // description means that it is not checked, not that it has to be empty.
    void namesSayWhatTheControlDoes_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("bold") << "ToolButton7" << u"Полужирный"_qs << "Ctrl+B";
        QTest::newRow("link: first line, further lines described")
            << "ToolButton13" << u"Вставить ссылку"_qs
            << u"Не забывайте подставлять необходимый \"url\" и название сайта"_qs;
        QTest::newRow("browser") << "ToolButton36" << u"Запустить браузер"_qs << QString();
        QTest::newRow("word wrap") << "SpeedButton1" << u"Перенос по словам"_qs << QString();
        QTest::newRow("font box: its caption") << "ComboBox1" << u"Шрифт"_qs << QString();
        QTest::newRow("size box") << "ComboBox2" << u"Размер"_qs << QString();
        QTest::newRow("editor") << "Memo" << u"Текст сообщения"_qs << QString();
        QTest::newRow("preview button") << "PreviewBtn" << u"Просмотр"_qs << "F5";
        QTest::newRow("link label")
            << "AllSmailesLabel" << u"Показать все смайлы"_qs << u"Показать все смайлы форума"_qs;
    }

    void namesSayWhatTheControlDoes() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QAccessibleInterface* iface =
            QAccessible::queryAccessibleInterface(Find(main(), qPrintable(control)));
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->text(QAccessible::Name), name);
        // Contained, not equal: the description may hold more than the part looked for, for
        // instance a shortcut next to a longer text.
        if (!description.isEmpty())
            QVERIFY2(iface->text(QAccessible::Description).contains(description),
                     qPrintable(iface->text(QAccessible::Description)));
    }

    void spokenHints_data() {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("one line") << u"Курсив"_qs << u"Курсив"_qs << QString();
        // A hint holds the tooltip and the status text, divided by a bar. When both are the same
        // the description stays empty, so a screen reader does not say it twice.
        QTest::newRow("tooltip and status alike") << u"Шрифт|Шрифт"_qs << u"Шрифт"_qs << QString();
        QTest::newRow("status says more") << u"Открыть|Открыть существующий файл"_qs
                                          << u"Открыть"_qs << u"Открыть существующий файл"_qs;
        // Without a bar the first line becomes the name and the others are joined by spaces: "a",
        // "b", "c" on three lines give the name "a" and the description "b c".
        QTest::newRow("lines") << u"a\r\nb\r\nc"_qs << "a"
                               << "b c";
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void spokenHints() {
        QFETCH(QString, hint);
        QFETCH(QString, name);
        QFETCH(QString, description);
        const SpokenHint spoken = SpeakHint(hint);
        QCOMPARE(spoken.name, name);
        QCOMPARE(spoken.description, description);
    }

    void smileysAreNamedByMeaningAndCode() {
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(smileyPanel());
        QCOMPARE(panel->role(), QAccessible::List);
        QCOMPARE(panel->childCount(), 42);
        QStringList names;
        // child() and indexOfChild() have to agree, 0 to 41, since screen readers use both to find
        // their way in a list.
        for (int i = 0; i < panel->childCount(); ++i) {
            QCOMPARE(panel->child(i)->role(), QAccessible::ListItem);
            QCOMPARE(panel->indexOfChild(panel->child(i)), i);
            names << panel->child(i)->text(QAccessible::Name);
        }
        QVERIFY2(names.contains(u"Улыбка :)"_qs), qPrintable(names.join(" | ")));
        QVERIFY2(names.contains(u"Смех :D"_qs), qPrintable(names.join(" | ")));
        // Pressed by a screen reader, a smiley is inserted as a click does it.
        QAccessibleInterface* smile = panel->child(int(names.indexOf(u"Улыбка :)"_qs)));
        // The names were collected in child order, so the position of a name in the list is also
        // the index of its smiley in the panel.
        smile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // A smiley goes in with a space on either side; in the empty editor both remain.
        QCOMPARE(memo()->text(), " :) ");
    }

    void swatchesAreNamedByTheirColour() {
        Find<QToolButton>(main(), "ToolButton12")->click();
        auto* viewer = windows_->palette->findChild<HtmlViewer*>("PaletteViewer");
        QAccessibleInterface* palette = QAccessible::queryAccessibleInterface(viewer);
        // A lower bound, so colours can be added to the palette file without changing the test.
        // The positions checked below, 0 and 6, have to keep their colours.
        QVERIFY(palette->childCount() >= 30);
        // In Russian, with the value the tag gets.
        QCOMPARE(palette->child(0)->text(QAccessible::Name), u"чёрный (black)"_qs);
        QCOMPARE(palette->child(6)->text(QAccessible::Name), u"тёмно-красный (darkred)"_qs);
        for (int i = 0; i < palette->childCount(); ++i) {
            const QString name = palette->child(i)->text(QAccessible::Name);
            // Russian words in small letters, then the tag's value in brackets and nothing after
            // it. The letter ё is listed apart because it lies outside the range а to я in
            // Unicode.
            QVERIFY2(name.contains(QRegularExpression(u"^[а-яё -]+ \\([a-z]+\\)$"_qs)),
                     qPrintable(name));
        }
    }

    void tabFollowsTheScreen() {
        // From the first bar button on, Tab visits the bars left to right,
        // the smiley column, the editor and Просмотр, and comes round again.
        const QStringList expected = {
            "ToolButton27", "ToolButton28", "ToolButton30", "ToolButton31",    "ToolButton32",
            "ToolButton36", "ToolButton38", "ComboBox1",    "ComboBox2",       "ToolButton1",
            "ToolButton2",  "ToolButton3",  "ToolButton39", "SpeedButton1",    "ToolButton7",
            "ToolButton8",  "ToolButton9",  "ToolButton10", "ToolButton12",    "ToolButton13",
            "ToolButton15", "ToolButton16", "ToolButton18", "ToolButton19",    "ToolButton20",
            "ToolButton21", "ToolButton22", "ToolButton24", "ToolButton25",    "ToolButton26",
            "SmailLabel",   "SmailViewer",  "Memo",         "AllSmailesLabel", "BBcodeHelpLabel",
            "PreviewBtn",   "ToolButton27"};
        // From here 36 key presses follow. The first button stands at both ends of the list, so
        // the last press also proves that the round closes.
        Find(main(), "ToolButton27")->setFocus(Qt::TabFocusReason);
        QStringList visited = {QApplication::focusWidget()->objectName()};
        for (int i = 1; i < expected.size(); ++i) {
            QWidget* from = QApplication::focusWidget();
            // The editor types a tab; Ctrl+Tab leaves it.
            const Qt::KeyboardModifiers keys =
                from == memo() ? Qt::ControlModifier : Qt::NoModifier;
            // The key goes to whatever has the focus now, so one wrong step shifts all that
            // follow; the first difference between the lists is the place to look.
            QTest::keyClick(from, Qt::Key_Tab, keys);
            QWidget* now = QApplication::focusWidget();
            // The boxes' edit fields stand for their box.
            while (now->parentWidget() != nullptr && now->objectName().isEmpty())
                now = now->parentWidget();
            visited << now->objectName();
        }
        // The lists are compared at the end and not step by step, which lets a failure be read
        // against the whole path.
        QCOMPARE(visited, expected);
    }

    // Nothing sets the focus here: init() has shown and activated the window, and the editor must
    // have taken the keyboard by itself.
    void theKeyboardStartsInTheText() { QCOMPARE(QApplication::focusWidget(), memo()); }

    void ctrlTabLeavesTheEditorAndTabTypesATab() {
        memo()->setFocus();
        QTest::keyClick(memo(), Qt::Key_Tab);
        QCOMPARE(memo()->text(), "\t");
        QCOMPARE(QApplication::focusWidget(), memo());
        QTest::keyClick(memo(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), "AllSmailesLabel");
        memo()->setFocus();
        // Qt reports Tab with Shift held as Key_Backtab, so that key is sent and not Key_Tab.
        QTest::keyClick(memo(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), "SmailViewer");
        // Still the one tab typed at the start: the two keys that left the editor wrote nothing
        // into it.
        QCOMPARE(memo()->text(), "\t");
    }

    void smileyPanelIsWalkedWithArrows() {
        HtmlViewer* panel = smileyPanel();
        memo()->setText("Hi");
        // textCursor() gives a copy, so moving it changes nothing until it is set back. The cursor
        // has to stand after "Hi" for the text expected below.
        QTextCursor end = memo()->textCursor();
        end.movePosition(QTextCursor::End);
        memo()->setTextCursor(end);
        panel->setFocus(Qt::TabFocusReason);
        // Coming in by Tab puts the frame on the first smiley.
        QCOMPARE(panel->currentItem(), 0);
        // The first row holds 8) :!: :( :) :?: ; the second begins with :? .
        QTest::keyClick(panel, Qt::Key_Right);
        QTest::keyClick(panel, Qt::Key_Right);
        QTest::keyClick(panel, Qt::Key_Left);
        // Two steps right and one left: 0, 1, 2, 1. Index 1 is the second smiley of the first row.
        QCOMPARE(panel->items()[panel->currentItem()].target, ":!:");
        QTest::keyClick(panel, Qt::Key_Down);
        // Down keeps the column, so the second smiley of the first row leads to the second one of
        // the next, and Up leads back.
        QCOMPARE(panel->items()[panel->currentItem()].target, ":D");
        QTest::keyClick(panel, Qt::Key_Up);
        QCOMPARE(panel->items()[panel->currentItem()].target, ":!:");
        // A screen reader finds the framed smiley as the focused one.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel);
        QAccessibleInterface* framed = list->child(panel->currentItem());
        QCOMPARE(list->focusChild(), framed);
        QVERIFY(framed->state().focused);
        QCOMPARE(framed->text(QAccessible::Name), u"Внимание :!:"_qs);
        QVERIFY(!list->child(0)->state().focused);
        QTest::keyClick(panel, Qt::Key_Return);
        // "Hi" followed by " :!: ", spaces included. Choosing a smiley also hands the keyboard
        // back to the editor, so the user can type on.
        QCOMPARE(memo()->text(), "Hi :!: ");
        QCOMPARE(QApplication::focusWidget(), memo());
        // Esc in the panel gives the keyboard back to the editor.
        panel->setFocus(Qt::TabFocusReason);
        QTest::keyClick(panel, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), memo());
        // Leaving with Esc inserts nothing.
        QCOMPARE(memo()->text(), "Hi :!: ");
    }

    void paletteIsWalkedWithArrows() {
        memo()->setText("abc");
        // The selection is what the colour tag is put around. It has to survive the focus moving
        // to the palette window.
        memo()->selectAll();
        QTest::keyClick(Find(main(), "ToolButton12"), Qt::Key_Space);
        PaletteWindow* palette = windows_->palette.get();
        QVERIFY(palette->isVisible());
        // The palette must be the active window before its viewer can be the application's focus
        // widget.
        focusWindow(palette);
        auto* viewer = palette->findChild<HtmlViewer*>("PaletteViewer");
        QCOMPARE(QApplication::focusWidget(), viewer);
        // End first moves the frame away from the start, so that Home has something to undo. Seven
        // steps right from item 0 then reach item 7, red.
        QTest::keyClick(viewer, Qt::Key_End);
        QTest::keyClick(viewer, Qt::Key_Home);
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(viewer, Qt::Key_Right);
        QCOMPARE(viewer->itemName(viewer->currentItem()), u"красный (red)"_qs);
        QTest::keyClick(viewer, Qt::Key_Return);
        QCOMPARE(memo()->text(), "[color=red]abc[/color]");
        // Choosing a colour closes the palette as well.
        QVERIFY(palette->isHidden());
    }

    void everyWindowClosesWithEsc_data() {
        QTest::addColumn<std::function<QWidget*(ProgramWindows&)>>("open");
        QTest::newRow("palette") << std::function([](ProgramWindows& w) -> QWidget* {
            w.palette->open();
            return w.palette.get();
        });
        QTest::newRow("all-smileys window") << std::function([](ProgramWindows& w) -> QWidget* {
            w.reference->openAllSmileys();
            return w.reference.get();
        });
        QTest::newRow("About box") << std::function([](ProgramWindows& w) -> QWidget* {
            w.about->show();
            return w.about.get();
        });
        QTest::newRow("help viewer") << std::function([](ProgramWindows& w) -> QWidget* {
            return HelpViewer::showDocument(w.main.get(),
                                            QStringLiteral(QUILLMARK_SOURCE_DIR "/README.md"));
        });
        QTest::newRow("preview window") << std::function([](ProgramWindows& w) -> QWidget* {
            QSignalSpy loaded(w.previews->window(), &PreviewWindow::documentLoaded);
            // Opened by the menu action here, while everyControlHasAName() uses the button, so
            // both ways are used. The page is loaded before Esc is pressed.
            w.main->findChild<QAction*>("N_preview")->trigger();
            if (!loaded.wait(60000))
                qWarning("the preview did not load");
            return w.previews->window();
        });
    }

    void everyWindowClosesWithEsc() {
        QFETCH(std::function<QWidget*(ProgramWindows&)>, open);
        QWidget* window = open(*windows_);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        focusWindow(window);
        // A real key press goes to the widget with the focus, so Esc is sent there and has to work
        // from inside the window. The window itself gets it only if nothing has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Escape);
        // Tried repeatedly, because the key need not have been dealt with by the time keyClick()
        // returns.
        QTRY_VERIFY(window->isHidden());
    }

    void referenceWindowInsertsFromTheKeyboard() {
        windows_->reference->openAllSmileys();
        focusWindow(windows_->reference.get());
        auto* viewer = windows_->reference->findChild<HtmlViewer*>("HTMLViewer");
        QCOMPARE(QApplication::focusWidget(), viewer);
        // One step from the first smiley to the second, whose code is ":!:". Space chooses it, as
        // Return does in the smiley panel.
        QTest::keyClick(viewer, Qt::Key_Right);
        QTest::keyClick(viewer, Qt::Key_Space);
        QCOMPARE(memo()->text(), " :!: ");
    }

    void pointerFocusLeavesThePageWhereItWasScrolled() {
        windows_->reference->openAllSmileys();
        auto* viewer = windows_->reference->findChild<HtmlViewer*>("HTMLViewer");
        QVERIFY(QTest::qWaitForWindowExposed(windows_->reference.get()));
        // The focus is taken elsewhere first, so that giving it to the viewer below is a real
        // change.
        memo()->setFocus();
        QScrollBar* bar = viewer->verticalScrollBar();
        bar->setValue(bar->maximum());
        // If the whole page fitted into the window there would be nothing to scroll, and the
        // comparison below would prove nothing.
        QVERIFY(bar->value() > 0);
        // The pointer passing over the page gives it the focus.
        viewer->setFocus(Qt::MouseFocusReason);
        QCOMPARE(bar->value(), bar->maximum());
        // A key brings the frame, scrolled into view, back to the item.
        QTest::keyClick(viewer, Qt::Key_Home);
        QCOMPARE(viewer->currentItem(), 0);
        QCOMPARE(bar->value(), bar->minimum());
    }

    // A label does not react to keys by itself: this checks that Return on the focused label does
    // what a click does. The title tells the smileys page from the BB-code help, which uses the
    // same window.
    void labelsWorkFromTheKeyboard() {
        auto* label = Find<QLabel>(main(), "AllSmailesLabel");
        label->setFocus(Qt::TabFocusReason);
        QTest::keyClick(label, Qt::Key_Return);
        QVERIFY(windows_->reference->isVisible());
        QCOMPARE(windows_->reference->windowTitle(), u"Смайлы форума"_qs);
    }

    void darkPaletteKeepsEveryControlReadable() {
        // Kept to be put back at the end, since the palette belongs to the whole application.
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        // All three groups are set. A group left out would keep its light colours, and inactive or
        // disabled controls would mix both.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            dark.setColor(group, QPalette::Window, QColor(0x35, 0x35, 0x35));
            dark.setColor(group, QPalette::WindowText, Qt::white);
            dark.setColor(group, QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
            dark.setColor(group, QPalette::Text, Qt::white);
            dark.setColor(group, QPalette::Button, QColor(0x35, 0x35, 0x35));
            dark.setColor(group, QPalette::ButtonText, Qt::white);
            dark.setColor(group, QPalette::Link, QColor(0x2A, 0x82, 0xDA));
        }
        // Taken before the change, for the comparison at the end: the editor has to come through
        // with the same colours.
        const QPalette editorBefore = memo()->palette();
        QApplication::setPalette(dark);
        // A failed check returns from the middle of the test; the guard restores the light palette
        // then too.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        // Lets whatever the palette change has queued finish before icons and colours are read.
        QCoreApplication::processEvents();

        // The bold glyph, black on a light bar, is drawn light on the dark one.
        auto* bold = Find<QToolButton>(main(), "ToolButton7");
        const QImage glyph = bold->icon().pixmap(16, 16).toImage();
        // The mean lightness of the drawn pixels, from 0 for black to 1 for white. Pixels at most
        // half opaque are left out, as they are the glyph's soft edges or its empty ground.
        double lightness = 0;
        int inked = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (const QColor pixel = glyph.pixelColor(x, y); pixel.alpha() > 128) {
                    lightness += pixel.lightnessF();
                    ++inked;
                }
        // A blank icon fails here, before the division by the number of pixels.
        QVERIFY(inked > 0);
        QVERIFY2(lightness / inked > 0.7, qPrintable(QString::number(lightness / inked)));

        // Every stroke of every bar icon stands out from the dark bar: the
        // navy "@" and "1" among them.
        const QColor ground = dark.color(QPalette::Button);
        for (const char* name : {"ToolButton15", "ToolButton2", "ToolButton13", "ToolButton7"}) {
            const QImage picture = Find<QToolButton>(main(), name)->icon().pixmap(16, 16).toImage();
            // Starts at the highest ratio there is, black against white: (1 + 0.05) / (0 + 0.05) =
            // 21. Each fully opaque pixel can only lower it, so the result is the weakest spot of
            // the icon and not an average, which would hide one dark stroke among light ones.
            double faintest = 21;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (const QColor pixel = picture.pixelColor(x, y); pixel.alpha() == 255)
                        faintest = std::min(faintest, ContrastRatio(pixel, ground));
            QVERIFY2(faintest >= kIconStrokeContrast,
                     qPrintable(QStringLiteral("%1: %2").arg(name).arg(faintest)));
        }

        // The smiley panel on the desktop's base, not the page's white.
        HtmlViewer* panel = smileyPanel();
        QCOMPARE(panel->viewport()->palette().color(QPalette::Base), QColor(0x1E, 0x1E, 0x1E));
        // Without a brush the page paints no ground of its own, and the viewport's colour shows
        // through.
        QVERIFY(panel->document()->rootFrame()->frameFormat().background().style() == Qt::NoBrush);
        // The palette says what should be painted, the grabbed picture what is. The pixel read
        // lies near the lower left corner, where the bare ground has to show.
        const QImage shown = panel->viewport()->grab().toImage();
        QCOMPARE(shown.pixelColor(3, shown.height() - 3), QColor(0x1E, 0x1E, 0x1E));

        // The link captions in the palette's link colour, readable on the window.
        auto* caption = Find<QLabel>(main(), "AllSmailesLabel");
        QVERIFY2(caption->styleSheet().contains(ClickableLabel::CaptionColour(dark).name()),
                 qPrintable(caption->styleSheet()));

        // A bad expression in the find field, and the message under it.
        memo()->setFocus();
        QTest::keyClick(memo(), Qt::Key_F, Qt::ControlModifier);
        // Set before typing: a single "(" is a fault only when it is read as a regular expression.
        Find<QCheckBox>(main(), "RegularExpression")->setChecked(true);
        auto* field = Find<QLineEdit>(main(), "FindText");
        QTest::keyClicks(field, "(");
        // The field marks a bad expression by its text colour. That has to differ from the
        // ordinary text and still be readable on the field's dark ground.
        const QColor bad = field->palette().color(QPalette::Text);
        QVERIFY(bad != dark.color(QPalette::Text));
        QVERIFY2(ContrastRatio(bad, dark.color(QPalette::Base)) >= kReadableContrast,
                 qPrintable(bad.name()));
        auto* message = Find<QLabel>(main(), "FindMessage");
        QVERIFY(message->isVisible());
        // The message's colour is set in its style sheet, not its palette, so it is read out of
        // there: "color: #ff8080" would give "#ff8080".
        const QRegularExpressionMatch colour =
            QRegularExpression(u"color: *(#[0-9a-fA-F]{6})"_qs).match(message->styleSheet());
        QVERIFY2(colour.hasMatch(), qPrintable(message->styleSheet()));
        const QColor said(colour.captured(1));
        // Measured against the window colour and not the field's base, because the message stands
        // on the window.
        QVERIFY2(ContrastRatio(said, dark.color(QPalette::Window)) >= kReadableContrast,
                 qPrintable(said.name()));
        QTest::keyClick(field, Qt::Key_Escape);

        // The editor's colours are the user's, whatever the desktop's.
        QCOMPARE(memo()->palette().color(QPalette::Base), editorBefore.color(QPalette::Base));
        QCOMPARE(memo()->palette().color(QPalette::Text), editorBefore.color(QPalette::Text));
    }

    void errorBoxIsSpokenByItsMessage() {
        // The real box this once; it is read and closed with Esc while it runs.
        OverrideErrorBoxForTesting({});
        QString name;
        QString description;
        // ShowErrorBox() does not return while the box is open, so the reading is queued first and
        // runs in the box's own event loop. The texts are copied out, as the accessible interface
        // does not outlast the box.
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box != nullptr);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
            name = iface->text(QAccessible::Name);
            description = iface->text(QAccessible::Description);
            // Closes the box and lets ShowErrorBox() return.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        ShowErrorBox(main(), u"Файл не найден: Program/palette.mlt"_qs);
        // Messages are collected again before the checks, so a failed one does not leave the real
        // box in place for the tests that follow.
        OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
        QCOMPARE(name, u"Файл не найден: Program/palette.mlt"_qs);
        // The message is both name and description, so it is heard whichever of the two a screen
        // reader reads.
        QCOMPARE(description, name);
    }

    void statusMessagesAreAnnounced() {
        QTemporaryDir folder;
        const QString file = folder.filePath("out.txt");
        Desktop desktop;
        // Answers the save dialog with a path at once, so no dialog opens. The path is captured by
        // reference, which holds because the override is taken back before this function ends.
        desktop.saveFile = [&](QWidget*, const QString&, const QString&) { return file; };
        OverrideDesktopForTesting(desktop);
        // Text Windows-1251 cannot hold: saved in UTF-8, which the status bar says.
        memo()->setText(u"日本"_qs);
        Find<QAction>(main(), "N_saveas")->trigger();
        OverrideDesktopForTesting(std::nullopt);
        QStatusBar* status = main()->statusBar();
        // Only the encoding's name is looked for, so the wording of the message may change.
        QVERIFY(status->currentMessage().contains("UTF-8"));
        // The bar takes the message as its name, which a screen reader is
        // told of as it changes (the accessibility bus carries the events).
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(status);
        QCOMPARE(iface->text(QAccessible::Name), status->currentMessage());
    }
};

// Written out in place of QTEST_MAIN, so that the web engine's environment is prepared before the
// application object is made. The number of failed tests that qExec() returns becomes the exit
// code: 0 means that all passed.
int main(int argc, char** argv) {
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    AccessibilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "accessibility_test.moc"
