// End-to-end figures, printed side by side with their targets, never asserted:
//   - the library's line loop over 100 MB of forum text (through bbcode2html);
//   - the command-line tool's whole run on that text, output to a file;
//   - batch mode (-o) on the same text as 10 files of 10 MB;
//   - the peak memory of each, as whole processes (wait4's ru_maxrss);
//   - one 20 MB line of each chain shape against forum text, per byte, beside
//     what copying a result that size into fresh memory costs, with its peak
//     memory against the line's size;
//   - writing the preview page of a 1 MB text to a file the way the editor's
//     preview command does: through the same page code into a new file that
//     is renamed over the old page.
// Every whole-process figure is a fresh run of the tool or of this program
// (re-executed in a measuring mode), so no figure carries another's memory.
#include "child_process.h"
#include "forum_corpus.h"
#include "preview_page.h"
#include "tagforge.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double kMB = 1e6;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// CPU time of the calling thread: on a machine shared with other work it
// counts what the code costs, not how long it waited for a core.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Run {
    double seconds = 0;     // wall time, start to exit
    double cpuSeconds = 0;  // user and system time of the process
    double peakMB = 0;
    std::string out;  // what the child wrote to standard output, if kept
};

using bench::StartAndWait;
using bench::ToSeconds;

// Measuring mode: runs the program and prints its wall time, CPU time and
// peak memory. A process's peak counts the memory of the process it was
// forked from, so the program is started from this small, freshly executed
// one rather than from the benchmark that holds the test data.
int Launch(int argc, char** argv) {
    const std::string outPath = argv[2];
    const std::vector<std::string> args(argv + 3, argv + argc);
    const auto start = Clock::now();
    const rusage usage = StartAndWait("bench_pipeline", args, outPath);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%.6f %.6f %ld\n", seconds, ToSeconds(usage.ru_utime) + ToSeconds(usage.ru_stime),
                usage.ru_maxrss);
    return 0;
}

std::string gSelf;
volatile unsigned gSink = 0;

Run RunProcess(const std::vector<std::string>& args, const std::string& outPath) {
    // Every run writes new files, as a conversion would: replacing a file
    // makes the file system flush the old one first.
    fs::remove(outPath);
    for (std::size_t k = 0; k + 1 < args.size(); ++k)
        if (args[k] == "-o")
            fs::remove_all(args[k + 1]);
    // The pages of earlier runs reach the disk first: their write-back would
    // otherwise take cores and disk from whichever run comes next.
    sync();
    std::vector<std::string> launch = {gSelf, "--launch", outPath};
    launch.insert(launch.end(), args.begin(), args.end());
    const std::string reportPath = outPath + ".report";
    StartAndWait("bench_pipeline", launch, reportPath);
    const std::string report = ReadFile(reportPath);
    Run run;
    long maxrssKb = 0;
    std::sscanf(report.c_str(), "%lf %lf %ld", &run.seconds, &run.cpuSeconds, &maxrssKb);
    run.peakMB = static_cast<double>(maxrssKb) * 1024 / kMB;
    return run;
}

// The median wall and CPU time of several runs, and the highest peak.
Run MedianRun(const std::vector<Run>& runs) {
    std::vector<double> seconds, cpuSeconds;
    Run median;
    for (const Run& run : runs) {
        seconds.push_back(run.seconds);
        cpuSeconds.push_back(run.cpuSeconds);
        median.peakMB = std::max(median.peakMB, run.peakMB);
    }
    median.seconds = Median(seconds);
    median.cpuSeconds = Median(cpuSeconds);
    return median;
}

// Repeats a run and keeps the median time and the highest peak.
Run Repeat(int times, const std::vector<std::string>& args, const std::string& outPath) {
    std::vector<Run> runs;
    for (int k = 0; k < times; ++k)
        runs.push_back(RunProcess(args, outPath));
    Run median = MedianRun(runs);
    median.out = ReadFile(outPath);
    return median;
}

// ---- Measuring modes: this program re-executed as a fresh process. ----

// The library's line loop over a whole message held in memory, as the page
// code calls it: each hard line with "<br>" appended. Prints the shortest CPU
// time of three rounds.
int ChildLibraryLoop(const char* path) {
    const std::string text = ReadFile(path);
    const auto lines = tagforge::SplitHardLines(text);
    TfString result{nullptr, 0};
    std::string line;
    std::size_t sink = 0;
    double seconds = 1e30;
    for (int round = 0; round < 3; ++round) {
        const double start = ThreadSeconds();
        for (const std::string_view source : lines) {
            line.assign(source).append("<br>");
            const TfString arg{line.data(), line.size()};
            bbcode2html(&arg, &result);
            sink += result.length;
        }
        seconds = std::min(seconds, ThreadSeconds() - start);
    }
    std::free(result.data);
    std::printf("%.6f %zu\n", seconds, sink);
    return 0;
}

