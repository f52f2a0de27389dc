// The tool's safe page against its normal page, printed, never asserted:
// 100 MB of forum text through `tagforge FILE` and `tagforge --safe FILE` as
// whole processes, in turns, in the same run; the throughput ratio (target:
// the safe page at least half as fast) and each one's peak memory, on the
// forum's short lines and on the same text in lines of 10 MB (memory follows
// the longest line, not the file).
#include "child_process.h"
#include "forum_corpus.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMB = 1024.0 * 1024.0;

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMB = 0;
};

// Writes the corpus from a child process: this process stays small, and the
// peak memory of the tool started from it is the tool's own.
void WriteCorpus(const std::string& path, std::size_t lineLength) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::string text;
        for (const std::string& line : bench::ForumCorpus(100'000'000)) {
            text += line;
            text += "\r\n";
        }
        // Long lines: the same text, a break only every `lineLength` bytes.
        if (lineLength != 0) {
            std::replace(text.begin(), text.end(), '\r', ' ');
            std::replace(text.begin(), text.end(), '\n', ' ');
            for (std::size_t at = lineLength; at < text.size(); at += lineLength)
                text[at] = '\n';
        }
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const bool ok = file != nullptr &&
                        std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                        std::fclose(file) == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_safe: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

Run RunTool(const std::vector<std::string>& args, const std::string& outPath) {
    unlink(outPath.c_str());
    const auto start = Clock::now();
    const rusage usage = bench::StartAndWait("bench_safe", args, outPath);
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = bench::ToSeconds(usage.ru_utime) + bench::ToSeconds(usage.ru_stime);
    run.peakMB = static_cast<double>(usage.ru_maxrss) * 1024 / kMB;
    return run;
}

Run Median(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

double FileMB(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    const double size = static_cast<double>(std::ftell(file)) / kMB;
    std::fclose(file);
    return size;
}

}  // namespace

int main() {
    const std::string tool = TAGFORGE_TOOL;
    char dirTemplate[] = "/tmp/bench_safe.XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        std::perror("bench_safe: mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    struct Corpus {
        const char* name;
        std::string path;
        std::size_t lineLength;
    } corpora[] = {
        {"forum lines (50 to 2,000 bytes)", dir + "/forum.txt", 0},
        {"the same text in 10 MB lines", dir + "/long.txt", 10'000'000},
    };
    std::printf("%-34s %-7s %10s %10s %12s\n", "100 MB of forum text", "page", "wall MB/s",
                "CPU MB/s", "peak memory");
    double forumRatio = 0;
    for (const Corpus& corpus : corpora) {
        WriteCorpus(corpus.path, corpus.lineLength);
        const double mb = FileMB(corpus.path);
        // Normal and safe runs take turns, so a busy spell weighs on both.
        std::vector<Run> normal, safe;
        for (int k = 0; k < 5; ++k) {
            normal.push_back(RunTool({tool, corpus.path}, dir + "/page.html"));
            safe.push_back(RunTool({tool, "--safe", corpus.path}, dir + "/page.html"));
        }
        const Run n = Median(normal);
        const Run s = Median(safe);
        std::printf("%-34s %-7s %10.1f %10.1f %9.1f MB\n", corpus.name, "normal", mb / n.seconds,
                    mb / n.cpuSeconds, n.peakMB);
        std::printf("%-34s %-7s %10.1f %10.1f %9.1f MB\n", "", "--safe", mb / s.seconds,
                    mb / s.cpuSeconds, s.peakMB);
        const double ratio = n.cpuSeconds / s.cpuSeconds;
        std::printf("%-34s %-7s %10.2f %10.2f\n", "", "ratio", n.seconds / s.seconds, ratio);
        if (corpus.lineLength == 0)
            forumRatio = ratio;
        unlink(corpus.path.c_str());
    }
    unlink((dir + "/page.html").c_str());
    rmdir(dir.c_str());
    std::printf("\ntarget: --safe at least 0.5 of the normal page's throughput (CPU): %.2f  %s\n",
                forumRatio, forumRatio >= 0.5 ? "met" : "NOT met");
    return 0;
}
