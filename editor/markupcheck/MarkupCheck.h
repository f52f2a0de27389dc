// The markup check in the main window: the text checked off the UI thread
// after every change, the problems marked in the editor and counted in the
// status bar ("Ошибок разметки: N"), F8 and Shift+F8 going from one to the
// next, the list window, and each problem's fix (one undo step) in the
// editor's context menu and the list. A screen reader hears the count change
// and the reason of the problem gone to.
//
// Its actions are made here and put into the window's menus by their
// objectName: "N_markupcheck" (Правка: the list), "N_nextproblem" (F8),
// "N_prevproblem" (Shift+F8), "N_markupchecking" (Опции, checkable).
#pragma once

#include "markup_check.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class MarkupMarks;
class MemoEdit;
class TextMirror;
class ProblemList;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QWidget;

class MarkupCheck : public QObject {
    Q_OBJECT

public:
    using Problems = std::vector<tagforge::check::Problem>;

    // The actions become window's; the menus are found in menuBar.
    MarkupCheck(MemoEdit* editor, QMenuBar* menuBar, QStatusBar* status, QWidget* window);
    ~MarkupCheck() override;

    // Switched off: no marks, no count, nothing checked.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

    // The fix of the problem under viewportPoint (or at the caret), first in
    // the menu; the items of the last call are taken out.
    void addMenuItems(QMenu* menu, const QPoint& viewportPoint);

    // The problems of the text as it is now, checked here if the last check
    // was of an older text.
    const Problems& currentProblems();
    // Whether the problems shown are those of the text now.
    bool upToDate() const { return checkedRevision_ == revision_; }
    // Whether a check waits for the next turn of the event loop or runs.
    bool checkDue() const { return soon_.isActive() || watcher_.isRunning(); }

    void goToNext();
    void goToPrevious();
    void showList();
    // Makes problem `index`'s fix, as one undo step.
    void fix(std::size_t index);

signals:
    // A check of the text as it is now went to the worker.
    void checkStarted();
    // New problems shown (after a check of a newer text).
    void problemsShown();

private:
    struct Result {
        Problems problems;
        int revision = 0;
    };
    void textChanged();
    void startCheck();
    void takeResult();
    void show(Problems problems, int revision);
    void goTo(std::size_t index);

    MemoEdit* editor_;
    QWidget* window_;
    QStatusBar* status_;
    MarkupMarks* marks_;
    QPointer<TextMirror> mirror_;  // the document's
    std::unique_ptr<tagforge::check::LineCache> lineCache_ =
        std::make_unique<tagforge::check::LineCache>();
    QLabel* count_;
    QPointer<ProblemList> list_;
    QAction* toggle_ = nullptr;
    QTimer soon_;
    QFutureWatcher<Result> watcher_;
    bool enabled_ = true;
    int revision_ = 0;
    int checkedRevision_ = -1;
    Problems problems_;
    QList<QAction*> menuItems_;
};
