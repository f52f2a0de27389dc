// Which words of a line of BBCode are prose to check for spelling. Everything
// the forum does not show as written text is left out: tags with their
// parameters (and any other "[name...]" token), web and mail addresses, the
// smiley codes the converter knows (read off its own markup reader), numbers
// and words with digits, single letters, words in capitals, and the inside
// of [code] and [codebox] blocks, which run across lines until their own
// closing tag.
#pragma once

#include <QList>
#include <QStringView>

namespace spelling {

// Where a line starts: in prose, or inside a code block.
enum class LineStart : quint8 { Prose, Code, CodeBox };

struct WordSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    bool operator==(const WordSpan&) const = default;
};

struct LineWords {
    QList<WordSpan> words;
    LineStart next = LineStart::Prose;  // where the following line starts
};

LineWords ScanLine(QStringView line, LineStart start);

// ScanLine's `next` alone, cheaper for the lines above the screen.
LineStart NextLineStart(QStringView line, LineStart start);

}  // namespace spelling
