// The way back from the preview to the text, as rules over plain values:
// where in one line of BBCode lies a place the page shows in that line.
//
// The page tells of a line only what it shows there: the text of the line's
// text nodes in order (the runs), the converter's captions ("Цитата", "Код")
// left out, and where the place lies in their joined text. That text is the
// line's own characters, the ones the converter passed through, so each of
// them is looked for in the line in order, past what the converter turns
// into markup (tags with their values, smiley codes, list items: the
// converter's own reading, FindMarkupInText), HTML typed in the line and a
// picture's address; an entity typed in the line ("&amp;") stands for the
// one character it shows. A character the line does not hold in its place
// (the converter's "[]" shows as "<>") is passed over.
//
// The rule for the caret: it goes before the character the page shows right
// after the place, which is where it would stand in the page itself; where
// that character was passed over, after the nearest one before it that was
// found; past the last character shown (or where the line shows none), to
// the end of the line.
#pragma once

#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace textplace {

// Where each character of the joined runs stands in line: the first
// position of the characters that show it, and the one past its last;
// {-1, -1} where it was passed over.
struct Found {
    int start = -1;
    int end = -1;
};
std::vector<Found> Align(QStringView line, const QStringList& runs);

// Where the caret goes in line for a place at `at` of the joined runs.
int CaretColumn(QStringView line, const QStringList& runs, int at);

// Where in line a selection ends whose end lies at `at` of the joined runs:
// after the last character shown before it that was found (the caret's
// column when there is none).
int EndColumn(QStringView line, const QStringList& runs, int at);

// The word of text (letters, digits, '_') at `at`, or the one ending right
// before it: its start and end in text; {at, at} where there is none.
std::pair<int, int> WordAt(QStringView text, int at);

}  // namespace textplace
