// The main window's commands as actions, made in one place and shared by the
// main menu, the speed bar's buttons, the editor's context menu and the keys.
// Each has the object name, caption, hint and key the program's documents
// give it; what it does, the window connects.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QRect>
#include <QString>

#include <functional>

class QAction;
class QEvent;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

// The window's commands, in the order of its own list of actions; each
// action's object name is the program's documents' ("N_new" ...), which
// tests and the menus' keys use.
enum class Command {
    New,
    Open,
    SaveAs,
    Exit,
    Undo,
    Cut,
    Copy,
    Paste,
    Clear,
    SelectAll,
    Font,
    Highlight,
    Preview,
    Colour,
    Browser,
    Spelling,
    SideBySide,
    FollowCaret,
    Contents,
    About,
    PasteBBCode,
    Find,
    Replace,
    FindNext,
    FindPrevious,
    TagHints,
    MessageLimit,
};

class MainActions {
public:
    // The actions become window's, so that their keys work wherever the
    // focus is in it. The context menu's twins ("P_undo" ...) run their main
    // menu twin and show its key without binding it a second time.
    explicit MainActions(QWidget* window);

    QAction* get(Command command) const;
    // By object name: null for a name that is none of them.
    QAction* byName(const QString& name) const { return actions_.value(name); }

    // The main menu ("MainMenu1", Файл, Правка, Опции, Справка) and the
    // editor's context menu ("PopupMenu1"), made of these actions.
    QMenuBar* makeMainMenu(QWidget* parent) const;
    QMenu* makeEditorMenu(QWidget* parent) const;
    // The speed bar ("SpeedBtnBar") at place in coolBar: Открыть, Сохранить,
    // Вырезать, Копировать, Вставить, the browser button, which runs
    // startBrowser, and Выход.
    void makeSpeedBar(QWidget* coolBar, const QRect& place,
                      const std::function<void()>& startBrowser) const;

    // One more action of the window (the tag buttons' keys).
    QAction* add(const QString& name, const QString& caption, const QString& hint,
                 const QKeySequence& shortcut);

    // The main menu's keys run its commands whichever control of the window
    // has the focus: the editor's and the boxes' own bindings for the same
    // keys (Shift+Del cuts in a text field) give way to them. True when the
    // key event, seen by a filter on `watched`, was one of them.
    bool runShortcut(QObject* watched, QEvent* event) const;

private:
    QWidget* window_;
    QHash<QString, QAction*> actions_;
};
