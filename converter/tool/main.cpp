// tagforge: converts a BBCode message into the preview page, the same bytes
// the editor's preview command writes to its page file.
#include "preview_page.h"
#include "quillmark_version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: tagforge [--lines-only] [FILE]\n"
    "Converts a Windows-1251 BBCode message (FILE, or standard input when FILE\n"
    "is missing or \"-\") into the forum's HTML and writes the preview page to\n"
    "standard output.\n"
    "  --lines-only   write only the converted lines, without the page's head and tail\n"
    "  --version      print the converter's version\n";

bool ReadAll(std::FILE* in, std::string& out) {
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        out.append(buffer, got);
    return std::ferror(in) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto parts = tagforge::PageParts::Whole;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--lines-only") {
            parts = tagforge::PageParts::ConvertedLines;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "tagforge " TAGFORGE_VERSION "\n";
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            std::cerr << "tagforge: unknown option " << arg << "\n" << kUsage;
            return 2;
        } else if (path != nullptr) {
            std::cerr << "tagforge: more than one input file\n" << kUsage;
            return 2;
        } else {
            path = argv[i];
        }
    }

    std::string message;
    const bool fromStdin = path == nullptr || std::string_view(path) == "-";
    std::FILE* in = fromStdin ? stdin : std::fopen(path, "rb");
    if (in == nullptr) {
        std::cerr << "tagforge: cannot open " << path << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    const bool readOk = ReadAll(in, message);
    const int readErrno = errno;
    if (!fromStdin)
        std::fclose(in);
    if (!readOk) {
        std::cerr << "tagforge: cannot read " << (fromStdin ? "standard input" : path) << ": "
                  << std::strerror(readErrno) << "\n";
        return 1;
    }

    const std::string page = tagforge::BuildPreviewPage(message, parts);
    if (std::fwrite(page.data(), 1, page.size(), stdout) != page.size() ||
        std::fflush(stdout) != 0) {
        std::cerr << "tagforge: cannot write the page: " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}
