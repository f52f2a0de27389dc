#include "batch.h"

#include "convert_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tagforge::tool {

namespace {

// One line per message, written in one call so threads do not mix them.
void Report(const std::string& message) {
    const std::string line = "tagforge: " + message + "\n";
    std::fputs(line.c_str(), stderr);
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

constexpr std::size_t kOutBuffer = 1 << 18;

struct Job {
    std::string input;
    std::string output;  // empty: already failed, nothing to do
};

class Batch {
public:
    Batch(std::vector<Job> jobs, PageParts parts, mode_t fileMode)
        : jobs_(std::move(jobs)), parts_(parts), fileMode_(fileMode) {}

    // The calling thread works too; more threads only where they can start.
    void Run() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t helpers = std::min<std::size_t>(cores, jobs_.size()) - 1;
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < helpers; ++t) {
            try {
                threads.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        Work();
        for (std::thread& thread : threads)
            thread.join();
    }

    bool AllConverted() const { return failures_.load() == 0; }
    void CountFailure() { failures_.fetch_add(1); }

private:
    void Work() {
        for (std::size_t k = next_.fetch_add(1); k < jobs_.size(); k = next_.fetch_add(1)) {
            if (jobs_[k].output.empty())
                continue;
            try {
                if (!Convert(jobs_[k]))
                    failures_.fetch_add(1);
            } catch (const std::bad_alloc&) {
                Report("out of memory converting " + jobs_[k].input);
                failures_.fetch_add(1);
            }
        }
    }

    bool Convert(const Job& job) {
        std::FILE* in = std::fopen(job.input.c_str(), "rb");
        if (in == nullptr) {
            Report("cannot open " + job.input + ": " + ErrnoText(errno));
            return false;
        }
        // Written under a temporary name beside the page and renamed when
        // complete: a failure never leaves half a page, nor spoils an old one.
        std::string temp = job.output + ".XXXXXX";
        const int fd = mkstemp(temp.data());
        if (fd < 0) {
            Report("cannot create a page in the output folder for " + job.input + ": " +
                   ErrnoText(errno));
            std::fclose(in);
            return false;
        }
        fchmod(fd, fileMode_);
        std::FILE* out = fdopen(fd, "wb");
        if (out == nullptr) {
            Report("cannot write " + job.output + ": " + ErrnoText(errno));
            close(fd);
            unlink(temp.c_str());
            std::fclose(in);
            return false;
        }
        // Whole blocks to the file, as standard output gets in a single run.
        const std::unique_ptr<char[]> buffer(new char[kOutBuffer]);
        std::setvbuf(out, buffer.get(), _IOFBF, kOutBuffer);
        const StreamResult result = ConvertStream(in, out, parts_);
        std::fclose(in);
        const bool closed = std::fclose(out) == 0;
        const int closeErrno = errno;
        std::string problem = Describe(result, job.input, job.output);
        if (problem.empty() && !closed)
            problem = "cannot write " + job.output + ": " + ErrnoText(closeErrno);
        if (problem.empty() && std::rename(temp.c_str(), job.output.c_str()) != 0)
            problem = "cannot write " + job.output + ": " + ErrnoText(errno);
        if (problem.empty())
            return true;
        unlink(temp.c_str());
        Report(problem);
        return false;
    }

    std::vector<Job> jobs_;
    PageParts parts_;
    mode_t fileMode_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> failures_{0};
};

}  // namespace

std::string PageName(const std::string& inputPath) {
    const std::size_t slash = inputPath.rfind('/');
    std::string name = slash == std::string::npos ? inputPath : inputPath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + ".html";
}

int RunBatch(const std::string& outDir, const std::vector<std::string>& inputs, PageParts parts) {
    if (mkdir(outDir.c_str(), 0777) != 0 && errno != EEXIST) {
        Report("cannot make the output folder " + outDir + ": " + ErrnoText(errno));
        return 1;
    }
    struct stat info {};
    if (stat(outDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        Report(outDir + " is not a folder");
        return 1;
    }
    // Pages get the mode a newly created file would (mkstemp makes them 0600).
    const mode_t mask = umask(0);
    umask(mask);

    // Two inputs of one name would write one page: the later ones fail.
    std::vector<Job> jobs;
    std::map<std::string, std::string> claimed;
    std::size_t clashes = 0;
    for (const std::string& input : inputs) {
        std::string output = outDir + "/" + PageName(input);
        const auto [at, fresh] = claimed.emplace(output, input);
        if (!fresh) {
            Report(input + ": its page " + output + " is already that of " + at->second);
            output.clear();
            ++clashes;
        }
        jobs.push_back({input, output});
    }

    Batch batch(std::move(jobs), parts, 0666 & ~mask);
    for (std::size_t k = 0; k < clashes; ++k)
        batch.CountFailure();
    batch.Run();
    return batch.AllConverted() ? 0 : 1;
}

}  // namespace tagforge::tool