// One line, the whole file, through bbcode2html, three times. Prints the
// shortest CPU time and the result's size.
int ChildOneLine(const char* path) {
    const std::string text = ReadFile(path);
    TfString result{nullptr, 0};
    const TfString arg{const_cast<char*>(text.data()), text.size()};
    double seconds = 1e30;
    std::size_t size = 0;
    for (int round = 0; round < 3; ++round) {
        const double start = ThreadSeconds();
        bbcode2html(&arg, &result);
        seconds = std::min(seconds, ThreadSeconds() - start);
        size = result.length;
        std::free(result.data);
        result = {nullptr, 0};
    }
    std::printf("%.6f %zu\n", seconds, size);
    return 0;
}

// Copying `size` bytes into fresh memory, three times: what any converter
// pays to hand over a result that size, however it finds the codes. Prints
// the shortest CPU time.
int ChildFreshCopy(std::size_t size) {
    const std::string source(size, 'x');
    double seconds = 1e30;
    for (int round = 0; round < 3; ++round) {
        const double start = ThreadSeconds();
        char* copy = static_cast<char*>(std::malloc(size + 1));
        std::memcpy(copy, source.data(), size);
        copy[size] = '\0';
        seconds = std::min(seconds, ThreadSeconds() - start);
        gSink = gSink + static_cast<unsigned char>(copy[size / 2]);  // keeps the copy
        std::free(copy);
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

// The n-th number (from 0) of a line of numbers.
double NthNumber(const std::string& s, int n) {
    const char* at = s.c_str();
    char* end = nullptr;
    double value = 0;
    for (int k = 0; k <= n; ++k) {
        value = std::strtod(at, &end);
        if (end == at)
            return 0;
        at = end;
    }
    return value;
}

std::string LoadAverage() {
    std::string load = ReadFile("/proc/loadavg");
    const std::size_t third = load.find(' ', load.find(' ', load.find(' ') + 1) + 1);
    return third == std::string::npos ? load : load.substr(0, third);
}

std::string Repeated(const std::string& unit, std::size_t bytes) {
    std::string s;
    s.reserve(bytes + unit.size());
    while (s.size() < bytes)
        s += unit;
    return s;
}

const char* Verdict(bool met) {
    return met ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child-library-loop") == 0)
        return ChildLibraryLoop(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--child-one-line") == 0)
        return ChildOneLine(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--child-fresh-copy") == 0)
        return ChildFreshCopy(std::strtoull(argv[2], nullptr, 10));
    if (argc >= 4 && std::strcmp(argv[1], "--launch") == 0)
        return Launch(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--write-forum") == 0) {
        // The forum text alone, CR LF lines, for profiling the tool by hand.
        std::string text;
        for (const auto& line : bench::ForumCorpus(std::strtoull(argv[3], nullptr, 10)))
            text += line + "\r\n";
        WriteFile(argv[2], text);
        return 0;
    }

    gSelf = fs::canonical("/proc/self/exe").string();
    const std::string& self = gSelf;
    const std::string tool = TAGFORGE_TOOL;
    char dirTemplate[] = "/tmp/tagforge-bench-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        std::perror("bench_pipeline: mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    const unsigned cores = std::thread::hardware_concurrency();

    // 100 MB of forum text, and the same text cut into 10 files at line ends.
    std::string forum;
    std::vector<std::string> parts(10);
    {
        const auto lines = bench::ForumCorpus(100'000'000);
        std::size_t total = 0;
        for (const auto& l : lines)
            total += l.size() + 2;
        forum.reserve(total);
        std::size_t part = 0;
        for (const auto& l : lines) {
            forum += l;
            forum += "\r\n";
            part = std::min<std::size_t>(9, forum.size() * 10 / total);
            parts[part] += l;
            parts[part] += "\r\n";
        }
    }
    const std::string forumPath = dir + "/forum.txt";
    WriteFile(forumPath, forum);
    std::vector<std::string> batchArgs = {tool, "-o", dir + "/batch"};
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string path = dir + "/part" + std::to_string(k) + ".txt";
        WriteFile(path, parts[k]);
        batchArgs.push_back(path);
    }
    const double forumMB = static_cast<double>(forum.size()) / kMB;
    std::printf(
        "forum text: %.1f MB in %zu-byte lines on average; %u cores; load average %s\n", forumMB,
        forum.size() / std::max<std::size_t>(1, std::count(forum.begin(), forum.end(), '\n')),
        cores, LoadAverage().c_str());
    std::printf(
        "MB/s by wall time (start to exit) and by CPU time (what the work itself\n"
        "costs, steady when other programs share the cores)\n\n");

    const Run loop = Repeat(1, {self, "--child-library-loop", forumPath}, dir + "/loop.out");
    const double loopRate = forumMB / NthNumber(loop.out, 0);
    // Single and batch runs take turns, so a busy spell of the machine
    // weighs on both alike.
    std::vector<Run> singles, batches;
    for (int k = 0; k < 5; ++k) {
        singles.push_back(Repeat(1, {tool, forumPath}, dir + "/forum.html"));
        batches.push_back(Repeat(1, batchArgs, dir + "/batch.out"));
    }
    const Run single = MedianRun(singles);
    const Run batch = MedianRun(batches);
    const double singleRate = forumMB / single.seconds;
    const double singleCpuRate = forumMB / single.cpuSeconds;
    const double batchRate = forumMB / batch.seconds;

    std::printf("%-44s %10s %10s %12s\n", "", "wall MB/s", "CPU MB/s", "peak memory");
    std::printf("%-44s %10s %10.1f %9.1f MB  (holds the 100 MB text)\n",
                "library line loop (bbcode2html per line)", "", loopRate, loop.peakMB);
    std::printf("%-44s %10.1f %10.1f %9.1f MB\n", "tool, whole process, 100 MB to a file",
                singleRate, singleCpuRate, single.peakMB);
    std::printf("%-44s %10.1f %10.1f %9.1f MB\n", "batch -o, whole process, 10 files of 10 MB",
                batchRate, forumMB / batch.cpuSeconds, batch.peakMB);

    // Chain shapes: one 20 MB line each, against one 20 MB line of forum text.
    constexpr std::size_t kLine = 20'000'000;
    std::string forumLine = forum.substr(0, kLine);
    std::replace(forumLine.begin(), forumLine.end(), '\r', ' ');
    std::replace(forumLine.begin(), forumLine.end(), '\n', ' ');
    struct Shape {
        const char* name;
        std::string line;
    };
    const Shape shapes[] = {{"forum text as one line", forumLine},
                            {"\":?\" repeated", Repeated(":?", kLine)},
                            {"\"a]\" repeated", Repeated("a]", kLine)},
                            {"\":1\" repeated", Repeated(":1", kLine)}};
    WriteFile(dir + "/empty.txt", "");
    const double baseMB =
        Repeat(1, {self, "--child-one-line", dir + "/empty.txt"}, dir + "/line.out").peakMB;
    std::printf("\none 20 MB line through bbcode2html (process peak less %.1f MB of start-up)\n",
                baseMB);
    std::printf(
        "(x forum: time per byte against the forum line's; \"result alone\": copying a result\n"
        " that size into fresh memory, the least any converter pays to hand it over)\n");
    std::printf("%-24s %9s %12s %12s %12s %10s %9s %11s %13s\n", "", "CPU MB/s", "x forum/in B",
                "result alone", "x forum/out B", "result MB", "peak MB", "peak/line",
                "(peak-result)");
    std::printf("%-24s %9s %12s %12s %12s %10s %9s %11s %13s\n", "", "", "", "x forum/in B", "", "",
                "", "", "/line");
    double forumPerByte = 0;
    double forumPerOutByte = 0;
    double worstTime = 0;
    double worstFloor = 0;  // the result alone, for the shape of worstTime
    double worstTimeOut = 0;
    double worstPeak = 0;
    double worstWorking = 0;
    for (const Shape& shape : shapes) {
        const std::string path = dir + "/shape.txt";
        WriteFile(path, shape.line);
        const Run run = Repeat(1, {self, "--child-one-line", path}, dir + "/line.out");
        const double seconds = NthNumber(run.out, 0);
        const double lineMB = static_cast<double>(shape.line.size()) / kMB;
        const double resultBytes = NthNumber(run.out, 1);
        const double resultMB = resultBytes / kMB;
        const Run copy = Repeat(
            1, {self, "--child-fresh-copy", std::to_string(static_cast<std::size_t>(resultBytes))},
            dir + "/copy.out");
        const double floorPerByte = NthNumber(copy.out, 0) / lineMB;
        const double perByte = seconds / lineMB;
        const double perOutByte = seconds / resultMB;
        if (forumPerByte == 0) {
            forumPerByte = perByte;
            forumPerOutByte = perOutByte;
        }
        const double peak = run.peakMB - baseMB;
        if (&shape != &shapes[0]) {
            if (perByte / forumPerByte > worstTime) {
                worstTime = perByte / forumPerByte;
                worstFloor = floorPerByte / forumPerByte;
            }
            worstTimeOut = std::max(worstTimeOut, perOutByte / forumPerOutByte);
            worstPeak = std::max(worstPeak, peak / lineMB);
            worstWorking = std::max(worstWorking, (peak - resultMB) / lineMB);
        }
        std::printf("%-24s %9.1f %11.2fx %11.2fx %11.2fx %10.1f %9.1f %10.2fx %12.2fx\n",
                    shape.name, lineMB / seconds, perByte / forumPerByte,
                    floorPerByte / forumPerByte, perOutByte / forumPerOutByte, resultMB, peak,
                    peak / lineMB, (peak - resultMB) / lineMB);
    }

    // The preview page of a 1 MB text written through the shared page code,
    // piece by piece, into a new file renamed over the old page: the way the
    // preview command writes it.
    const std::string message = forum.substr(0, forum.find("\r\n", 1'000'000) + 2);
    const std::string pagePath = dir + "/Temp.html";
    const std::string newPagePath = pagePath + ".new";
    std::vector<double> writeMs;
    std::vector<double> writeCpuMs;
    std::vector<double> wholeMs;
    for (int k = 0; k < 15; ++k) {
        const auto start = Clock::now();
        const double cpuStart = ThreadSeconds();
        std::FILE* out = std::fopen(newPagePath.c_str(), "wb");
        static char buffer[1 << 18];
        std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
        tagforge::WritePreviewPage(message, [out](std::string_view piece) {
            return std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
        });
        std::fclose(out);
        std::rename(newPagePath.c_str(), pagePath.c_str());
        writeCpuMs.push_back((ThreadSeconds() - cpuStart) * 1e3);
        writeMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

        const auto start2 = Clock::now();
        const std::string page = tagforge::BuildPreviewPage(message);
        std::FILE* out2 = std::fopen(newPagePath.c_str(), "wb");
        std::fwrite(page.data(), 1, page.size(), out2);
        std::fclose(out2);
        std::rename(newPagePath.c_str(), pagePath.c_str());
        wholeMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start2).count());
    }
    const double pageMs = Median(writeMs);
    const double pageCpuMs = Median(writeCpuMs);
    std::printf(
        "\npreview page of a %.2f MB text to a file, medians of 15: streamed %.2f ms wall, "
        "%.2f ms CPU; built whole then written %.2f ms wall\n",
        static_cast<double>(message.size()) / kMB, pageMs, pageCpuMs, Median(wholeMs));

    std::printf("\ntargets\n");
    std::printf(
        "  tool >= 1/2 of the library loop:        %.2f of it by CPU time, %.2f by wall time  %s\n",
        singleCpuRate / loopRate, singleRate / loopRate, Verdict(singleCpuRate >= loopRate / 2));
    std::printf("  tool peak memory < 64 MB on 100 MB:     %.1f MB              %s\n",
                single.peakMB, Verdict(single.peakMB < 64));
    std::printf(
        "  batch >= 1.7x single on two cores:      %.2fx on %u cores (wall time; needs idle "
        "cores)  %s\n",
        batchRate / singleRate, cores, Verdict(batchRate >= 1.7 * singleRate));
    std::printf(
        "  chains <= 5x forum text per byte:       worst %.2fx per input byte %s (its result "
        "alone %.2fx); %.2fx per output byte %s\n",
        worstTime, Verdict(worstTime <= 5), worstFloor, worstTimeOut, Verdict(worstTimeOut <= 5));
    std::printf(
        "  chains peak < 8x the line:              worst %.2fx with the result %s; "
        "%.2fx beside the result %s\n",
        worstPeak, Verdict(worstPeak < 8), worstWorking, Verdict(worstWorking < 8));
    std::printf("  page write of a 1 MB text < 5 ms:       %.2f ms wall %s, %.2f ms CPU %s\n",
                pageMs, Verdict(pageMs < 5), pageCpuMs, Verdict(pageCpuMs < 5));
    std::printf("load average at the end: %s\n", LoadAverage().c_str());
    fs::remove_all(dir);
    return 0;
}
