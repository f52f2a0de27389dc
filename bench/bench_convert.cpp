// Converter throughput, printed, never asserted: the single-scan converter,
// the pass-by-pass reference and a plain memcpy of the same bytes, in one run.
//   (a) a forum-like corpus of about 12 MB in lines of 50 to 2,000 bytes,
//       measured in several runs, each judged against the targets
//   (b) a dense corpus made almost only of codes and brackets
//   (c) one line of 1 MB
//   (d) pathological lines of 1 MB, beside the figures of the converter
//       before candidates were scanned for in blocks
// With an argument it converts one part once and times nothing, for a
// profiler that counts instructions (callgrind: a shared machine's load does
// not change the counts):
//   bench_convert forum        the first 2 MB of the forum corpus
//   bench_convert dense        the dense corpus
//   bench_convert ':?'         a pathological line of 1 MB made of that unit
// Times are the thread's CPU time, not the wall clock: on a machine shared
// with builds, a long measurement is interrupted more often than a short
// one, and the wall clock would charge those pauses to the converter and
// spare the memcpy.
#include "forum_corpus.h"
#include "reference.h"
#include "tagforge_core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DenseCorpus(std::size_t bytes) {
    std::mt19937_64 rng(2);
    std::vector<std::string> lines;
    std::size_t total = 0;
    while (total < bytes) {
        std::string line;
        while (line.size() < 400) {
            const auto& pass = tagforge::kPassTable[rng() % tagforge::kPassTable.size()];
            line += pass.pattern;
            if (rng() % 3 == 0)
                line += "]:[";
        }
        total += line.size();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::size_t Bytes(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (const auto& l : lines)
        n += l.size();
    return n;
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(const std::function<void()>& work) {
    const double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double fast;               // seconds, median
    double reference;          // seconds, median
    double copy;               // seconds, median
    double fastOverReference;  // median of the rounds' ratios
    double fastOverCopy;
};

std::size_t sink = 0;

double FastSeconds(const std::vector<std::string>& lines) {
    return Seconds([&] {
        for (const auto& l : lines) {
            // The library's own path: the result built in a malloc'ed buffer.
            const tagforge::MallocText html = tagforge::ConvertLineToMalloc(l);
            sink += html.size;
            std::free(html.data);
        }
    });
}

// The three are timed in interleaved rounds, and each ratio is the median of
// the rounds' own ratios: a slow moment of a shared machine then slows all
// three alike instead of skewing one figure.
Figures Measure(const std::vector<std::string>& lines, int rounds) {
    std::vector<char> target(Bytes(lines));
    const auto reference = [&] {
        for (const auto& l : lines)
            sink += tagforge::reference::PassByPass(l).size();
    };
    const auto copy = [&] {
        std::size_t at = 0;
        for (const auto& l : lines) {
            std::memcpy(target.data() + at, l.data(), l.size());
            at += l.size();
        }
        sink += static_cast<std::size_t>(target[at / 2]);
    };
    FastSeconds(lines);  // warm the caches and the allocator
    copy();              // and the target's pages
    std::vector<double> fastTimes, referenceTimes, copyTimes, overReference, overCopy;
    for (int r = 0; r < rounds; ++r) {
        const double f = FastSeconds(lines);
        const double ref = Seconds(reference);
        double c = 1e30;
        for (int k = 0; k < 3; ++k)
            c = std::min(c, Seconds(copy));
        fastTimes.push_back(f);
        referenceTimes.push_back(ref);
        copyTimes.push_back(c);
        overReference.push_back(ref / f);
        overCopy.push_back(f / c);
    }
    return {Median(fastTimes), Median(referenceTimes), Median(copyTimes), Median(overReference),
            Median(overCopy)};
}

void Print(const char* name, const std::vector<std::string>& lines, const Figures& figures) {
    const double mb = static_cast<double>(Bytes(lines)) / 1e6;
    std::printf("%-28s %8.2f MB  fast %9.1f MB/s  reference %7.1f MB/s  memcpy %9.1f MB/s\n", name,
                mb, mb / figures.fast, mb / figures.reference, mb / figures.copy);
    std::printf("%-28s fast/reference %6.1fx   fast/memcpy 1/%.1f   ns per byte %.3f\n", "",
                figures.fastOverReference, figures.fastOverCopy, figures.fast * 1e9 / (mb * 1e6));
}

std::string Repeated(const std::string& unit, std::size_t bytes) {
    std::string line;
    while (line.size() < bytes)
        line += unit;
    return line;
}

struct Shape {
    const char* name;
    std::string unit;
    double before;  // MB/s of the previous converter (see below)
};

// Before: the previous converter's figures, which looked for the next
// trigger afresh after each one, measured by this benchmark on an AMD
// EPYC with AVX2 (its forum corpus: 720 MB/s, memcpy/15.8, 22x reference).
const Shape kShapes[] = {
    {"\"[quote]\" unclosed", "[quote]", 311.2}, {"\":1\" chained codes", ":1", 135.9},
    {"\":?\" chained codes", ":?", 22.6},       {"\"a]\" colour closings", "a]", 234.3},
    {"\"]\" closing brackets", "]", 155.8},     {"\"[\" opening brackets", "[", 549.2},
    {"\"[[]]\" nested empties", "[[]]", 102.7}, {"\":\" colons", ":", 516.6},
    {"\":?:?\" question codes", ":?:?", 22.5},  {"\"\\xA0\\xA0[/list]\"", "\xA0\xA0[/list]", 105.3},
    {"\":?:1\" two passes", ":?:1", 22.8},      {"\":1]\" closings", ":1]", 250.1},
};

// Converts one part once, for a profiler; false where `part` names none.
bool ConvertOnePart(const std::string& part) {
    std::vector<std::string> lines;
    if (part == "forum") {
        lines = bench::ForumCorpus(2u << 20);
    } else if (part == "dense") {
        lines = DenseCorpus(1u << 20);
    } else {
        const auto named = [&](const Shape& s) { return s.unit == part; };
        if (std::none_of(std::begin(kShapes), std::end(kShapes), named))
            return false;
        lines.push_back(Repeated(part, 1u << 20));
    }
    FastSeconds(lines);
    std::printf("%s: %zu bytes converted (sink %zu)\n", part.c_str(), Bytes(lines), sink % 10);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        if (ConvertOnePart(argv[1]))
            return 0;
        std::fprintf(stderr, "usage: bench_convert [forum | dense | one pathological unit]\n");
        return 2;
    }
    const auto forum = bench::ForumCorpus(12u << 20);
    const auto dense = DenseCorpus(4u << 20);
    std::vector<std::string> oneLine(1);
    for (const auto& l : forum) {
        if (oneLine[0].size() >= (1u << 20))
            break;
        oneLine[0] += l;
        oneLine[0] += ' ';
    }

    constexpr int kRuns = 5;
    constexpr double kCopyShare = 10;      // fast at least memcpy / 10
    constexpr double kOverReference = 25;  // and 25 times the reference
    std::printf("(a) forum-like corpus, %d runs of 3 interleaved rounds each\n", kRuns);
    std::vector<Figures> runs;
    int met = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Figures f = Measure(forum, 3);
        runs.push_back(f);
        const bool ok = f.fastOverCopy <= kCopyShare && f.fastOverReference >= kOverReference;
        met += ok;
        const double mb = static_cast<double>(Bytes(forum)) / 1e6;
        std::printf(
            "  run %d: fast %7.1f MB/s  reference %5.1f MB/s  memcpy %8.1f MB/s  "
            "fast = memcpy/%.1f, %.1fx reference  %s\n",
            run + 1, mb / f.fast, mb / f.reference, mb / f.copy, f.fastOverCopy,
            f.fastOverReference, ok ? "met" : "MISSED");
    }
    std::vector<double> overCopy, overReference, fastTimes;
    for (const Figures& f : runs) {
        overCopy.push_back(f.fastOverCopy);
        overReference.push_back(f.fastOverReference);
        fastTimes.push_back(f.fast);
    }
    const Figures a{Median(fastTimes), 0, 0, Median(overReference), Median(overCopy)};

    const Figures b = Measure(dense, 5);
    Print("(b) dense codes and brackets", dense, b);
    const Figures c = Measure(oneLine, 9);
    Print("(c) one line of 1 MB", oneLine, c);

    std::printf("\n(d) pathological lines of 1 MB, fast converter, median of 7\n");
    std::printf("  %-26s %10s %10s %12s %10s\n", "", "MB/s", "before", "ns per byte", "x forum");
    const double forumPerByte = a.fast / static_cast<double>(Bytes(forum));
    for (const Shape& shape : kShapes) {
        const std::vector<std::string> line{Repeated(shape.unit, 1u << 20)};
        FastSeconds(line);
        std::vector<double> times;
        for (int r = 0; r < 7; ++r)
            times.push_back(FastSeconds(line));
        const double seconds = Median(times);
        const double bytes = static_cast<double>(line[0].size());
        std::printf("  %-26s %10.1f %10.1f %12.3f %10.2f\n", shape.name, bytes / 1e6 / seconds,
                    shape.before, seconds * 1e9 / bytes, seconds / bytes / forumPerByte);
    }

    const double perByteC = c.fast / static_cast<double>(Bytes(oneLine));
    std::printf(
        "\ntargets: (a) fast >= memcpy/%.0f and >= %.0fx reference in the same run; (b) >= 10x "
        "reference; (c) time per byte <= 2x (a)'s\n",
        kCopyShare, kOverReference);
    std::printf(
        "(a) met in %d of %d runs, median 1/%.1f of memcpy, %.1fx reference; (b) %.1fx reference; "
        "(c) %.2fx (a)'s time per byte   (sink %zu)\n",
        met, kRuns, a.fastOverCopy, a.fastOverReference, b.fastOverReference,
        perByteC / forumPerByte, sink % 10);
    return 0;
}
