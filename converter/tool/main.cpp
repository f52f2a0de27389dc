// tagforge: converts a BBCode message into the preview page, the same bytes
// the editor's preview command writes to its page file.
#include "preview_page.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: tagforge [--lines-only] [--] [FILE]\n"
    "Converts a Windows-1251 BBCode message (FILE, or standard input when FILE\n"
    "is missing or \"-\") into the forum's HTML and writes the preview page to\n"
    "standard output.\n"
    "  --lines-only   write only the converted lines, without the page's head and tail\n"
    "  --version      print the converter's version\n"
    "  --             end of options: what follows is a file name\n";

// Writes a whole text to standard output and flushes it; false when either fails.
bool WriteOut(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

// --help and --version: a failed write (a full disk, a closed pipe) is an error.
int Print(std::string_view text) {
    if (WriteOut(text))
        return 0;
    std::cerr << "tagforge: cannot write to standard output: " << std::strerror(errno) << "\n";
    return 1;
}

bool ReadAll(std::FILE* in, std::string& out) {
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        out.append(buffer, got);
    return std::ferror(in) == 0;
}

int Run(int argc, char** argv) {
    auto parts = tagforge::PageParts::Whole;
    const char* path = nullptr;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
            if (path != nullptr) {
                std::cerr << "tagforge: more than one input file\n" << kUsage;
                return 2;
            }
            path = argv[i];
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--lines-only") {
            parts = tagforge::PageParts::ConvertedLines;
        } else if (arg == "--help" || arg == "-h") {
            return Print(kUsage);
        } else if (arg == "--version") {
            return Print("tagforge 1.0.0.0\n");
        } else {
            std::cerr << "tagforge: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
    }

    std::string message;
    const bool fromStdin = path == nullptr || (options && std::string_view(path) == "-");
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
    if (!WriteOut(page)) {
        std::cerr << "tagforge: cannot write the page: " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Nothing is left to free: say so in a message that needs no memory.
        std::fputs("tagforge: out of memory\n", stderr);
        return 1;
    }
}
