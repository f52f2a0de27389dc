/*
 * Turns a "[" typed in the editor into a popup list of tags, and the chosen row into text. The
 * event filter sees the key press first and saves the selection about to be replaced; the
 * document's change signal then reaches textTyped, which records the bracket's position and fills
 * the list through update. Later caret moves refill or close the list until accept or dismiss ends
 * the session. bracket_ is -1 outside a session, and inserting_ keeps the class's own edits from
 * being taken for typing.
 */
#include "completion/TagCompleter.h"

#include "completion/TagContext.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTreeWidget>

namespace {
// How far back the open tags are looked for: enough for any message.
constexpr int kLinesBack = 400;
}  // namespace

TagCompleter::TagCompleter(QPlainTextEdit* editor)
    : QObject(editor), editor_(editor), list_(new QTreeWidget(editor)) {
    list_->setObjectName("TagCompletion");
    list_->setAccessibleName(u"Теги"_qs);
    // A window of its own that never takes the focus from the editor.
    list_->setWindowFlags(Qt::ToolTip);
    list_->setAttribute(Qt::WA_ShowWithoutActivating);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setColumnCount(2);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->hide();
    connect(list_, &QTreeWidget::itemClicked, this, [this] { accept(); });

    editor_->installEventFilter(this);
    // Mouse presses arrive at the viewport, not at the editor itself, so both are watched.
    editor_->viewport()->installEventFilter(this);
    connect(editor_->document(), &QTextDocument::contentsChange, this, &TagCompleter::textTyped);
    // Typing, Backspace and the arrow keys all move the caret, so this one signal refreshes an
    // open list; only textTyped opens a closed one.
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (list_->isVisible())
            update();
    });
}

TagCompleter::~TagCompleter() {
    delete list_;
}

void TagCompleter::setEnabled(bool on) {
    enabled_ = on;
    if (!on)
        dismiss(false);
}

bool TagCompleter::listShown() const {
    return list_->isVisible();
}

// Joins up to kLinesBack lines before the position's own with '\n', then adds that line up to the
// position. With lines "ab" and "cd", position 4 gives "ab\nc". A tag opened further back is not
// seen.
QString TagCompleter::textBefore(int position) const {
    const QTextBlock here = editor_->document()->findBlock(position);
    QTextBlock first = here;
    for (int i = 0; i < kLinesBack && first.previous().isValid(); ++i)
        first = first.previous();
    QString text;
    for (QTextBlock b = first; b.isValid() && b != here; b = b.next())
        text += b.text() + '\n';
    text += here.text().left(position - here.position());
    return text;
}

void TagCompleter::textTyped(int position, int removed, int added) {
    static_cast<void>(removed);
    // A replaced selection still passes, since the removed count is ignored; a paste of several
    // characters does not.
    if (!enabled_ || inserting_ || added != 1)
        return;
    // The caret must stand right behind the new bracket: a change at 5 needs the caret at 6.
    if (editor_->document()->characterAt(position) != u'[' ||
        editor_->textCursor().position() != position + 1)
        return;
    // The text stops short of the new "[": with it included, CompletionAllowed would see an
    // unclosed bracket and refuse every time.
    if (!CompletionAllowed(textBefore(position)))
        return;
    bracket_ = position;
    replacedSelection_ = pendingSelection_;
    pendingSelection_.clear();
    update();
}

void TagCompleter::update() {
    if (bracket_ < 0)
        return;
    const int caret = editor_->textCursor().position();
    QTextCursor typed(editor_->document());
    typed.setPosition(bracket_);
    typed.setPosition(caret, QTextCursor::KeepAnchor);
    const QString text = typed.selectedText();
    // The session lasts only while the stretch from the bracket to the caret can still be one
    // unfinished tag on one line. The search for a second "[" starts at 1 to skip the tag's own.
    // What was typed stays in the text.
    if (caret <= bracket_ || editor_->textCursor().hasSelection() || !text.startsWith(u'[') ||
        text.contains(u']') || text.contains(QChar::ParagraphSeparator) ||
        text.indexOf(u'[', 1) >= 0 || text.size() > 40) {
        dismiss(false);
        return;
    }
    list_->clear();
    if (text.startsWith(u"[/")) {
        const std::optional<QString> closing = InnermostOpenClosing(textBefore(bracket_));
        // After "[/" an open tag closed by "[/b]" matches, while "[/x" leaves the list empty and
        // so closes it.
        if (closing && closing->trimmed().startsWith(text, Qt::CaseInsensitive)) {
            auto* item = new QTreeWidgetItem(list_, {closing->trimmed(), u"закрыть тег"_qs});
            // The row shows the trimmed tag, but accept inserts this one, with any whitespace
            // round it. The second role marks a closing tag; opening rows leave it unset, which
            // reads as false.
            item->setData(0, Qt::UserRole, *closing);
            item->setData(0, Qt::UserRole + 1, true);
        }
    } else {
        for (const TagChoice& choice : TagChoicesFor(text)) {
            const QString shown = choice.takesValue ? choice.opening + "…]" : choice.opening;
            const QString hint = hintFor_ ? hintFor_(choice.opening) : QString();
            auto* item = new QTreeWidgetItem(list_, {shown, hint});
            item->setData(0, Qt::UserRole, choice.opening);
            item->setToolTip(0, hint);
        }
    }
    if (list_->topLevelItemCount() == 0) {
        dismiss(false);
        return;
    }
    // Every refill puts the choice back on the first row, so Enter has a row to take.
    list_->setCurrentItem(list_->topLevelItem(0));
    list_->resizeColumnToContents(0);
    list_->resizeColumnToContents(1);
    const int rows = std::min(list_->topLevelItemCount(), 10);
    const int rowHeight = list_->sizeHintForRow(0);
    const int width = std::min(420, list_->columnWidth(0) + list_->columnWidth(1) + 24);
    list_->resize(width, rows * rowHeight + 4);
    // Drops the selection and returns to the bracket, so the list stays in place while the name
    // grows.
    typed.setPosition(bracket_);
    const QRect at = editor_->cursorRect(typed);
    list_->move(editor_->viewport()->mapToGlobal(at.bottomLeft() + QPoint(0, 2)));
    list_->show();
    list_->raise();
}

