/*
 * Drives a component that moves a window between the taskbar and the notification area, and checks
 * where the window ends up. Most tests build a Rig, which replaces the desktop's answer about
 * having a notification area with a flag, then act through the component's setters, by minimising
 * the window, or by emitting the system icon's activated signal. The outcome is read from the
 * component, the real QSystemTrayIcon and the window together, so that the three cannot disagree
 * unnoticed. The desktop override is shared by the whole process, so a test that sets it has to
 * clear it after its window is gone.
 */
#include "tray/TrayIcon.h"
#include "widgets/Desktop.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// Needs a running QApplication, because it paints a QPixmap. Each call makes an icon with a cache
// key of its own, while copies of one icon share theirs, which lets a test tell icons apart.
QIcon solidIcon(Qt::GlobalColor color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A shown main window with a component on it, on a desktop whose
// notification area the test switches on and off.
struct Rig {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Shared with the lambda in the Desktop, which holds its own reference, so a test can flip the
    // value after the override is installed and the next question sees it.
    std::shared_ptr<bool> trayAvailable = std::make_shared<bool>(true);
    // The window owns the component as its parent. Some tests delete the component early, and the
    // guarded pointer then turns null instead of dangling.
    QPointer<TrayIcon> tray;

    Rig() {
        Desktop desktop;
        desktop.hasTray = [available = trayAvailable] { return *available; };
        // Installed before the component is built, so that it meets the overridden desktop from
        // its constructor on.
        OverrideDesktopForTesting(desktop);
        window->show();
        tray = new TrayIcon(window.get());
        tray->setIcon(solidIcon(Qt::darkGreen));
    }
    ~Rig() {
        // The window goes first and takes the component with it while the override still stands.
        // The other order would let the component's destructor run against the real desktop.
        window.reset();
        OverrideDesktopForTesting(std::nullopt);
    }
    // The icon in the notification area, as the component shows it.
    QSystemTrayIcon* systemIcon() const { return tray->findChild<QSystemTrayIcon*>(); }
    // Emits the signal straight from the test, so no mouse or real notification area is involved.
    // The component must still exist, since the icon is looked up among its children.
    void press(QSystemTrayIcon::ActivationReason reason) { emit systemIcon()->activated(reason); }
    // The user minimises the window and the component has had its say.
    void userMinimizes() {
        window->showMinimized();
        // Lets queued events run before anything is checked. That matters just as much when the
        // test expects no reaction, as a late one would otherwise be missed.
        QCoreApplication::processEvents();
    }
    bool windowInTray() const {
        return tray->visible() && systemIcon()->isVisible() && !window->isVisible();
    }
    // Not the opposite of windowInTray(). A window minimised on the taskbar counts as visible to
    // Qt and also as minimised, so it satisfies neither check.
    bool windowBack() const {
        return !tray->visible() && !systemIcon()->isVisible() && window->isVisible() &&
               !window->isMinimized();
    }
};

}  // namespace

class TrayIconTest : public QObject {
    Q_OBJECT

private slots:
    void startsHiddenWithTheApplicationTitle();
    void visibleMovesTheWindowToTheTrayAndBack();
    void visibleSetToItsValueDoesNothing();
    void hintAndIconReachTheShownIcon();
    void tipIsCutAt63Characters_data();
    void tipIsCutAt63Characters();
    void minimisingMovesToTrayOnlyWithActOnMinimize();
    void restoredWindowGoesToTheTrayAgainOnTheNextMinimise();
    void destructionBringsTheWindowBack();
    void noNotificationAreaLeavesAnOrdinaryMinimisedWindow();
    void iconPresses_data();
    void iconPresses();
    void contextPressWithoutMenuDoesNothing();
    void menuOpensAboveThePointer();
    void closedWindowStaysClosedWhenComponentGoes();
    void componentDestroyedWithItsWindowLeavesItAlone();
    void desktopWithoutNotificationAreaKeepsTheWindowOnTheTaskbar();
    void programInstanceIsSetUpAsTheMainWindowWantsIt();
};

void TrayIconTest::startsHiddenWithTheApplicationTitle() {
    QWidget window;
    // Declared after its parent window, so it is destroyed first and leaves the window's list of
    // children. In the reverse order the window would delete an object that lives on the stack.
    TrayIcon tray(&window);
    QCOMPARE(tray.parent(), &window);
    QCOMPARE(tray.visible(), false);
    QCOMPARE(tray.actOnMinimize(), false);
    QCOMPARE(tray.hint(), QGuiApplication::applicationDisplayName());
    QVERIFY(tray.icon().isNull());
    QVERIFY(tray.popupMenu() == nullptr);
    QVERIFY(!tray.findChild<QSystemTrayIcon*>()->isVisible());
}

