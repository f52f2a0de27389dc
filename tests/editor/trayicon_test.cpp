#include "TrayIcon/TrayIcon.h"
#include "TrayIcon/SystemTrayArea.h"
#include "TrayIcon/WidgetApplicationShell.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace {

// Both fakes write to one log, so tests see the order of all calls.
using Log = std::shared_ptr<QStringList>;

class FakeShell : public ApplicationShell {
public:
    explicit FakeShell(Log log) : log_(std::move(log)) {}
    QString Title() const override { return "Application title"; }
    void Minimize() override { log_->append("Minimize"); }
    void Restore() override { log_->append("Restore"); }
    void ShowTopLevel() override { log_->append("ShowTopLevel"); }
    void HideTopLevel() override { log_->append("HideTopLevel"); }
    // The user minimised the application.
    void UserMinimizes() { NotifyMinimized(); }

private:
    Log log_;
};

class FakeArea : public NotificationArea {
public:
    explicit FakeArea(Log log) : log_(std::move(log)) {}
    bool IsAvailable() const override { return available; }
    void Add(const QIcon& icon, const QString& tip) override { record("Add", icon, tip); }
    void Modify(const QIcon& icon, const QString& tip) override { record("Modify", icon, tip); }
    void Delete() override { log_->append("Delete"); }
    void SetMessageHandler(MessageHandler handler) override { handler_ = std::move(handler); }

    // A press on the icon, as the system reports it.
    void Press(unsigned message, unsigned mouseMessage) {
        if (handler_)
            handler_(message, mouseMessage);
    }
    bool HasHandler() const { return bool(handler_); }

    bool available = true;
    QString lastTip;
    qint64 lastIconKey = 0;

private:
    void record(const char* call, const QIcon& icon, const QString& tip) {
        log_->append(QString("%1 %2").arg(call, tip));
        lastTip = tip;
        lastIconKey = icon.cacheKey();
    }

    Log log_;
    MessageHandler handler_;
};

struct MenuShown {
    QMenu* menu = nullptr;
    QPoint topLeft;
    int count = 0;
};

struct Rig {
    Log log = std::make_shared<QStringList>();
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>(log);
    std::shared_ptr<FakeArea> area = std::make_shared<FakeArea>(log);
    std::shared_ptr<MenuShown> shown = std::make_shared<MenuShown>();

    TrayMenuHost menuHost() const {
        auto record = shown;
        return {[] { return QPoint(500, 400); }, [] { return 20; },
                [record](QMenu* menu, const QPoint& topLeft) {
                    record->menu = menu;
                    record->topLeft = topLeft;
                    ++record->count;
                }};
    }
    std::unique_ptr<TrayIcon> make() {
        return std::make_unique<TrayIcon>(nullptr, shell, area, menuHost());
    }
    QStringList take() { return std::exchange(*log, {}); }
};

QIcon solidIcon(Qt::GlobalColor color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

const QStringList kAdded = {"Add Quillmark", "Minimize", "HideTopLevel"};
const QStringList kRemoved = {"Delete", "ShowTopLevel", "Restore"};

}  // namespace

class TrayIconTest : public QObject {
    Q_OBJECT

private slots:
    void startsHiddenWithApplicationTitleAndMakesNoCall();
    void visibleAddsAndRemovesTheIconInOrder();
    void visibleSetToItsValueDoesNothing();
    void hintAndIconReachTheShownIconAtOnce();
    void hintAndIconWhileHiddenWaitForTheNextAdd();
    void tipIsCutAt63Characters_data();
    void tipIsCutAt63Characters();
    void minimisingMovesToTrayOnlyWithActOnMinimize();
    void minimisingWhileShownAddsNothingMore();
    void onlyTheLastComponentReceivesMinimise();
    void destructionRestoresAndReleasesTheBinding();
    void noNotificationAreaLeavesWindowMinimisedNotHidden();
    void iconMessages_data();
    void iconMessages();
    void rightPressWithoutMenuDoesNothing();
    void destroyedMenuCountsAsNone();
    void menuOpensAboveThePointer();
    void activationReasonsMapToMouseMessages();
    void mainWindowGoesToTrayAndComesBack();
    void componentsOnOneWindowShareOneMinimiseBinding();
    void closedMainWindowStaysClosedWhenComponentGoes();
    void componentDestroyedWithItsWindowLeavesItAlone();
    void withoutNotificationAreaMainWindowStaysOnTaskbar();
    void programInstanceIsSetUpAsTheMainWindowWantsIt();
};

