// Runs examples.txt through the library (--library FILE) or through the
// command-line tool (--cli TOOL FILE); with --safe TOOL FILE, the library's
// safe head and lines must be the tool's --safe page. Exits non-zero on any
// difference.
#include "tagforge.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One record of the examples file, with escapes already decoded. in or out stays empty when the
// file gives no such line for the example.
struct Example {
    std::string name;
    std::string in;
    std::string out;
};

// Turns a doubled backslash into one and "\x41" into "A". A backslash that starts neither form is
// copied as it stands.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Tested before the hex form and consumes both characters, so a doubled backslash followed
        // by "x41" yields one backslash and the plain text "x41", not "A".
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
            out.push_back('\\');
            ++i;
        } else if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16)));
            // Together with the loop's own step this passes the four characters of the escape.
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Gives an empty string both for a line without the key and for a key without a value. Load tests
// the key first, so there it means an empty value.
std::string Field(const std::string& line, const std::string& key) {
    if (line.rfind(key, 0) != 0)
        return {};
    std::string value = line.substr(key.size());
    // Only one space belongs to the separator; further leading spaces are part of the value.
    if (!value.empty() && value[0] == ' ')
        value.erase(0, 1);
    return Unescape(value);
}

std::vector<Example> Load(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "cannot open " << path << "\n";
        std::exit(2);
    }
    std::vector<Example> examples;
    std::string line;
    while (std::getline(file, line)) {
        // An "example:" line opens a new record, and later "in:" and "out:" lines fill the last
        // one opened. Those before the first record, and lines with other beginnings, are skipped.
        if (line.rfind("example:", 0) == 0)
            examples.push_back({Field(line, "example:"), {}, {}});
        else if (line.rfind("in:", 0) == 0 && !examples.empty())
            examples.back().in = Field(line, "in:");
        else if (line.rfind("out:", 0) == 0 && !examples.empty())
            examples.back().out = Field(line, "out:");
    }
    return examples;
}

int RunLibrary(const std::vector<Example>& examples) {
    int failures = 0;
    // One result is handed to every call and released once after the loop, so calls also run with
    // a result left by the previous one.
    TfString result{nullptr, 0};
    for (const Example& e : examples) {
        // The converter gets the line with its "<br>", so the expected "out:" text has to include
        // what becomes of it.
        const std::string line = e.in + "<br>";
        const TfString arg{const_cast<char*>(line.data()), line.size()};
        bbcode2html(&arg, &result);
        const std::string got(result.data == nullptr ? ""
                                                     : std::string(result.data, result.length));
        if (got != e.out) {
            std::cerr << "FAIL " << e.name << "\n  expected: " << e.out << "\n  got:      " << got
                      << "\n";
            ++failures;
        }
    }
    std::free(result.data);
    return failures;
}

// What the tool writes for the examples as one message.
bool ToolOutput(const char* tool, const char* options, const std::vector<Example>& examples,
                std::string& got) {
    // mkstemp writes the chosen name over the X's, so this has to be a writable array.
    char inputPath[] = "/tmp/tagforge-examples-XXXXXX";
    const int fd = mkstemp(inputPath);
    if (fd < 0) {
        std::perror("mkstemp");
        return false;
    }
    std::string message;
    for (std::size_t i = 0; i < examples.size(); ++i) {
        message += examples[i].in;
        // Line ends stand between examples, not after the last: three examples give two, so the
        // message doesn't end in an extra empty line.
        if (i + 1 < examples.size())
            message += "\r\n";
    }
    // A short write counts as failure, and the tool is then not started on a truncated message.
    const bool written =
        write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size());
    close(fd);
    // popen passes the command to a shell; the quotes keep a path with spaces in one argument.
    const std::string command = std::string("'") + tool + "' " + options + " '" + inputPath + "'";
    FILE* pipe = written ? popen(command.c_str(), "r") : nullptr;
    if (pipe == nullptr) {
        unlink(inputPath);
        return false;
    }
    char buffer[4096];
    std::size_t n = 0;
    // Reads until the end of the output before pclose waits, so the tool can't block on a full
    // pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        got.append(buffer, n);
    const int status = pclose(pipe);
    unlink(inputPath);
    // pclose returns a wait status, whose exit code has a meaning only after WIFEXITED holds.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "FAIL the tool exited with status " << status << "\n";
        return false;
    }
    return true;
}

// Runs one library function on a fresh result and copies the bytes out before freeing them. The
// length is used throughout, so a NUL byte doesn't cut the text.
std::string Call(void (*fn)(const TfString*, TfString*), const std::string& in) {
    TfString result{nullptr, 0};
    const TfString arg{const_cast<char*>(in.data()), in.size()};
    fn(&arg, &result);
    std::string got = result.data == nullptr ? "" : std::string(result.data, result.length);
    std::free(result.data);
    return got;
}

// Compares two outputs with each other, so the examples' out fields play no part here. The result
// is 0 or 1, not a count of examples.
int RunSafe(const char* tool, const std::vector<Example>& examples) {
    std::string page;
    if (!ToolOutput(tool, "--safe", examples, page))
        return 1;
    // Head, lines and tail each followed by a line end, as the editor writes
    // its page.
    std::string expected = Call(Shapka_safe, "") + "\r\n";
    for (const Example& e : examples)
        expected += Call(bbcode2html_safe, e.in) + "\r\n";
    expected += Call(Hvost, "") + "\r\n";
    if (page != expected) {
        std::cerr << "FAIL the library's safe page differs from the tool's\n  library:\n"
                  << expected << "\n  tool:\n"
                  << page << "\n";
        return 1;
    }
    return 0;
}

// Compares the output as a whole, so order and line ends matter too, and any number of differing
// lines counts as one failure.
int RunTool(const char* tool, const std::vector<Example>& examples) {
    std::string expected;
    for (const Example& e : examples)
        expected += e.out + "\r\n";
    std::string got;
    if (!ToolOutput(tool, "--lines-only", examples, got))
        return 1;
    if (got != expected) {
        std::cerr << "FAIL the tool's output differs\n  expected:\n"
                  << expected << "\n  got:\n"
                  << got << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int failures = 0;
    if (argc == 3 && std::string(argv[1]) == "--library") {
        failures = RunLibrary(Load(argv[2]));
    } else if (argc == 4 && std::string(argv[1]) == "--safe") {
        failures = RunSafe(argv[2], Load(argv[3]));
    } else if (argc == 4 && std::string(argv[1]) == "--cli") {
        failures = RunTool(argv[2], Load(argv[3]));
    } else {
        std::cerr << "usage: examples_runner --library FILE | --cli TOOL FILE | --safe TOOL FILE\n";
        return 2;
    }
    // The examples file is the last argument in each mode. An empty list would pass RunLibrary
    // without a single comparison, so it is turned into an error here.
    const std::size_t count = Load(argv[argc - 1]).size();
    if (count == 0) {
        std::cerr << "no examples found\n";
        return 1;
    }
    std::cout << count << " examples, " << failures << " failed\n";
    // The count is reduced to 0 or 1 because an exit status keeps only its low eight bits: 256
    // failures would otherwise look like success.
    return failures == 0 ? 0 : 1;
}
