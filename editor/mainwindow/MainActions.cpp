/*
 * Builds the window's commands from one table and shares the resulting QAction objects between the
 * main menu, the speed bar and the key handling, so that a trigger from any of them reaches the
 * same connections. The constructor fills actions_, keyed by object name; the menu and bar
 * builders look their items up there by name, so they depend on it having run. The editor's
 * context menu has separate actions that pass their trigger on to the main ones. runShortcut
 * searches the window's own action list instead of actions_, which leaves those separate ones out
 * of key matching.
 */
#include "mainwindow/MainActions.h"

#include "mainwindow/BarLayout.h"
#include "mainwindow/Hints.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

namespace {

// A row's position matters: get() indexes kActions by the Command's number, so the rows must
// follow the enum's order exactly. A command added in the middle of the enum needs its row at the
// same place, or later commands would fetch a neighbour's action.
struct ActionRow {
    Command command;
    const char* name;
    const char16_t* caption;
    const char16_t* hint;
    QKeyCombination key;
};

// A default QKeyCombination holds Qt::Key_unknown, and a QKeySequence made from it would not be
// empty. The constructor therefore compares with this value and passes an empty sequence instead,
// which add() takes as no key.
const QKeyCombination kNoKey;

// In the order of the window's own list of actions.
const ActionRow kActions[] = {
    {Command::New, "N_new", u"&Создать", u"Создать новый файл|Создать новый файл",
     Qt::CTRL | Qt::Key_N},
    {Command::Open, "N_open", u"&Открыть", u"Открыть существующий файл", Qt::CTRL | Qt::Key_O},
    {Command::SaveAs, "N_saveas", u"Со&хранить...",
     u"Сохранение файла под текущим или новым именем", Qt::CTRL | Qt::Key_S},
    {Command::Exit, "N_exit", u"&Выход", u"Выход из приложения", kNoKey},
    {Command::Undo, "N_undo", u"&Отмена", u"Отмена последней операции", Qt::CTRL | Qt::Key_Z},
    {Command::Cut, "N_cut", u"Вы&резать", u"Удаление выделенных объектов в буфер обмена",
     Qt::CTRL | Qt::Key_X},
    {Command::Copy, "N_copy", u"&Копировать", u"Копирование выделенных объектов в буфер обмена",
     Qt::CTRL | Qt::Key_C},
    {Command::Paste, "N_paste", u"&Вставить", u"Вставка объектов из буфера обмена",
     Qt::CTRL | Qt::Key_V},
    {Command::Clear, "N_clear", u"&Удалить выбранное", u"Удаление выделенного текста",
     Qt::SHIFT | Qt::Key_Delete},
    {Command::SelectAll, "N_selectall", u"Выделить в&сё", u"Выделение всех объектов в окне",
     Qt::CTRL | Qt::Key_A},
    {Command::Font, "Font", u"&Шрифт", u"Выбрать шрифт редактора", kNoKey},
    {Command::Highlight, "N_highlight", u"По&дсветка кода",
     u"Выделять цветом теги, которые станут оформлением", kNoKey},
    {Command::Preview, "N_preview", u"Просмотр", u"Просмотреть результаты", Qt::Key_F5},
    {Command::Colour, "Color", u"&Цвет", u"Выбрать цвет окна редактора", kNoKey},
    {Command::Browser, "Browser", u"&Браузер", u"Выбор браузера для запуска", kNoKey},
    {Command::Spelling, "N_spelling", u"Проверка &орфографии", u"Подчёркивать слова с ошибками",
     kNoKey},
    {Command::SideBySide, "N_sidebyside", u"Просмотр &рядом",
     u"Показывать просмотр рядом с текстом", Qt::Key_F6},
    {Command::FollowCaret, "N_followcaret", u"Следовать за &курсором",
     u"Показывать в просмотре строку, на которой стоит курсор", kNoKey},
    {Command::Contents, "N_content", u"&Содержание", u"Вызов справки по использованию программы",
     Qt::Key_F1},
    {Command::About, "N_about", u"&О программе", u"Вызов диалога с информацией о программе",
     kNoKey},
    {Command::PasteBBCode, "N_pastebbcode", u"Вставить как &BBCode",
     u"Вставить текст веб-страницы с оформлением, переведённым в BB-коды",
     Qt::CTRL | Qt::SHIFT | Qt::Key_V},
    {Command::Find, "N_find", u"&Найти…", u"Найти текст", Qt::CTRL | Qt::Key_F},
    {Command::Replace, "N_replace", u"&Заменить…", u"Найти и заменить текст", Qt::CTRL | Qt::Key_H},
    {Command::FindNext, "N_findnext", u"Найти &далее", u"Следующее совпадение", Qt::Key_F3},
    {Command::FindPrevious, "N_findprev", u"Найти н&азад", u"Предыдущее совпадение",
     Qt::SHIFT | Qt::Key_F3},
    {Command::TagHints, "N_taghints", u"Подсказывать &теги", u"Предлагать список тегов после «[»",
     kNoKey},
    {Command::MessageLimit, "N_limit", u"&Лимит сообщения…",
     u"Сколько символов форум принимает в одном сообщении", kNoKey},
};

// Pairs a context menu action with the main menu action it runs. The second name must be one from
// kActions, because the constructor uses the looked-up action directly.
const struct {
    const char* name;
    const char* twin;
} kContextTwins[] = {{"P_undo", "N_undo"},   {"P_cut", "N_cut"},
                     {"P_copy", "N_copy"},   {"P_paste", "N_paste"},
                     {"P_clear", "N_clear"}, {"P_selectall", "N_selectall"}};

}  // namespace

