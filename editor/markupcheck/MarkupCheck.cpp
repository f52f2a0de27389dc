/*
 * Checks the editor's markup as the writer types and shows what it finds as marks, a count, a list
 * and menu items. A change raises revision_ and starts a timer; startCheck() then reads the text
 * on a worker thread, and takeResult() shows the result only if the revision is still the same.
 * Commands that need answers at once call currentProblems(), which checks on the spot when the
 * shown result is out of date. Both ways end in show(), which replaces problems_ and updates every
 * display. Indexes into problems_ are good only until the next show().
 */
#include "markupcheck/MarkupCheck.h"

#include "document/TextMirror.h"
#include "markupcheck/CheckedText.h"
#include "markupcheck/MarkupMarks.h"
#include "markupcheck/ProblemList.h"
#include "platform/OnScreen.h"
#include "widgets/AccessibleControls.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QtConcurrent/QtConcurrentRun>

using markupcheck::FixKind;

namespace {

// An action of the window, so that its key works wherever the focus is in it.
QAction* AddAction(QWidget* window, const char* name, const QString& caption, const QString& hint,
                   const QKeySequence& key = {}) {
    auto* action = new QAction(caption, window);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    window->addAction(action);
    return action;
}

}  // namespace

MarkupCheck::MarkupCheck(MemoEdit* editor, QMenuBar* menuBar, QStatusBar* status, QWidget* window)
    : QObject(window),
      editor_(editor),
      window_(window),
      status_(status),
      marks_(new MarkupMarks(editor)),
      count_(new QLabel(status)) {
    count_->setObjectName("MarkupProblemCount");
    count_->hide();
    status->addPermanentWidget(count_);

    QAction* list = AddAction(window, "N_markupcheck", u"&Проверка разметки"_qs,
                              u"Показать ошибки разметки списком"_qs);
    QAction* next = AddAction(window, "N_nextproblem", u"Сл&едующая ошибка разметки"_qs,
                              u"Перейти к следующей ошибке разметки"_qs, Qt::Key_F8);
    QAction* previous =
        AddAction(window, "N_prevproblem", u"Пред&ыдущая ошибка разметки"_qs,
                  u"Перейти к предыдущей ошибке разметки"_qs, Qt::SHIFT | Qt::Key_F8);
    toggle_ = AddAction(window, "N_markupchecking", u"&Проверять разметку"_qs,
                        u"Отмечать в тексте незакрытые и перепутанные теги"_qs);
    toggle_->setCheckable(true);
    // Ticked before toggled is connected, so setEnabled() does not run while the constructor is
    // still at work.
    toggle_->setChecked(true);
    connect(list, &QAction::triggered, this, &MarkupCheck::showList);
    connect(next, &QAction::triggered, this, &MarkupCheck::goToNext);
    connect(previous, &QAction::triggered, this, &MarkupCheck::goToPrevious);
    connect(toggle_, &QAction::toggled, this, &MarkupCheck::setEnabled);
    // The menus are found by object name. Without them the keys still work, as the actions belong
    // to the window.
    if (QMenu* edit = menuBar->findChild<QMenu*>("N_edit")) {
        edit->addSeparator();
        edit->addActions({list, next, previous});
    }
    if (QMenu* options = menuBar->findChild<QMenu*>("optio")) {
        // Beside the other marks in the text: spelling, colouring.
        const QList<QAction*> items = options->actions();
        // If the highlight action is missing, indexOf() gives -1; if it is the last item, nothing
        // follows it. In both cases insertAction() gets null and appends.
        const qsizetype highlight = items.indexOf(window->findChild<QAction*>("N_highlight"));
        options->insertAction(
            highlight >= 0 && highlight + 1 < items.size() ? items[highlight + 1] : nullptr,
            toggle_);
    }

    soon_.setSingleShot(true);
    // An interval of 0 waits only for the event loop, and each start() begins the wait anew, so a
    // run of changes made in one go leads to one check.
    soon_.setInterval(0);
    connect(&soon_, &QTimer::timeout, this, &MarkupCheck::startCheck);
    connect(&watcher_, &QFutureWatcher<Result>::finished, this, &MarkupCheck::takeResult);
    // The mirror follows the change first: a check started from here takes it.
    mirror_ = new TextMirror(editor_->document());
    connect(editor_->document(), &QTextDocument::contentsChange, this, &MarkupCheck::textChanged);
    // Checks the text the editor already holds, for which no change will be reported.
    soon_.start();
}

MarkupCheck::~MarkupCheck() {
    // The worker uses a bare pointer to the lines' cache, which must therefore outlive the check.
    watcher_.waitForFinished();
}

