// One message from an open file to its page in another, a piece at a time.
#pragma once

#include "preview_page.h"

#include <cstdio>
#include <string>

namespace tagforge::tool {

struct StreamResult {
    enum class Failure { None, Read, Write, Memory };
    Failure failure = Failure::None;
    int error = 0;  // errno of a failed read or write
};

// Reads `in` to its end and writes the page to `out`, flushing it at the end.
// Memory stays bounded by the longest line, whatever the file's size. Stops at
// the first failure and says which side it was on.
StreamResult ConvertStream(std::FILE* in, std::FILE* out, PageParts parts);

// "cannot read NAME: reason" and the like, for a message on standard error.
std::string Describe(const StreamResult& result, const std::string& inName,
                     const std::string& outName);

}  // namespace tagforge::tool
