/*
 * Puts opening and closing text around the selection and leaves the caret after the closing text.
 * ApplyInsertion works on plain values; WrapSelection gives it just the selected text and adds the
 * selection's place in the document afterwards.
 */
#include "mainwindow/InsertionRule.h"

#include "widgets/MemoEdit.h"

#include <QTextCursor>

#include <algorithm>

InsertionResult ApplyInsertion(const EditorState& state, const QString& opening,
                               const QString& closing) {
    const int size = static_cast<int>(state.text.size());
    const int start = std::clamp(state.selectionStart, 0, size);
    // Limited to what follows start: in 10 characters, start 8 and length 5 give 2.
    const int length = std::clamp(state.selectionLength, 0, size - start);
    InsertionResult result;
    result.inserted = opening + state.text.mid(start, length) + closing;
    result.caret = start + static_cast<int>(result.inserted.size());
    return result;
}

void WrapSelection(MemoEdit* editor, const QString& opening, const QString& closing) {
    QTextCursor cursor = editor->textCursor();
    EditorState state;
    state.text = editor->selText();
    state.selectionLength = int(state.text.size());
    // Read before setSelText replaces the selection.
    const int start = cursor.selectionStart();
    const InsertionResult result = ApplyInsertion(state, opening, closing);
    editor->setSelText(result.inserted);
    cursor = editor->textCursor();
    cursor.setPosition(start + result.caret);
    editor->setTextCursor(cursor);
}