void MarkupCheck::setEnabled(bool on) {
    // If the tick changes, the nested call does all the work, and this outer one then finds
    // enabled_ already equal to on and returns.
    if (toggle_->isChecked() != on)
        toggle_->setChecked(on);  // comes back here through toggled
    if (enabled_ == on)
        return;
    enabled_ = on;
    if (on) {
        startCheck();
        return;
    }
    // Clears marks, count and list. enabled_ is already false here, which keeps show() from
    // announcing that there are no problems.
    show({}, -1);
}

void MarkupCheck::textChanged() {
    // Counted while checking is off too, so that a result begun before the change is still known
    // to be old.
    ++revision_;
    if (enabled_)
        soon_.start();
}

void MarkupCheck::startCheck() {
    // A change made during a running check is not lost by returning here: takeResult() sees the
    // newer revision and starts again.
    if (!enabled_ || watcher_.isRunning() || upToDate())
        return;
    // The mirror hands over shared pieces at once; they are joined, made
    // bytes and read on the worker.
    TextMirror::Pieces pieces;
    if (mirror_ == nullptr)
        return;
    try {
        pieces = mirror_->take();
    } catch (const std::bad_alloc&) {
        return;  // no memory for a copy: the marks stay as they were
    }
    // One check runs at a time, so the worker has the lines' cache to itself.
    watcher_.setFuture(QtConcurrent::run(
        [pieces = std::move(pieces), revision = revision_, cache = lineCache_.get()] {
            // The revision is the one at the start of the check and travels with the result, for
            // takeResult() to compare.
            return Result{markupcheck::CheckRaw(TextMirror::Join(pieces), cache), revision};
        }));
    emit checkStarted();
}

void MarkupCheck::takeResult() {
    Result result = watcher_.result();
    if (!enabled_)
        return;
    // If the check began at revision 7 and the writer has typed since, revision_ is 8: the result
    // is dropped and the newer text is checked.
    if (result.revision == revision_)
        show(std::move(result.problems), result.revision);
    else
        startCheck();  // the text changed meanwhile: its places are not these
}

void MarkupCheck::show(Problems problems, int revision) {
    const std::size_t before = problems_.size();
    problems_ = std::move(problems);
    checkedRevision_ = revision;
    // The marks get the address of the member, not of the parameter, which ends with this call.
    marks_->setProblems(&problems_);
    const QString text = markupcheck::CountText(problems_.size());
    count_->setText(text);
    count_->setVisible(!problems_.empty());
    if (list_ != nullptr)
        list_->setProblems(problems_);
    // Only a changed number is announced, so a screen reader is not interrupted after each edit:
    // going from 2 to 2 is silent, from 2 to 0 is spoken.
    if (before != problems_.size() && enabled_) {
        if (problems_.empty()) {
            Announce(status_, u"Ошибок разметки нет"_qs);
        } else {
            Announce(count_, text);
        }
    }
    emit problemsShown();
}

const MarkupCheck::Problems& MarkupCheck::currentProblems() {
    // Runs on the calling thread and without the lines' cache, which a worker may be using at this
    // moment. The result is the member itself, so a caller's reference shows the new problems
    // after the next show().
    if (enabled_ && !upToDate())
        show(markupcheck::CheckRaw(editor_->rawText()), revision_);
    return problems_;
}

void MarkupCheck::goTo(std::size_t index) {
    if (index >= problems_.size())
        return;
    const auto& problem = problems_[index];
    QTextCursor at = editor_->textCursor();
    // Moves without keeping the anchor, so a selection is dropped. The caret ends exactly at the
    // problem's start, from which NextProblem() and PreviousProblem() move on to another one.
    at.setPosition(int(problem.start));
    editor_->setTextCursor(at);
    editor_->ensureCursorVisible();
    // Lines are counted from 0 in the check and from 1 for the writer.
    const QString reason =
        u"Строка %1: %2"_qs.arg(problem.line + 1).arg(QString::fromStdString(problem.reason));
    status_->showMessage(reason);
    Announce(status_, reason);
    if (list_ != nullptr)
        list_->setCurrentProblem(int(index));
}

void MarkupCheck::goToNext() {
    const Problems& problems = currentProblems();
    if (const auto index = markupcheck::NextProblem(problems, editor_->textCursor().position()))
        goTo(*index);
}

void MarkupCheck::goToPrevious() {
    const Problems& problems = currentProblems();
    if (const auto index = markupcheck::PreviousProblem(problems, editor_->textCursor().position()))
        goTo(*index);
}