void TrayIconTest::startsHiddenWithApplicationTitleAndMakesNoCall() {
    Rig rig;
    auto tray = rig.make();
    QCOMPARE(tray->Visible(), false);
    QCOMPARE(tray->ActOnMinimize(), false);
    QCOMPARE(tray->Hint(), QString("Application title"));
    QVERIFY(tray->Icon().isNull());
    QVERIFY(tray->PopupMenu() == nullptr);
    QVERIFY(rig.area->HasHandler());
    QCOMPARE(rig.take(), QStringList());
    // The properties are there for the meta-object system too.
    QCOMPARE(tray->property("Hint").toString(), QString("Application title"));
    QVERIFY(tray->setProperty("Visible", true));
    QCOMPARE(rig.log->first(), QString("Add Application title"));
}

void TrayIconTest::visibleAddsAndRemovesTheIconInOrder() {
    Rig rig;
    auto tray = rig.make();
    tray->SetHint("Quillmark");
    tray->SetVisible(true);
    QCOMPARE(tray->Visible(), true);
    QCOMPARE(rig.take(), kAdded);
    tray->SetVisible(false);
    QCOMPARE(tray->Visible(), false);
    QCOMPARE(rig.take(), kRemoved);
}

void TrayIconTest::visibleSetToItsValueDoesNothing() {
    Rig rig;
    auto tray = rig.make();
    tray->SetVisible(false);
    QCOMPARE(rig.take(), QStringList());
    tray->SetVisible(true);
    rig.take();
    tray->SetVisible(true);
    QCOMPARE(rig.take(), QStringList());
}

void TrayIconTest::hintAndIconReachTheShownIconAtOnce() {
    Rig rig;
    auto tray = rig.make();
    tray->SetHint("Quillmark");
    tray->SetVisible(true);
    rig.take();

    tray->SetHint("Quillmark - letter.txt");
    QCOMPARE(rig.take(), QStringList{"Modify Quillmark - letter.txt"});
    tray->SetHint("Quillmark - letter.txt");
    QCOMPARE(rig.take(), QStringList());

    const QIcon red = solidIcon(Qt::red);
    tray->SetIcon(red);
    QCOMPARE(rig.take(), QStringList{"Modify Quillmark - letter.txt"});
    QCOMPARE(rig.area->lastIconKey, red.cacheKey());
}

void TrayIconTest::hintAndIconWhileHiddenWaitForTheNextAdd() {
    Rig rig;
    auto tray = rig.make();
    const QIcon blue = solidIcon(Qt::blue);
    tray->SetHint("Quillmark");
    tray->SetIcon(blue);
    QCOMPARE(rig.take(), QStringList());
    tray->SetVisible(true);
    QCOMPARE(rig.take(), kAdded);
    QCOMPARE(rig.area->lastIconKey, blue.cacheKey());
}

void TrayIconTest::tipIsCutAt63Characters_data() {
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("tip");
    const QString seventy = QString(63, u'я') + "7 more!";
    QTest::newRow("70 characters") << seventy << QString(63, u'я');
    QTest::newRow("exactly 63") << QString(63, u'a') << QString(63, u'a');
    QTest::newRow("short") << "Quillmark"
                           << "Quillmark";
    QTest::newRow("empty") << ""
                           << "";
    // An emoji astride the cut goes whole rather than in halves.
    QTest::newRow("pair of surrogates at the cut")
        << QString(62, u'a') + QStringLiteral(u"😀b") << QString(62, u'a');
}

void TrayIconTest::tipIsCutAt63Characters() {
    QFETCH(QString, hint);
    QFETCH(QString, tip);
    Rig rig;
    auto tray = rig.make();
    tray->SetHint(hint);
    tray->SetVisible(true);
    QCOMPARE(rig.area->lastTip, tip);
    QCOMPARE(tray->Hint(), hint);
}

void TrayIconTest::minimisingMovesToTrayOnlyWithActOnMinimize() {
    Rig rig;
    auto tray = rig.make();
    tray->SetHint("Quillmark");
    rig.shell->UserMinimizes();
    QCOMPARE(tray->Visible(), false);
    QCOMPARE(rig.take(), QStringList());

    tray->SetActOnMinimize(true);
    rig.shell->UserMinimizes();
    QCOMPARE(tray->Visible(), true);
    QCOMPARE(rig.take(), kAdded);
}

void TrayIconTest::minimisingWhileShownAddsNothingMore() {
    Rig rig;
    auto tray = rig.make();
    tray->SetActOnMinimize(true);
    tray->SetVisible(true);
    rig.take();
    rig.shell->UserMinimizes();
    QCOMPARE(rig.take(), QStringList());
}

