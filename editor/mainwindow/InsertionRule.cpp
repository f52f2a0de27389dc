#include "mainwindow/InsertionRule.h"

#include <algorithm>

InsertionResult ApplyInsertion(const EditorState& state, const QString& opening,
                               const QString& closing) {
    const int size = static_cast<int>(state.text.size());
    const int start = std::clamp(state.selectionStart, 0, size);
    const int length = std::clamp(state.selectionLength, 0, size - start);
    InsertionResult result;
    result.inserted = opening + state.text.mid(start, length) + closing;
    result.caret = start + static_cast<int>(result.inserted.size());
    return result;
}