void MarkupCheck::showList() {
    // The list is made and placed on first use and then kept, so opening it again leaves it where
    // the writer moved it.
    if (list_ == nullptr) {
        list_ = new ProblemList(window_);
        connect(list_, &ProblemList::goToRequested, this, [this](int index) {
            if (index < 0)
                return;
            goTo(std::size_t(index));
            window_->activateWindow();
            editor_->setFocus(Qt::OtherFocusReason);
        });
        connect(list_, &ProblemList::fixRequested, this, [this](int index) {
            // Rows of an older text name other problems now: show the new ones first.
            if (!upToDate()) {
                currentProblems();
                return;
            }
            // A negative index becomes a huge number in the cast and is turned away by the bounds
            // test in fix().
            fix(std::size_t(index));
        });
        // Below the window, where it leaves the text in sight.
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->availableGeometry();
        list_->move(
            onscreen::ReachablePosition(window_->frameGeometry().bottomLeft() + QPoint(0, 4),
                                        list_->frameGeometry().size(), screens));
    }
    // Brings the problems up to date before the list appears, so its rows match problems_.
    list_->setProblems(currentProblems());
    list_->show();
    list_->raise();
    list_->activateWindow();
    // The child is used unchecked, so ProblemList must keep a widget with this object name.
    list_->findChild<QWidget*>("MarkupProblemList")->setFocus(Qt::OtherFocusReason);
}

void MarkupCheck::fix(std::size_t index) {
    const Problems& problems = currentProblems();
    if (index >= problems.size() || problems[index].fix.kind == FixKind::None)
        return;
    const QTextCursor selection = editor_->textCursor();
    // A copy, adjusted to the writer's selection, which stays good when problems_ is replaced
    // after the edit.
    const markupcheck::Fix fix =
        markupcheck::FixFor(problems[index], selection.selectionStart(), selection.selectionEnd());
    QTextCursor edit(editor_->document());
    // One edit block makes the whole fix a single step for undo.
    edit.beginEditBlock();
    // From the last edit back, so the earlier places stay where they were.
    for (auto it = fix.edits.rbegin(); it != fix.edits.rend(); ++it) {
        // The edits must be in ascending order. With edits at 5 and 20, the one at 20 goes first
        // and cannot shift the place at 5. A length of 0 only inserts; an empty text only deletes.
        edit.setPosition(int(it->start));
        edit.setPosition(int(it->start + it->length), QTextCursor::KeepAnchor);
        edit.insertText(markupcheck::EditText(it->text));
    }
    edit.endEditBlock();
    const QString done = QString::fromStdString(fix.caption);
    status_->showMessage(done);
    Announce(status_, done);
    // Checks the changed text at once, so marks, count and list no longer show the problem just
    // dealt with.
    currentProblems();
}

void MarkupCheck::addMenuItems(QMenu* menu, const QPoint& viewportPoint) {
    // Items from the last call go first, so a menu used again does not collect them.
    qDeleteAll(menuItems_);
    menuItems_.clear();
    if (!enabled_)
        return;
    const Problems& problems = currentProblems();
    // The place under the pointer takes precedence over the caret.
    auto index =
        markupcheck::ProblemAt(problems, editor_->cursorForPosition(viewportPoint).position());
    // Else at the caret, or where the selection starts (a selection from an
    // unclosed tag on, to close it at its end).
    if (!index)
        index = markupcheck::ProblemAt(problems, editor_->textCursor().position());
    if (!index && editor_->textCursor().hasSelection())
        index = markupcheck::ProblemAt(problems, editor_->textCursor().selectionStart());
    if (!index)
        return;
    const auto& problem = problems[*index];
    // Every item is inserted before this same action, so they stand in the order added: fix,
    // reason, separator. In an empty menu it is null and the items are appended.
    QAction* first = menu->actions().value(0);
    const auto add = [&](QAction* item) {
        menu->insertAction(first, item);
        menuItems_.append(item);
    };
    if (problem.fix.kind != FixKind::None) {
        auto* item = new QAction(QString::fromStdString(problem.fix.caption), menu);
        item->setObjectName("P_markupfix");
        // The index means this problem only in this text. If the text changes while the menu is
        // open, the revisions differ and the item does nothing.
        connect(item, &QAction::triggered, this, [this, i = *index, revision = revision_] {
            if (revision == revision_)
                fix(i);
        });
        add(item);
    }
    auto* reason = new QAction(QString::fromStdString(problem.reason), menu);
    reason->setObjectName("P_markupreason");
    // Disabled because it only tells the reason and has nothing to run.
    reason->setEnabled(false);
    add(reason);
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    add(separator);
}
