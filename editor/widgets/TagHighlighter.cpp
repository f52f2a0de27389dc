#include "widgets/TagHighlighter.h"

#include "widgets/MarkupInText.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// Block states: coloured, or left plain until it comes into view.
constexpr int kColoured = 1;
constexpr int kWaiting = 2;
// Blocks round the view coloured with it, so that a page up or down or a
// few turns of the wheel find them ready.
constexpr int kMargin = 100;

TagHighlighter::Part PartOf(tagforge::markup::Kind kind) {
    using K = tagforge::markup::Kind;
    switch (kind) {
        case K::OpeningTag:
            return TagHighlighter::Part::OpeningTag;
        case K::ClosingTag:
            return TagHighlighter::Part::ClosingTag;
        case K::Parameter:
            return TagHighlighter::Part::Parameter;
        case K::Smiley:
            return TagHighlighter::Part::Smiley;
        case K::ListItem:
            break;
    }
    return TagHighlighter::Part::ListItem;
}

}  // namespace

TagHighlighter::TagHighlighter(QTextDocument* document, bool enabled)
    : QSyntaxHighlighter(document), enabled_(enabled) {}

void TagHighlighter::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    repaint();
}

void TagHighlighter::setBackground(const QColor& background) {
    if (background == background_)
        return;
    background_ = background;
    if (enabled_)
        repaint();
}

bool TagHighlighter::nearView(int blockNumber) const {
    if (!linesInView_)
        return true;
    const auto [first, last] = linesInView_();
    return blockNumber >= first - kMargin && blockNumber <= last + kMargin;
}

void TagHighlighter::colourLinesInView() {
    if (!enabled_ || !linesInView_ || document() == nullptr)
        return;
    const auto [first, last] = linesInView_();
    repainting_ = true;
    // A block coloured here changes its state, so the highlighter goes on to
    // the next one; that stops past the margin, where blocks stay waiting.
    for (QTextBlock block = document()->findBlockByNumber(std::max(first, 0));
         block.isValid() && block.blockNumber() <= last; block = block.next())
        if (block.userState() == kWaiting)
            rehighlightBlock(block);
    repainting_ = false;
}

void TagHighlighter::repaint() {
    repainting_ = true;
    rehighlight();
    repainting_ = false;
}

QColor TagHighlighter::colourOf(Part part, const QColor& background) {
    // Muted colours that keep a clear contrast with the text around them,
    // darker on a light background and lighter on a dark one.
    const bool dark = background.lightnessF() < 0.5;
    switch (part) {
        case Part::OpeningTag:
            return dark ? QColor(0x8A, 0xB4, 0xF8) : QColor(0x1F, 0x4E, 0x9A);
        case Part::ClosingTag:
            return dark ? QColor(0xC3, 0xA6, 0xF0) : QColor(0x6A, 0x3D, 0x9A);
        case Part::Parameter:
            return dark ? QColor(0xE8, 0xB0, 0x7A) : QColor(0x9A, 0x4A, 0x12);
        case Part::Smiley:
            return dark ? QColor(0x8C, 0xD1, 0x8F) : QColor(0x1B, 0x5E, 0x20);
        case Part::ListItem:
            break;
    }
    return dark ? QColor(0xF0, 0xC0, 0x60) : QColor(0x7A, 0x5C, 0x00);
}

void TagHighlighter::highlightBlock(const QString& text) {
    // Off, nothing is set, which leaves each block plain.
    if (!enabled_)
        return;
    if (!nearView(currentBlock().blockNumber())) {
        setCurrentBlockState(kWaiting);
        return;
    }
    setCurrentBlockState(kColoured);
    if (text.isEmpty() || text.size() > kLongestColouredLine)
        return;
    for (const tagforge::markup::Span& span : FindMarkupInText(text)) {
        QTextCharFormat format;
        format.setForeground(colourOf(PartOf(span.kind), background_));
        setFormat(int(span.start), int(span.length), format);
    }
}