// Goes from the number to the row and from the row's name to the action: Command::Undo is 4, so it
// takes the fifth row, and "N_undo" is the key into actions_.
QAction* MainActions::get(Command command) const {
    const ActionRow& row = kActions[int(command)];
    Q_ASSERT(row.command == command);
    return actions_.value(QString::fromLatin1(row.name));
}

MainActions::MainActions(QWidget* window) : window_(window) {
    for (const ActionRow& row : kActions)
        add(row.name, QString::fromUtf16(row.caption), QString::fromUtf16(row.hint),
            row.key == kNoKey ? QKeySequence() : QKeySequence(row.key));
    // The window connects to toggled only after this constructor returns, so these first checks
    // run none of its slots. MainWindow::setHighlighting relies on that, since highlighter_ is
    // created later, in applyCreationSettings().
    QAction* highlight = get(Command::Highlight);
    highlight->setCheckable(true);
    highlight->setChecked(true);
    QAction* tagHints = get(Command::TagHints);
    tagHints->setCheckable(true);
    tagHints->setChecked(true);
    get(Command::SideBySide)->setCheckable(true);
    QAction* follow = get(Command::FollowCaret);
    follow->setCheckable(true);
    follow->setChecked(true);

    for (const auto& [name, twinName] : kContextTwins) {
        QAction* twin = byName(twinName);
        // Caption and key are copied once, so a later change to the main action's text or shortcut
        // does not reach its twin. The window owns the twin, but it is not put in the window's
        // action list.
        auto* action = new QAction(twin->text(), window_);
        action->setObjectName(name);
        action->setShortcut(twin->shortcut());
        // With the window as context, two actions would claim the same key, and Qt treats that as
        // ambiguous and triggers neither.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        // The name is a plain char pointer; wrapping it in a QString compares the characters, not
        // the addresses.
        if (QString(name) == "P_clear")
            SetHint(action, u"Удаление выделенного текста"_qs);
        QObject::connect(action, &QAction::triggered, twin, &QAction::trigger);
        actions_.insert(name, action);
    }
}

namespace {

// "-" stands for a separator.
void AddItems(QMenu* menu, const MainActions& actions, std::initializer_list<const char*> items) {
    // Names must already be in actions_, as the result of byName() goes to the menu untested.
    // Adding an action to a menu does not transfer its ownership, so the same one can also stand
    // on the speed bar.
    for (const char* item : items) {
        if (QString(item) == "-")
            menu->addSeparator();
        else
            menu->addAction(actions.byName(item));
    }
}

}  // namespace