void TrayIconTest::visibleMovesTheWindowToTheTrayAndBack() {
    Rig rig;
    rig.tray->setHint("Quillmark");
    rig.tray->setVisible(true);
    QVERIFY(rig.windowInTray());
    // The minimised state outlives hiding, so this can be asked of a window that is no longer
    // visible.
    QVERIFY(rig.window->isMinimized());
    QCOMPARE(rig.systemIcon()->toolTip(), QString("Quillmark"));
    rig.tray->setVisible(false);
    QVERIFY(rig.windowBack());
}

void TrayIconTest::visibleSetToItsValueDoesNothing() {
    Rig rig;
    // Hidden already: a window minimised on the taskbar stays so.
    rig.userMinimizes();
    rig.tray->setVisible(false);
    QVERIFY(rig.window->isMinimized());
    QVERIFY(rig.window->isVisible());

    // Shown already: the window the user brought up another way stays up.
    rig.tray->setVisible(true);
    // Goes past the component, which is not told to give up its icon. If the repeated
    // setVisible(true) below acted again, it would hide this window.
    rig.window->showNormal();
    rig.tray->setVisible(true);
    QVERIFY(rig.window->isVisible());
    QVERIFY(!rig.window->isMinimized());
}

void TrayIconTest::hintAndIconReachTheShownIcon() {
    Rig rig;
    const QIcon blue = solidIcon(Qt::blue);
    // Set while hidden, they are there once the icon is shown.
    rig.tray->setHint("Quillmark");
    rig.tray->setIcon(blue);
    rig.tray->setVisible(true);
    QCOMPARE(rig.systemIcon()->toolTip(), QString("Quillmark"));
    // QIcon has no equality operator. Equal cache keys show that the system icon holds a copy of
    // this very icon.
    QCOMPARE(rig.systemIcon()->icon().cacheKey(), blue.cacheKey());

    // Set while shown, they change it at once.
    const QIcon red = solidIcon(Qt::red);
    rig.tray->setHint("Quillmark - letter.txt");
    rig.tray->setIcon(red);
    QCOMPARE(rig.systemIcon()->toolTip(), QString("Quillmark - letter.txt"));
    QCOMPARE(rig.systemIcon()->icon().cacheKey(), red.cacheKey());
    QVERIFY(rig.windowInTray());
}

void TrayIconTest::tipIsCutAt63Characters_data() {
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("tip");
    // 63 letters and 7 more characters make 70. The limit counts QString's 16-bit units, not
    // bytes: the 63 Cyrillic letters would take 126 bytes in UTF-8 and still fit whole. In the
    // last row the emoji fills units 63 and 64, so a plain cut at 63 would keep half of it, and
    // the expected tip stops at 62.
    const QString seventy = QString(63, u'я') + "7 more!";
    QTest::newRow("70 characters") << seventy << QString(63, u'я');
    QTest::newRow("exactly 63") << QString(63, u'a') << QString(63, u'a');
    QTest::newRow("short") << "Quillmark"
                           << "Quillmark";
    QTest::newRow("empty") << ""
                           << "";
    // An emoji astride the cut goes whole rather than in halves.
    QTest::newRow("pair of surrogates at the cut")
        << QString(62, u'a') + u"😀b"_qs << QString(62, u'a');
}

void TrayIconTest::tipIsCutAt63Characters() {
    QFETCH(QString, hint);
    QFETCH(QString, tip);
    Rig rig;
    rig.tray->setHint(hint);
    rig.tray->setVisible(true);
    QCOMPARE(rig.systemIcon()->toolTip(), tip);
    // Only the tip is shortened; the component hands back the full hint.
    QCOMPARE(rig.tray->hint(), hint);
}

void TrayIconTest::minimisingMovesToTrayOnlyWithActOnMinimize() {
    Rig rig;
    rig.userMinimizes();
    QVERIFY(!rig.tray->visible());
    QVERIFY(!rig.systemIcon()->isVisible());
    QVERIFY(rig.window->isVisible());

    // The window has to leave the minimised state first, because minimising it again would change
    // no state and give the component nothing to react to.
    rig.window->showNormal();
    rig.tray->setActOnMinimize(true);
    rig.userMinimizes();
    QVERIFY(rig.windowInTray());
}

void TrayIconTest::restoredWindowGoesToTheTrayAgainOnTheNextMinimise() {
    Rig rig;
    rig.tray->setActOnMinimize(true);
    rig.userMinimizes();
    QVERIFY(rig.windowInTray());
    rig.press(QSystemTrayIcon::Trigger);
    // Being restored is no minimise.
    QCoreApplication::processEvents();
    QVERIFY(rig.windowBack());
    rig.userMinimizes();
    QVERIFY(rig.windowInTray());
}

