// The converter's C++ core, shared by the library's exports, the tests and
// the benchmarks. Callers outside this folder use tagforge.h instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tagforge {

// Replaces every occurrence of `pattern` in `text`, leftmost first, going on
// after the end of each match. An empty pattern or text gives `text` back.
// For every pass of the table this equals the rescanning form that searches
// again from the start after each replacement (the table's invariants rule
// out any difference).
std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement);

// A string made with malloc(): `size` bytes and a NUL after them; the empty
// string is { nullptr, 0 }. The receiver releases it with free().
struct MallocText {
    char* data = nullptr;
    std::size_t size = 0;
};

// One line through all 382 passes, in a single left-to-right scan, built
// directly in a malloc'ed buffer (the form the exports hand over). The result
// is byte-identical to running ReplaceAll pass after pass. Throws
// std::bad_alloc when memory runs out, leaking nothing.
MallocText ConvertLineToMalloc(std::string_view line);

// The same, as a std::string (a copy of the above; for tests and tools).
std::string ConvertLine(std::string_view line);

// Takes a converted line in its pieces, in order: runs of the line's own
// bytes (never empty) and the replacements of the passes taken, by their
// index in kPassTable. Joined, the pieces are ConvertLine's result.
class PieceSink {
public:
    virtual void Text(std::string_view bytes) = 0;
    virtual void Replacement(std::size_t pass) = 0;

protected:
    ~PieceSink() = default;
};

// The same conversion as ConvertLine, handed over in pieces. Throws
// std::bad_alloc when memory runs out.
void ConvertLinePieces(std::string_view line, PieceSink& sink);

// The fixed head and tail of the preview page.
std::string_view PageHead();
std::string_view PageTail();

}  // namespace tagforge
