#include "mainwindow/MainActions.h"

#include "mainwindow/Hints.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

namespace {

struct ActionRow {
    const char* name;
    const char16_t* caption;
    const char16_t* hint;
    QKeyCombination key;
};

const QKeyCombination kNoKey;

// In the order of the window's own list of actions.
const ActionRow kActions[] = {
    {"N_new", u"Создать", u"Создать новый файл|Создать новый файл", Qt::CTRL | Qt::Key_N},
    {"N_open", u"Открыть", u"Открыть существующий файл", Qt::CTRL | Qt::Key_O},
    {"N_saveas", u"Сохранить...", u"Сохранение файла под текущим или новым именем",
     Qt::CTRL | Qt::Key_S},
    {"N_exit", u"Выход", u"Выход из приложения", kNoKey},
    {"N_undo", u"Отмена", u"Отмена последней операции", Qt::CTRL | Qt::Key_Z},
    {"N_cut", u"Вырезать", u"Удаление выделенных объектов в буфер обмена", Qt::CTRL | Qt::Key_X},
    {"N_copy", u"Копировать", u"Копирование выделенных объектов в буфер обмена",
     Qt::CTRL | Qt::Key_C},
    {"N_paste", u"Вставить", u"Вставка объектов из буфера обмена", Qt::CTRL | Qt::Key_V},
    {"N_clear", u"Удалить выбранное", u"Удаление выделенного текста", Qt::SHIFT | Qt::Key_Delete},
    {"N_selectall", u"Выделить всё", u"Выделение всех объектов в окне", Qt::CTRL | Qt::Key_A},
    {"Font", u"Шрифт", u"Выбрать шрифт редактора", kNoKey},
    {"N_highlight", u"Подсветка кода", u"Выделять цветом теги, которые станут оформлением",
     kNoKey},
    {"N_preview", u"Просмотр", u"Просмотреть результаты", Qt::Key_F5},
    {"Color", u"Цвет", u"Выбрать цвет окна редактора", kNoKey},
    {"Browser", u"Браузер", u"Выбор браузера для запуска", kNoKey},
    {"N_spelling", u"Проверка орфографии", u"Подчёркивать слова с ошибками", kNoKey},
    {"N_content", u"Содержание", u"Вызов справки по использованию программы", Qt::Key_F1},
    {"N_about", u"О программе", u"Вызов диалога с информацией о программе", kNoKey},
};

const struct {
    const char* name;
    const char* twin;
} kContextTwins[] = {{"P_undo", "N_undo"},   {"P_cut", "N_cut"},     {"P_copy", "N_copy"},
                     {"P_paste", "N_paste"}, {"P_clear", "N_clear"}, {"P_selectall", "N_selectall"}};

}  // namespace

MainActions::MainActions(QWidget* window) : window_(window) {
    for (const ActionRow& row : kActions)
        add(row.name, QString::fromUtf16(row.caption), QString::fromUtf16(row.hint),
            row.key == kNoKey ? QKeySequence() : QKeySequence(row.key));
    QAction* highlight = get("N_highlight");
    highlight->setCheckable(true);
    highlight->setChecked(true);

    for (const auto& [name, twinName] : kContextTwins) {
        QAction* twin = get(twinName);
        auto* action = new QAction(twin->text(), window_);
        action->setObjectName(name);
        action->setShortcut(twin->shortcut());
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        if (QString(name) == "P_clear")
            SetHint(action, u"Удаление выделенного текста"_qs);
        QObject::connect(action, &QAction::triggered, twin, &QAction::trigger);
        actions_.insert(name, action);
    }
}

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
    window_->addAction(action);
    return action;
}

bool MainActions::runShortcut(QObject* watched, QEvent* event) const {
    auto* widget = qobject_cast<QWidget*>(watched);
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
        return true;
    }
    return false;
}
