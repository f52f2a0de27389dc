// tagforge: converts a BBCode message into the preview page, the same bytes
// the editor's preview command writes to its page file. With -o, converts
// many messages at once, each into its own page.
#include "batch.h"
#include "convert_stream.h"
#include "preview_page.h"
#include "quillmark_version.h"
#include "safe_page.h"

#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "usage: tagforge [--safe] [--lines-only] [--] [FILE]\n"
    "       tagforge [--safe] [--lines-only] -o OUTDIR [--] FILE...\n"
    "Converts a Windows-1251 BBCode message (FILE, or standard input when FILE\n"
    "is missing or \"-\") into the forum's HTML and writes the preview page to\n"
    "standard output. With -o, converts every FILE on all cores and writes each\n"
    "page to OUTDIR under the file's name with the extension .html; a file that\n"
    "fails is reported and the others go on.\n"
    "The page is HTML for trusted input, not sanitised: markup in the message\n"
    "passes through. Use --safe for a page that may be shown to anyone.\n"
    "  --safe         a page safe to open anywhere: raw HTML shown as text, no\n"
    "                 script, nothing from elsewhere but pictures\n"
    "  --lines-only   write only the converted lines, without the page's head and tail\n"
    "  -o OUTDIR      batch mode: write the pages into OUTDIR (made if missing)\n"
    "  --version      print the converter's version\n"
    "  --             end of options: what follows is a file name\n";

void Error(const std::string& message) {
    std::fputs(("tagforge: " + message + "\n").c_str(), stderr);
}

int Usage(const std::string& message) {
    Error(message);
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
}

// --help and --version: a failed write (a full disk, a closed pipe) is an error.
int Print(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return 0;
    Error(std::string("cannot write to standard output: ") + std::strerror(errno));
    return 1;
}

// One message to standard output, through a large buffer. Standard input
// may be anything that ends (a pipe, a terminal); a named file must be a
// regular one.
int RunSingle(const char* path, tagforge::PageParts parts, bool safe) {
    const bool fromStdin = path == nullptr;
    const std::string inName = fromStdin ? "standard input" : path;
    std::string problem;
    const int in = fromStdin ? STDIN_FILENO : tagforge::tool::OpenMessage(inName, problem);
    if (in < 0) {
        Error(problem);
        return 1;
    }
    static char outBuffer[1 << 18];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    tagforge::SafePageMaker safeMaker;
    const tagforge::tool::StreamResult result =
        tagforge::tool::ConvertStream(in, stdout, parts, safe ? &safeMaker : nullptr);
    if (!fromStdin)
        close(in);
    if (result.failure == tagforge::tool::StreamResult::Failure::None)
        return 0;
    Error(tagforge::tool::Describe(result, inName, "the page"));
    return 1;
}

int Run(int argc, char** argv) {
    auto parts = tagforge::PageParts::Whole;
    std::vector<std::string> files;
    const char* outDir = nullptr;
    bool stdinNamed = false;
    bool safe = false;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options || arg.empty() || arg[0] != '-') {
            files.emplace_back(arg);
        } else if (arg == "-") {
            stdinNamed = true;
            files.emplace_back(arg);
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--safe") {
            safe = true;
        } else if (arg == "--lines-only") {
            parts = tagforge::PageParts::ConvertedLines;
        } else if (arg == "-o") {
            if (i + 1 == argc)
                return Usage("-o needs an output folder");
            outDir = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            return Print(kUsage);
        } else if (arg == "--version") {
            return Print("tagforge " TAGFORGE_VERSION "\n");
        } else {
            return Usage("unknown option " + std::string(arg));
        }
    }

    if (outDir != nullptr) {
        if (files.empty())
            return Usage("-o needs at least one input file");
        if (stdinNamed)
            return Usage("-o converts files; standard input (\"-\") is not one");
        return tagforge::tool::RunBatch(outDir, files, parts, safe);
    }
    if (files.size() > 1)
        return Usage("more than one input file (use -o OUTDIR for many)");
    const bool fromStdin = files.empty() || (stdinNamed && files[0] == "-");
    return RunSingle(fromStdin ? nullptr : files[0].c_str(), parts, safe);
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) sends SIGXFSZ, which would end the tool
    // mid-batch with a temporary page left behind; ignored, the write fails
    // with EFBIG and is reported as a full disk is.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Nothing is left to free: say so in a message that needs no memory.
        std::fputs("tagforge: out of memory\n", stderr);
        return 1;
    }
}