void TrayIconTest::destructionBringsTheWindowBack() {
    {
        Rig rig;
        rig.tray->setVisible(true);
        // Deleting the component removes it from the window's children, so the Rig's destructor
        // has only the window left to destroy.
        delete rig.tray;
        QVERIFY(rig.window->isVisible());
        QVERIFY(!rig.window->isMinimized());
    }
    {
        // No icon shown: a window minimised on the taskbar is restored too,
        // and a later minimise reaches nothing.
        Rig rig;
        rig.userMinimizes();
        delete rig.tray;
        QVERIFY(rig.window->isVisible());
        QVERIFY(!rig.window->isMinimized());
        rig.userMinimizes();
        QVERIFY(rig.window->isVisible());
    }
}

void TrayIconTest::noNotificationAreaLeavesAnOrdinaryMinimisedWindow() {
    Rig rig;
    *rig.trayAvailable = false;
    rig.tray->setActOnMinimize(true);

    rig.userMinimizes();
    QVERIFY(rig.window->isVisible());
    QVERIFY(rig.window->isMinimized());
    QVERIFY(!rig.tray->visible());
    QVERIFY(!rig.systemIcon()->isVisible());

    // Asked from code, it only minimises.
    rig.window->showNormal();
    // With no notification area the request falls back to minimising, and visible() goes on
    // reporting false because no icon is shown.
    rig.tray->setVisible(true);
    QVERIFY(rig.window->isVisible());
    QVERIFY(rig.window->isMinimized());
    QVERIFY(!rig.tray->visible());
    QVERIFY(!rig.systemIcon()->isVisible());

    // A notification area that turns up later is used.
    rig.window->showNormal();
    *rig.trayAvailable = true;
    // Passes only if the desktop is asked again at each minimise. An answer remembered from
    // construction or from the earlier refusals would leave the window on the taskbar.
    rig.userMinimizes();
    QVERIFY(rig.windowInTray());
}

void TrayIconTest::iconPresses_data() {
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("restores");
    QTest::addColumn<bool>("showsMenu");
    QTest::newRow("click") << QSystemTrayIcon::Trigger << true << false;
    QTest::newRow("context request") << QSystemTrayIcon::Context << false << true;
    // A double click restored the window with its first click already.
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << false << false;
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false << false;
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << false << false;
}

void TrayIconTest::iconPresses() {
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, restores);
    QFETCH(bool, showsMenu);
    Rig rig;
    // Declared after the Rig, so the menu dies before the component that refers to it.
    QMenu menu;
    menu.addAction(u"Восстановить"_qs);
    rig.tray->setPopupMenu(&menu);
    rig.tray->setVisible(true);

    rig.press(reason);
    QCOMPARE(rig.windowBack(), restores);
    // Checked along with windowBack() because a window can be in neither state; a press must leave
    // it wholly restored or wholly in the tray.
    QCOMPARE(rig.windowInTray(), !restores);
    // The menu has to be open once the signal has returned, so it must be shown without blocking.
    // A menu run with exec() would hold the test here until someone closed it.
    QCOMPARE(menu.isVisible(), showsMenu);
    menu.hide();
}

void TrayIconTest::contextPressWithoutMenuDoesNothing() {
    Rig rig;
    rig.tray->setVisible(true);
    rig.press(QSystemTrayIcon::Context);
    QVERIFY(rig.windowInTray());

    // A menu destroyed meanwhile counts as none.
    auto* menu = new QMenu;
    rig.tray->setPopupMenu(menu);
    // The component does not own the menu, so its owner may delete it at any time and popupMenu()
    // must then give null.
    delete menu;
    QVERIFY(rig.tray->popupMenu() == nullptr);
    rig.press(QSystemTrayIcon::Context);
    QVERIFY(rig.windowInTray());
}

void TrayIconTest::menuOpensAboveThePointer() {
    Rig rig;
    QMenu menu;
    menu.addAction(u"Восстановить"_qs);
    menu.addAction(u"О программе"_qs);
    menu.addAction(u"Выход"_qs);
    rig.tray->setPopupMenu(&menu);
    rig.tray->setVisible(true);
    QCursor::setPos(500, 400);
    // Some platforms ignore requests to move the pointer. Checking here keeps that from looking
    // like a wrongly placed menu further down.
    QCOMPARE(QCursor::pos(), QPoint(500, 400));

    rig.press(QSystemTrayIcon::Context);
    QVERIFY(menu.isVisible());
    // Three items, one menu-bar button each, as a menu bar of this style
    // lays its buttons out.
    QMenuBar bar;
    QAction* button = bar.addAction(u"Выход"_qs);
    bar.adjustSize();
    const int buttonHeight = bar.actionGeometry(button).height();
    // A height of zero would make the expected position the pointer itself, and a menu that was
    // not raised at all would pass.
    QVERIFY(buttonHeight > 0);
    // The top left corner sits at the pointer's x, raised by the height of all three items. With
    // buttons 22 pixels high that is 400 - 66, so y is 334.
    QCOMPARE(menu.pos(), QPoint(500, 400 - 3 * buttonHeight));
    // The menu leaves the icon where it is.
    QVERIFY(rig.windowInTray());
    menu.hide();
}

