// Building the preview page from a message: the line splitting and page
// assembly that the editor's preview command and the command-line tool share.
// Works on Windows-1251 bytes and calls the converter only through the
// library's exports, the way the program does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tagforge {

// Splits a message into hard lines. CR LF, a lone CR and a lone LF each end a
// line (LF then CR is two breaks); a break at the very end opens no further
// line, and an empty text has no line at all.
std::vector<std::string_view> SplitHardLines(std::string_view text);

enum class PageParts {
    Whole,          // head, converted lines, tail
    ConvertedLines  // the converted lines only
};

// The page the preview shows: the head, then every hard line with "<br>"
// appended and converted, then the tail, each piece followed by CR LF.
std::string BuildPreviewPage(std::string_view text, PageParts parts = PageParts::Whole);

}  // namespace tagforge
