// Converter throughput, printed, never asserted: the single-scan converter,
// the pass-by-pass reference and a plain memcpy of the same bytes, in one run.
//   (a) a forum-like corpus of about 12 MB in lines of 50 to 2,000 bytes
//   (b) a dense corpus made almost only of codes and brackets
//   (c) one line of 1 MB
#include "forum_corpus.h"
#include "reference.h"
#include "tagforge_core.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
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

// The three are timed in interleaved rounds, and each ratio is the median of
// the rounds' own ratios: a slow moment of a shared machine then slows all
// three alike instead of skewing one figure.
Figures Measure(const char* name, const std::vector<std::string>& lines, int rounds) {
    const double mb = static_cast<double>(Bytes(lines)) / 1e6;
    std::size_t sink = 0;
    std::vector<char> target(Bytes(lines));
    const auto fast = [&] {
        for (const auto& l : lines) {
            // The library's own path: the result built in a malloc'ed buffer.
            const tagforge::MallocText html = tagforge::ConvertLineToMalloc(l);
            sink += html.size;
            std::free(html.data);
        }
    };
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
    fast();  // warm the caches and the allocator
    std::vector<double> fastTimes, referenceTimes, copyTimes, overReference, overCopy;
    for (int r = 0; r < rounds; ++r) {
        const double f = Seconds(fast);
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
    const Figures figures{Median(fastTimes), Median(referenceTimes), Median(copyTimes),
                          Median(overReference), Median(overCopy)};
    std::printf("%-28s %8.2f MB  fast %9.1f MB/s  reference %7.1f MB/s  memcpy %9.1f MB/s\n", name,
                mb, mb / figures.fast, mb / figures.reference, mb / figures.copy);
    std::printf(
        "%-28s fast/reference %6.1fx   fast/memcpy 1/%.1f   ns per byte %.3f   (sink %zu)\n", "",
        figures.fastOverReference, figures.fastOverCopy, figures.fast * 1e9 / (mb * 1e6),
        sink % 10);
    return figures;
}

}  // namespace

int main() {
    const auto forum = bench::ForumCorpus(12u << 20);
    const auto dense = DenseCorpus(4u << 20);
    std::vector<std::string> oneLine(1);
    for (const auto& l : forum) {
        if (oneLine[0].size() >= (1u << 20))
            break;
        oneLine[0] += l;
        oneLine[0] += ' ';
    }

    const Figures a = Measure("(a) forum-like corpus", forum, 7);
    const Figures b = Measure("(b) dense codes and brackets", dense, 5);
    const Figures c = Measure("(c) one line of 1 MB", oneLine, 9);
    const double perByteA = a.fast / static_cast<double>(Bytes(forum));
    const double perByteC = c.fast / static_cast<double>(Bytes(oneLine));
    std::printf(
        "\ntargets: (a) fast >= memcpy/10 and >= 20x reference; (b) >= 10x reference; "
        "(c) time per byte <= 2x (a)'s\n");
    std::printf(
        "(a) 1/%.1f of memcpy, %.1fx reference; (b) %.1fx reference; (c) %.2fx (a)'s time per "
        "byte\n",
        a.fastOverCopy, a.fastOverReference, b.fastOverReference, perByteC / perByteA);
    return 0;
}
