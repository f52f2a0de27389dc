// Colours in the editor what the converter will turn into markup: the tags it
// recognises, their parameters, smiley codes and list items, each in a quiet
// colour of its own. What the converter leaves as text stays plain, so the
// colouring tells the writer what will work. The rules are the converter's
// (tagforge::markup, read off its pass table); this class only paints.
//
// A big text stays cheap: given the lines on view, only they and a margin
// round them are coloured when the text changes; the others are coloured as
// they come into view (colourLinesInView). A line longer than
// kLongestColouredLine (the editor's long line) stays plain: laying out one
// line with thousands of coloured pieces costs the text engine time that
// grows with their square (a 2 MB line would never open).
#pragma once

#include "widgets/MemoEdit.h"

#include <QColor>
#include <QSyntaxHighlighter>

#include <functional>
#include <utility>

class QTextDocument;

class TagHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    static constexpr int kLongestColouredLine = MemoEdit::kLongLine;

    // What is coloured, one colour each.
    enum class Part { OpeningTag, ClosingTag, Parameter, Smiley, ListItem };

    // Colours `document` from the next turn of the event loop on, and then
    // each block as it changes; off, it leaves it plain.
    TagHighlighter(QTextDocument* document, bool enabled);

    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }

    // The editor's background: the colours are picked to read on it.
    void setBackground(const QColor& background);

    // True while lines are coloured anew (the switch or the background
    // changed, or they came into view): the document then reports changes of
    // its formats, not of its text.
    bool repainting() const { return repainting_; }

    // The first and last block numbers on view; without it every block is
    // coloured as it changes.
    void setLinesInView(std::function<std::pair<int, int>()> linesInView) {
        linesInView_ = std::move(linesInView);
    }
    // Colours the blocks on view that a change left plain.
    void colourLinesInView();

    // The colour of one part on a background, with the contrast of text
    // (4.5:1) on it.
    static QColor colourOf(Part part, const QColor& background);

protected:
    void highlightBlock(const QString& text) override;

private:
    static QColor baseColourOf(Part part, const QColor& background);
    void repaint();
    bool nearView(int blockNumber) const;

    std::function<std::pair<int, int>()> linesInView_;
    bool enabled_;
    bool repainting_ = false;
    QColor background_ = Qt::white;
};