void TrayIconTest::closedWindowStaysClosedWhenComponentGoes() {
    Rig rig;
    // Closing hides the window without minimising it. The component's destructor brings back a
    // minimised or tray-held window, but must not reopen one that was closed.
    rig.window->close();
    delete rig.tray;
    QVERIFY(!rig.window->isVisible());
}

namespace {

// Counts what is done to a window once its destruction has begun.
class AfterDestroyedSpy : public QObject {
public:
    explicit AfterDestroyedSpy(QWidget* window) {
        window->installEventFilter(this);
        // Qt emits destroyed before the widget deletes its children, so the flag is already set
        // when the destructor of a component owned by the window runs.
        connect(window, &QObject::destroyed, this, [this] { destroying_ = true; });
    }
    int shownOrRestored = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        if (destroying_ && (type == QEvent::Show || type == QEvent::WindowStateChange))
            ++shownOrRestored;
        // Lets each event through, so that watching the window does not change how it behaves.
        return false;
    }

private:
    bool destroying_ = false;
};

}  // namespace

void TrayIconTest::componentDestroyedWithItsWindowLeavesItAlone() {
    auto window = std::make_unique<QWidget>();
    AfterDestroyedSpy spy(window.get());
    window->show();
    Desktop desktop;
    desktop.hasTray = [] { return true; };
    OverrideDesktopForTesting(desktop);
    QPointer<TrayIcon> tray = new TrayIcon(window.get());
    tray->setVisible(true);
    // The window must be in the tray here, since that is the state in which the component's
    // destructor would normally show it again. Doing so now would act on a half-destroyed widget.
    QVERIFY(!window->isVisible());
    window.reset();
    // Proves that the component went with the window, so the zero below is not merely the result
    // of its destructor never having run.
    QVERIFY(tray.isNull());
    QCOMPARE(spy.shownOrRestored, 0);
    OverrideDesktopForTesting(std::nullopt);
}

void TrayIconTest::desktopWithoutNotificationAreaKeepsTheWindowOnTheTaskbar() {
    // The component as the program makes it asks the desktop itself.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("this desktop has a notification area");
    QWidget window;
    window.show();
    TrayIcon tray(&window);
    tray.setActOnMinimize(true);
    window.showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(window.isVisible());
    QVERIFY(window.isMinimized());
    QVERIFY(!tray.visible());
}

void TrayIconTest::programInstanceIsSetUpAsTheMainWindowWantsIt() {
    QWidget window;
    int abouts = 0;
    // The callback is what the menu's about item runs; the counter shows that it ran exactly once.
    QPointer<TrayIcon> tray = CreateProgramTrayIcon(&window, [&abouts] { ++abouts; });
    QCOMPARE(tray->parent(), &window);
    QCOMPARE(window.findChild<TrayIcon*>("TrayIcon"), tray.data());
    QCOMPARE(tray->hint(), QString("Quillmark"));
    QVERIFY(tray->actOnMinimize());
    QVERIFY(!tray->visible());

    QMenu* menu = window.findChild<QMenu*>("PopupMenu2");
    QVERIFY(menu != nullptr);
    QCOMPARE(tray->popupMenu(), menu);
    QStringList items;
    for (const QAction* action : menu->actions())
        items << action->objectName() + '=' + action->text();
    // Compares names, texts and order at once. The order is that of the menu, so N11 comes before
    // N10.
    QCOMPARE(items, QStringList({u"N9=Восстановить"_qs, u"N11=О программе"_qs, u"N10=Выход"_qs}));

    menu->findChild<QAction*>("N11")->trigger();
    QCOMPARE(abouts, 1);
    // The window has not been shown until now, so without this the check after the exit item would
    // hold even if the item did nothing.
    window.show();
    menu->findChild<QAction*>("N10")->trigger();
    QVERIFY(!window.isVisible());
}

// Creates a full QApplication, which the widgets, pixmaps and menus here need.
QTEST_MAIN(TrayIconTest)
#include "trayicon_test.moc"