void TrayIconTest::onlyTheLastComponentReceivesMinimise() {
    Rig rig;
    auto first = rig.make();
    first->SetActOnMinimize(true);
    first->SetHint("first");
    auto second = rig.make();
    second->SetActOnMinimize(true);
    second->SetHint("second");

    rig.shell->UserMinimizes();
    QCOMPARE(first->Visible(), false);
    QCOMPARE(second->Visible(), true);
    QCOMPARE(rig.take(), (QStringList{"Add second", "Minimize", "HideTopLevel"}));

    // The first one going does not take the second one's binding with it.
    second->SetVisible(false);
    first.reset();
    rig.take();
    rig.shell->UserMinimizes();
    QCOMPARE(second->Visible(), true);
}

void TrayIconTest::destructionRestoresAndReleasesTheBinding() {
    Rig rig;
    auto tray = rig.make();
    tray->SetActOnMinimize(true);
    // Hidden: the application is still shown and restored.
    tray.reset();
    QCOMPARE(rig.take(), kRemoved);
    QVERIFY(!rig.area->HasHandler());
    // A minimise after the component has gone reaches nothing.
    rig.shell->UserMinimizes();
    QCOMPARE(rig.take(), QStringList());

    auto shown = rig.make();
    shown->SetVisible(true);
    rig.take();
    shown.reset();
    QCOMPARE(rig.take(), kRemoved);
}

void TrayIconTest::noNotificationAreaLeavesWindowMinimisedNotHidden() {
    Rig rig;
    rig.area->available = false;
    auto tray = rig.make();
    tray->SetActOnMinimize(true);

    // The application is minimised already; its taskbar button stays.
    rig.shell->UserMinimizes();
    QCOMPARE(rig.take(), QStringList());
    QCOMPARE(tray->Visible(), false);

    // Asked from code, it only minimises.
    tray->SetVisible(true);
    QCOMPARE(rig.take(), QStringList{"Minimize"});
    QCOMPARE(tray->Visible(), false);

    // A notification area that turns up later is used.
    rig.area->available = true;
    tray->SetHint("Quillmark");
    rig.shell->UserMinimizes();
    QCOMPARE(rig.take(), kAdded);
}

void TrayIconTest::iconMessages_data() {
    QTest::addColumn<unsigned>("message");
    QTest::addColumn<unsigned>("mouseMessage");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("menusShown");

    QTest::newRow("left press restores") << 1025u << 513u << kRemoved << 0;
    QTest::newRow("right press shows the menu") << 1025u << 516u << QStringList() << 1;
    QTest::newRow("left release") << 1025u << 514u << QStringList() << 0;
    QTest::newRow("left double click") << 1025u << 515u << QStringList() << 0;
    QTest::newRow("right release") << 1025u << 517u << QStringList() << 0;
    QTest::newRow("middle press") << 1025u << 519u << QStringList() << 0;
    QTest::newRow("left press in another message") << 1024u << 513u << QStringList() << 0;
    QTest::newRow("right press in another message") << 1026u << 516u << QStringList() << 0;
}

void TrayIconTest::iconMessages() {
    QFETCH(unsigned, message);
    QFETCH(unsigned, mouseMessage);
    QFETCH(QStringList, calls);
    QFETCH(int, menusShown);

    Rig rig;
    QMenu menu;
    auto tray = rig.make();
    tray->SetHint("Quillmark");
    tray->SetPopupMenu(&menu);
    tray->SetVisible(true);
    rig.take();

    rig.area->Press(message, mouseMessage);
    QCOMPARE(rig.take(), calls);
    QCOMPARE(rig.shown->count, menusShown);
    QCOMPARE(tray->Visible(), calls.isEmpty());
}

void TrayIconTest::rightPressWithoutMenuDoesNothing() {
    Rig rig;
    auto tray = rig.make();
    tray->SetVisible(true);
    rig.take();
    tray->TrayWndProc(1025, 516);
    QCOMPARE(rig.shown->count, 0);
    QCOMPARE(rig.take(), QStringList());
    QCOMPARE(tray->Visible(), true);
}

void TrayIconTest::destroyedMenuCountsAsNone() {
    Rig rig;
    auto tray = rig.make();
    auto* menu = new QMenu;
    tray->SetPopupMenu(menu);
    delete menu;
    QVERIFY(tray->PopupMenu() == nullptr);
    tray->TrayWndProc(1025, 516);
    QCOMPARE(rig.shown->count, 0);
}

