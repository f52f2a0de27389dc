// The one way the insertion commands change the editor's text: replace the
// selection by an opening, the selected text and a closing, and give the
// editor the focus (activating the main window).
#pragma once

#include <QString>

class TextInserter {
public:
    virtual ~TextInserter() = default;
    virtual void wrapSelection(const QString& opening, const QString& closing) = 0;
};