void TagCompleter::accept() {
    QTreeWidgetItem* item = list_->currentItem();
    if (item == nullptr || bracket_ < 0) {
        dismiss(false);
        return;
    }
    const QString value = item->data(0, Qt::UserRole).toString();
    const bool closing = item->data(0, Qt::UserRole + 1).toBool();
    QTextCursor cursor = editor_->textCursor();
    const int caret = cursor.position();
    cursor.setPosition(bracket_);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    TagInsertion insertion;
    // Typing "[/" at 10 before an existing "[/b]" removes the two typed characters and puts the
    // caret at 10 + 4 = 14, behind the tag.
    if (closing) {
        insertion.text = value;
        insertion.caret = value.size();
        // The closing tag already follows (put there with its opening): the
        // caret steps over it instead of writing it twice.
        QTextCursor after(editor_->document());
        after.setPosition(caret);
        // The document counts a final paragraph separator, so the last position a cursor can take
        // is one less than its character count.
        after.setPosition(
            std::min(caret + int(value.size()), editor_->document()->characterCount() - 1),
            QTextCursor::KeepAnchor);
        if (after.selectedText() == value)
            insertion.text.clear();
    } else {
        for (const TagChoice& choice : TagChoices())
            if (choice.opening == value)
                insertion = InsertionFor(choice, replacedSelection_);
    }
    const int start = bracket_;
    // The session ends before the edit: the insertion moves the caret, and an open list would be
    // refilled from half-done state.
    bracket_ = -1;
    list_->hide();
    inserting_ = true;
    cursor.insertText(insertion.text);
    inserting_ = false;
    // The caret is relative to the inserted text: for "[color=" put in at 10 it is 7, so the value
    // is typed at 17, before the "]".
    cursor.setPosition(start + int(insertion.caret));
    editor_->setTextCursor(cursor);
    replacedSelection_.clear();
}

// Ends the session and leaves the typed text alone unless asked to restore the selection. With no
// session open it only hides the list and clears the saved text.
void TagCompleter::dismiss(bool restoreSelection) {
    const int bracket = bracket_;
    bracket_ = -1;
    list_->hide();
    if (restoreSelection && bracket >= 0 && !replacedSelection_.isEmpty()) {
        // Esc gives back the text the "[" replaced, selected as it was.
        QTextCursor cursor = editor_->textCursor();
        const int caret = cursor.position();
        cursor.setPosition(bracket);
        cursor.setPosition(caret, QTextCursor::KeepAnchor);
        // Without the flag, a restored selection that is a single "[" could count as typed and
        // reopen the list.
        inserting_ = true;
        cursor.insertText(replacedSelection_);
        inserting_ = false;
        cursor.setPosition(bracket);
        // Each '\n' put back becomes one block break, a single position, so the string's length
        // gives the selection's end.
        cursor.setPosition(bracket + int(replacedSelection_.size()), QTextCursor::KeepAnchor);
        editor_->setTextCursor(cursor);
    }
    replacedSelection_.clear();
}

bool TagCompleter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_->viewport() && event->type() == QEvent::MouseButtonPress) {
        dismiss(false);
        // Passed on, so the click still places the caret.
        return false;
    }
    if (watched != editor_)
        return false;
    // A press on a row must not close the list before its click reaches accept, hence the check
    // for the mouse.
    if (event->type() == QEvent::FocusOut && !list_->underMouse()) {
        dismiss(false);
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!list_->isVisible()) {
        // A "[" typed over a selection: the tag chosen will wrap that text.
        if (event->type() == QEvent::KeyPress && enabled_ && key->text() == u"[")
            pendingSelection_ =
                editor_->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
        return false;
    }
    switch (key->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            break;
        default:
            return false;
    }
    // These keys are the list's while it is open, before any shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        // An accepted override makes Qt send the key again as a plain KeyPress, which the code
        // below acts on.
        event->accept();
        return true;
    }
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    const int rows = list_->topLevelItemCount();
    switch (key->key()) {
        case Qt::Key_Escape:
            dismiss(true);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            accept();
            break;
        case Qt::Key_Up:
            // Adding rows keeps the remainder from going negative: of 3 rows, Up from 0 gives 2.
            list_->setCurrentItem(list_->topLevelItem((row + rows - 1) % rows));
            break;
        case Qt::Key_Down:
            list_->setCurrentItem(list_->topLevelItem((row + 1) % rows));
            break;
        case Qt::Key_PageUp:
            // Paging stops at the ends instead of wrapping; nine rows keep one of the ten visible
            // in common.
            list_->setCurrentItem(list_->topLevelItem(std::max(0, row - 9)));
            break;
        case Qt::Key_PageDown:
            list_->setCurrentItem(list_->topLevelItem(std::min(rows - 1, row + 9)));
            break;
        default:
            break;
    }
    return true;
}
