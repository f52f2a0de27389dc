// The way back from a preview pane to the text. A click in the page puts
// the editor's caret where the clicked place was made (the rule is in
// TextPlace.h): a plain click anywhere but on a link, Ctrl+click on a link
// too, whose plain click still does what a link does. "Перейти к тексту"
// (Enter, or the pane's context menu) puts it at the line at the top of the
// view, or at the link that has the keyboard (Ctrl+Enter; Enter follows the
// link). "Найти в тексте" in the context menu selects in the editor the
// text selected in the page, or where nothing is selected (the preview
// window's text cannot be) the word the menu was opened on. The editor
// takes the focus, its window is made the active one and the caret's line
// is in view.
//
// The page tells nothing of its own accord: the pane asks it, in the
// application's world where the page's own scripts (which stay off) cannot
// reach, at a click, a key or a menu command of the user's, and its answer
// (a line and text) is checked against the editor before use. Nothing a
// message's HTML does is listened to, so no message can move the caret.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

class MemoEdit;
class QMenu;
class QTextBlock;
class QWebEnginePage;

class PreviewToText : public QObject {
    Q_OBJECT
public:
    // pageLines: how many of the text's lines the page on view holds; 0
    // when it is not the preview page (a dropped document).
    PreviewToText(QWebEnginePage* page, std::function<int()> pageLines, QObject* parent = nullptr);

    void setEditor(MemoEdit* editor) { editor_ = editor; }

    // The left button clicked at `at` (the view's pixels) with modifiers.
    void clicked(QPointF at, Qt::KeyboardModifiers modifiers);
    // "Перейти к тексту" (Enter; Ctrl+Enter for the focused link's place).
    void goToText(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // "Найти в тексте": the page's selection selected in the editor; without
    // one, the word at `at` (the view's pixels).
    void findInText(QPointF at);
    // The pane's context menu, opened at `at` of the view, for the page on
    // view; the caller shows it.
    QMenu* makeMenu(QWidget* parent, QPointF at);

    // What a click, Enter and the menu do, as the preview's tip says it.
    static QString toolTip();

signals:
    // The caret is about to go to line from the preview: the pane keeps the
    // page where it is rather than follow the caret there.
    void caretPlacing(int line);
    // The editor has the caret there and the focus.
    void caretPlaced(int line);

private:
    // Asks the page's lines object method with arguments and the page's
    // number of lines after them; answer has its answer, while the page
    // on view is still the preview page.
    void ask(const QString& method, QStringList arguments,
             const std::function<void(const QVariant&)>& answer);
    bool active() const { return editor_ != nullptr && pageLines_() > 0; }
    // The editor's line, or its last where the page holds more.
    QTextBlock blockOf(int line) const;
    // The caret put at the place the page answered; nothing when the answer
    // is not a place.
    void placeCaret(const QVariant& place);
    // The text from place `from` to place `to` selected in the editor: the
    // selected text itself where those lines hold it, else what made it.
    void selectMade(const QVariant& from, const QVariant& to, const QString& selected);
    // The page's place at `at` of the view, asked with question.
    void askPlace(const QString& question, QPointF at,
                  const std::function<void(const QVariant&)>& answer);
    // The editor's selection from anchor to position (the caret when they
    // are one), line in view, and the editor given the keys.
    void select(int anchor, int position, int line);
    void giveFocus(int line);

    QWebEnginePage* page_;
    std::function<int()> pageLines_;
    MemoEdit* editor_ = nullptr;
};
