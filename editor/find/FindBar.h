// The find bar under the editor: "Найти" with "Далее" and "Назад", the three
// check boxes, the count of matches ("3 из 17"), and in its replace form
// "Заменить на" with "Заменить" and "Заменить все". While it is open every
// match on view is highlighted. It takes its room from the editor's bottom
// and gives it back when it closes (Esc).
#pragma once

#include "find/TextSearch.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QPointer>
#include <QRect>

#include <optional>

class DocumentSearch;
class MatchHighlights;
class MemoEdit;
class QPlainTextEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class MemoEdit;
class QPushButton;
class QWidget;

class FindBar : public QFrame {
    Q_OBJECT

public:
    // Placed under `editor`, in the editor's parent: in its layout where it
    // has one (the editor then shrinks above the bar as the layout says), or
    // over the bottom of the editor's place, which the editor gives up.
    explicit FindBar(MemoEdit* editor);
    ~FindBar() override;

    void openFind();
    void openReplace();
    // F3 and Shift+F3: the next or previous match of what the bar holds; with
    // nothing to find yet the bar opens.
    void findNext();
    void findPrevious();
    // Closing leaves a Replace all running to its end.
    void close();
    // A Replace all still running is done at once (the window closing).
    void finishReplacing();
    // The editor is about to move to another parent (the preview beside the
    // text switched on or off): an open bar gives the editor its place back
    // and comes back under it, in its new parent, with editorMoved.
    void editorMoving();
    void editorMoved();

    DocumentSearch* search() const { return search_; }
    // A long regular expression is being compiled off the UI thread; nothing
    // is found until it is ready.
    bool compiling() const { return compileDue_; }

    // From this length on a regular expression is compiled aside: the
    // engine takes a noticeable time over a long one (some 150 ms for an
    // alternation of 10,000 characters), which would freeze the window.
    static constexpr qsizetype kCompileAsideFrom = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(bool replacing);
    // While typing in the field a wrap round goes unsaid.
    void step(bool backward, bool typing = false);
    void searchChanged();
    void applySearch(const CompiledSearch& compiled);
    // A compile still running is forgotten: its result will not be applied.
    void dropCompile();
    void showCount();
    void showMessage(const QString& text, bool error);
    void replaceOne();
    void replaceEvery();
    void replacingEnded(qsizetype replaced);
    void place();

    MemoEdit* editor_;
    // A window's children go in order, the editor before the bar.
    QPointer<QPlainTextEdit> editorAlive_;
    DocumentSearch* search_;
    MatchHighlights* highlights_;
    QLineEdit* findText_;
    QLineEdit* replaceText_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QCheckBox* regularExpression_;
    QLabel* count_;
    QLabel* message_;
    QWidget* replaceRow_;
    QPushButton* replace_;
    QPushButton* replaceAll_;
    bool replacingFromBar_ = false;  // the pointer shows it
    // Whether the bar lies in the editor's parent's layout.
    bool inLayout() const;
    void leaveEditor();

    // The editor's place before the bar took its bottom.
    QRect editorPlace_;
    bool reopen_ = false;
    // Where typing in the field searches from.
    int searchStart_ = 0;
    // A step that ran out of time before a match, done once the count is complete.
    struct PendingStep {
        bool backward;
        bool typing;
    };
    std::optional<PendingStep> pendingStep_;
    QFutureWatcher<CompiledSearch>* compile_;
    bool compileDue_ = false;
    // Typing asked for the first match; it comes once the compile is done.
    bool stepWhenCompiled_ = false;
};
