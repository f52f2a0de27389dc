// The one rule by which every insertion command changes the editor's text:
// the selection is replaced by the opening, the selected text and the
// closing; the caret ends after all of it and nothing stays selected.
#pragma once

#include <QString>

class MemoEdit;

struct EditorState {
    QString text;
    int selectionStart = 0;   // in characters
    int selectionLength = 0;  // 0: just the caret
};

struct InsertionResult {
    QString inserted;  // what replaced the selection
    int caret = 0;     // after the inserted text
};

InsertionResult ApplyInsertion(const EditorState& state, const QString& opening,
                               const QString& closing);

// The rule applied to the editor's selection, as one undo step. Only the
// selected text is taken, however long the whole text is.
void WrapSelection(MemoEdit* editor, const QString& opening, const QString& closing);