QMenuBar* MainActions::makeMainMenu(QWidget* parent) const {
    auto* bar = new QMenuBar(parent);
    bar->setObjectName("MainMenu1");
    // Keeps the bar inside the window on platforms that would otherwise move it to the system's
    // own menu bar; MainWindow places it in a band of its own.
    bar->setNativeMenuBar(false);
    QFont menuFont("Tahoma");
    menuFont.setPointSize(8);
    bar->setFont(menuFont);
    auto addMenu = [&](const QString& name, const QString& caption,
                       std::initializer_list<const char*> items) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        menu->setToolTipsVisible(true);
        AddItems(menu, *this, items);
    };
    // "&" gives each menu, and each item within its menu, its Alt letter.
    addMenu("N_file", u"&Файл"_qs, {"N_new", "N_open", "-", "N_saveas", "-", "N_exit"});
    // The recent files follow Open; RecentFilesMenu fills the submenu.
    QMenu* file = bar->findChild<QMenu*>("N_file");
    auto* recent = new QMenu(u"&Недавние файлы"_qs, file);
    // MainWindow finds the submenu by this name when it attaches the recent files.
    recent->setObjectName("N_recent");
    recent->menuAction()->setObjectName("N_recent");
    // The menu now holds New at 0, Open at 1 and a separator at 2, so inserting before index 2
    // puts the submenu right after Open. Changing the items ahead of it means changing the index.
    file->insertMenu(file->actions().at(2), recent);
    addMenu("N_edit", u"&Правка"_qs,
            {"N_undo", "-", "N_cut", "N_copy", "N_paste", "N_pastebbcode", "-", "N_clear", "-",
             "N_selectall", "-", "N_find", "N_replace", "N_findnext", "N_findprev"});
    addMenu("optio", u"&Опции"_qs,
            {"Font", "Color", "Browser", "N_spelling", "N_highlight", "N_taghints", "N_limit", "-",
             "N_sidebyside", "N_followcaret"});
    addMenu("N_help", u"&Справка"_qs, {"N_content", "N_about"});
    return bar;
}

QMenu* MainActions::makeEditorMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    menu->setObjectName("PopupMenu1");
    AddItems(menu, *this,
             {"P_undo", "-", "P_cut", "P_copy", "P_paste", "-", "P_clear", "-", "P_selectall"});
    return menu;
}

// A name used twice would replace the earlier entry in actions_, while the earlier action stayed
// in the window's list with its key.
QAction* MainActions::add(const QString& name, const QString& caption, const QString& hint,
                          const QKeySequence& shortcut) {
    auto* action = new QAction(caption, window_);
    action->setObjectName(name);
    SetHint(action, hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    actions_.insert(name, action);
    // Being in the window's list is what makes the key work window-wide and what lets runShortcut
    // find the action.
    window_->addAction(action);
    return action;
}

// Qt first offers a key as ShortcutOverride, and if that is accepted delivers it as an ordinary
// KeyPress. Accepting the first without running anything and triggering on the second makes one
// press run the command once: Ctrl+Z in the editor matches N_undo both times, but only the
// KeyPress triggers it. The cast below is unchecked, so callers must pass key events only, as
// MainWindow::eventFilter does.
bool MainActions::runShortcut(QObject* watched, QEvent* event) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Objects that are not widgets, and widgets of other top-level windows, keep their normal key
    // handling.
    if (widget == nullptr || widget->window() != window_)
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (QAction* action : window_->actions()) {
        if (action->shortcut().isEmpty() || action->shortcut() != pressed)
            continue;
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        else
            action->trigger();
        // True for both event types, so the filter stops the event before the control's own
        // binding sees it.
        return true;
    }
    return false;
}

void MainActions::makeSpeedBar(QWidget* coolBar, const QRect& place,
                               const std::function<void()>& startBrowser) const {
    QWidget* bar = MakeBar("SpeedBtnBar", coolBar, place);
    auto actionButton = [&](const QString& name, const QString& action, const QString& icon) {
        QToolButton* button = MakeBarButton(name, icon, bar);
        QAction* bound = byName(action);
        // The icon is set on the shared action, so the menu item using that action gets it too.
        bound->setIcon(QIcon(":/icons/" + icon));
        button->setDefaultAction(bound);
        AddToBar(bar, button);
    };
    actionButton("ToolButton27", "N_open", "open.png");
    actionButton("ToolButton28", "N_saveas", "save.png");
    AddGap(bar, 8);
    actionButton("ToolButton30", "N_cut", "cut.png");
    actionButton("ToolButton31", "N_copy", "copy.png");
    actionButton("ToolButton32", "N_paste", "paste.png");
    AddGap(bar, 8);
    // This button is not bound to the Browser action, because the two differ: the action lets the
    // user choose a browser, the button starts it. They share only the icon.
    QToolButton* browser = MakeBarButton("ToolButton36", "browser.png", bar);
    SetHint(browser, u"Запустить браузер"_qs);
    get(Command::Browser)->setIcon(QIcon(":/icons/browser.png"));
    // The connection keeps its own copy of startBrowser and ends with the button, so whatever the
    // function captures must live as long as the button does.
    QObject::connect(browser, &QToolButton::clicked, browser, startBrowser);
    AddToBar(bar, browser);
    EndBar(bar);
    actionButton("ToolButton38", "N_exit", "exit.png");
}