void TrayIconTest::menuOpensAboveThePointer() {
    Rig rig;
    QMenu menu;
    menu.addAction(QStringLiteral(u"Восстановить"));
    menu.addAction(QStringLiteral(u"О программе"));
    menu.addAction(QStringLiteral(u"Выход"));
    auto tray = rig.make();
    tray->SetPopupMenu(&menu);
    tray->SetVisible(true);
    tray->TrayWndProc(1025, 516);
    QCOMPARE(rig.shown->menu, &menu);
    // Pointer (500, 400), buttons 20 high, three items.
    QCOMPARE(rig.shown->topLeft, QPoint(500, 340));
    // The menu leaves the icon where it is.
    QCOMPARE(tray->Visible(), true);

    QCOMPARE(TrayMenuTopLeft(QPoint(10, 30), 19, 0), QPoint(10, 30));
    // The style's button is at least a line of menu text high.
    QVERIFY(MenuBarButtonHeight() >= QFontMetrics(QApplication::font("QMenuBar")).height());
}

void TrayIconTest::activationReasonsMapToMouseMessages() {
    QCOMPARE(SystemTrayArea::MouseMessageFor(QSystemTrayIcon::Trigger), 513u);
    QCOMPARE(SystemTrayArea::MouseMessageFor(QSystemTrayIcon::Context), 516u);
    QCOMPARE(SystemTrayArea::MouseMessageFor(QSystemTrayIcon::DoubleClick), 515u);
    QCOMPARE(SystemTrayArea::MouseMessageFor(QSystemTrayIcon::Unknown), 0u);
}

void TrayIconTest::mainWindowGoesToTrayAndComesBack() {
    Rig rig;
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TrayIcon tray(&window, WidgetApplicationShell::ForWindow(&window), rig.area, rig.menuHost());
    tray.SetActOnMinimize(true);
    tray.SetHint("Quillmark");

    window.showMinimized();
    QTRY_VERIFY(tray.Visible());
    QVERIFY(!window.isVisible());
    QCOMPARE(rig.take(), QStringList{"Add Quillmark"});

    rig.area->Press(1025, 513);
    QVERIFY(!tray.Visible());
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QCOMPARE(rig.take(), QStringList{"Delete"});

    // Being restored is no minimise; the next minimise goes to the tray again.
    QCoreApplication::processEvents();
    QVERIFY(!tray.Visible());
    window.showMinimized();
    QTRY_VERIFY(tray.Visible());
    QVERIFY(!window.isVisible());
}

void TrayIconTest::componentsOnOneWindowShareOneMinimiseBinding() {
    Rig rig;
    QWidget window;
    window.show();
    TrayIcon first(nullptr, WidgetApplicationShell::ForWindow(&window), rig.area);
    first.SetActOnMinimize(true);
    TrayIcon second(nullptr, WidgetApplicationShell::ForWindow(&window), rig.area);
    window.showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(!first.Visible());
    QVERIFY(window.isVisible());
    QCOMPARE(rig.take(), QStringList());
}

void TrayIconTest::closedMainWindowStaysClosedWhenComponentGoes() {
    Rig rig;
    QWidget window;
    window.show();
    auto tray =
        std::make_unique<TrayIcon>(nullptr, WidgetApplicationShell::ForWindow(&window), rig.area);
    window.close();
    tray.reset();
    QVERIFY(!window.isVisible());
    QCOMPARE(rig.take(), QStringList{"Delete"});
}

void TrayIconTest::componentDestroyedWithItsWindowLeavesItAlone() {
    Rig rig;
    auto* window = new QWidget;
    window->show();
    QPointer<TrayIcon> tray =
        new TrayIcon(window, WidgetApplicationShell::ForWindow(window), rig.area);
    tray->SetActOnMinimize(true);
    window->showMinimized();
    QTRY_VERIFY(tray->Visible());
    delete window;
    QVERIFY(tray.isNull());
    QCOMPARE(rig.take(),
             (QStringList{"Add Application title", "Delete"})
                 .replaceInStrings("Application title", QGuiApplication::applicationDisplayName()));
}

void TrayIconTest::withoutNotificationAreaMainWindowStaysOnTaskbar() {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("this desktop has a notification area");
    QWidget window;
    window.show();
    TrayIcon tray(&window);
    tray.SetActOnMinimize(true);
    window.showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(window.isVisible());
    QVERIFY(window.isMinimized());
    QVERIFY(!tray.Visible());
}

void TrayIconTest::programInstanceIsSetUpAsTheMainWindowWantsIt() {
    QWidget window;
    QMenu popupMenu2;
    QPointer<TrayIcon> tray = CreateProgramTrayIcon(&window, &popupMenu2);
    QCOMPARE(tray->parent(), &window);
    QCOMPARE(window.findChild<TrayIcon*>("TrayIcon"), tray.data());
    QCOMPARE(tray->Hint(), QString("Quillmark"));
    QCOMPARE(tray->PopupMenu(), &popupMenu2);
    QVERIFY(tray->ActOnMinimize());
    QVERIFY(!tray->Visible());
}

QTEST_MAIN(TrayIconTest)
#include "trayicon_test.moc"
