// The editor's text as the markup check reads it, and the check's answers
// as places in the editor: pure functions over plain values.
#pragma once

#include "markup_check.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <vector>

namespace markupcheck {

using tagforge::check::Edit;
using tagforge::check::Fix;
using tagforge::check::FixKind;
using tagforge::check::Problem;

// One byte per UTF-16 code unit of the document's raw text, so that the
// check's offsets are the editor's positions: line breaks (paragraph
// separators too) as '\n', the no-break space as 0xA0, ASCII as itself and
// any other character as a byte no tag or code holds.
std::string CheckedBytes(QStringView raw);

// The problems of the raw text; with a cache, reading again only the lines
// that changed since its last check.
std::vector<Problem> CheckRaw(QStringView raw, tagforge::check::LineCache* cache = nullptr);

// An edit's text (ASCII and the no-break space) for the editor.
QString EditText(const std::string& bytes);

// The problem after `position` (the first one, past the last) and before it
// (the last one, before the first); none when there are none.
std::optional<std::size_t> NextProblem(const std::vector<Problem>& problems, int position);
std::optional<std::size_t> PreviousProblem(const std::vector<Problem>& problems, int position);

// The problem whose text holds `position` (its end included).
std::optional<std::size_t> ProblemAt(const std::vector<Problem>& problems, int position);

// The fix to make: a closing goes to the end of the selection, when one
// runs on past the tag, instead of to the end of its line.
Fix FixFor(const Problem& problem, int selectionStart, int selectionEnd);

// "Ошибок разметки: N", or empty when there are none.
QString CountText(std::size_t count);

}  // namespace markupcheck
