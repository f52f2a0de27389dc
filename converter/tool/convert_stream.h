// One message from an open file to its page in another, a piece at a time.
#pragma once

#include "preview_page.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace tagforge::tool {

// The longest line taken: the editor opens no larger file, and memory grows
// with the longest line, so an input without line breaks (a device read
// through standard input) stops here instead of filling the memory.
constexpr std::size_t kMaxLineLength = std::size_t(256) * 1024 * 1024;

struct StreamResult {
    enum class Failure { None, Read, Write, Memory, Shrank, LongLine };
    Failure failure = Failure::None;
    int error = 0;  // errno of a failed read or write
};

// Opens a message file for reading. Only a regular file is taken, as the
// editor takes only those: a device such as /dev/zero never ends and a FIFO
// blocks until someone writes to it. Returns the descriptor, or -1 with the
// reason in `problem` ("cannot open NAME: ..." or "cannot read NAME: ...").
int OpenMessage(const std::string& path, std::string& problem);

// Reads `in` to its end and writes the page to `out`, flushing it at the end;
// the page made by `maker`, or by the library when it is null.
// Memory stays bounded by the longest line, whatever the file's size. A
// regular file that ends before the size it had at the start was cut short
// while being read: that is a failure too. Stops at the first failure and
// says which side it was on.
StreamResult ConvertStream(int in, std::FILE* out, PageParts parts, PageMaker* maker = nullptr);

// "cannot read NAME: reason" and the like, for a message on standard error.
std::string Describe(const StreamResult& result, const std::string& inName,
                     const std::string& outName);

}  // namespace tagforge::tool
