// A check of a whole message's markup against what the converter makes of
// it, with the edits that mend each problem. What a tag is comes from the
// converter itself: every line is taken apart by the same single scan that
// converts it (ConvertLinePieces), so a piece the checker reads as "[b]" is
// exactly one the page shows as <b>, and text the converter leaves alone is
// text here too. Tags pair across lines, as they do in the page.
//
// The message is Windows-1251 bytes; CR LF, a lone CR or a lone LF ends a
// line, as in the page. Every pattern of the table is ASCII or the
// no-break space 0xA0, so a caller holding UTF-16 text may pass one byte per
// code unit, any byte above 0xA0 for a character outside ASCII: offsets then
// count code units.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tagforge::check {

enum class ProblemKind : unsigned char {
    Unclosed,          // opened and never closed in the message
    StrayClosing,      // a closing tag with nothing of its kind open
    Misnested,         // closes a tag while one opened after it is still open
    UnknownTag,        // text the converter leaves alone, close to a tag it knows
    UnknownSmiley,     // a smiley-like code the table does not have
    WrongListClosing,  // "[/list]" with or without the no-break space, the wrong one
    BadParameter,      // a value or address the converter cannot take whole
};

// Replace `length` bytes at `start` of the message by `text` (Windows-1251).
struct Edit {
    std::size_t start = 0;
    std::size_t length = 0;
    std::string text;
};

enum class FixKind : unsigned char { None, Close, RemoveStray, Swap, FixListClosing, Replace };

struct Fix {
    FixKind kind = FixKind::None;
    std::string caption;      // UTF-8, as the menu shows it
    std::vector<Edit> edits;  // non-overlapping, in the order they stand
};

struct Problem {
    ProblemKind kind;
    std::size_t start = 0;  // the offending tag or value, in the message
    std::size_t length = 0;
    std::size_t line = 0;  // 0-based
    std::string reason;    // UTF-8
    Fix fix;               // kind None where no edit is sure to mend it
};

// Every problem of the message, in the order they stand.
std::vector<Problem> CheckMessage(std::string_view message);

// What each line of the last check was read as, so that a check of a text
// changed in a few lines reads only those again (a line is read the same
// wherever it stands; only the pairing runs over the whole message). For one
// check at a time.
class LineCache {
public:
    LineCache();
    ~LineCache();
    LineCache(const LineCache&) = delete;
    LineCache& operator=(const LineCache&) = delete;

    struct Impl;
    std::unique_ptr<Impl> impl;
};
std::vector<Problem> CheckMessage(std::string_view message, LineCache& cache);

// The message with the fix's edits made; nothing else changes.
std::string ApplyFix(std::string_view message, const Fix& fix);

// The colours the palette window writes, by name.
const std::vector<std::string_view>& PaletteColours();

}  // namespace tagforge::check
