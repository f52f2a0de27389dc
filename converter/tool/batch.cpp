#include "batch.h"

#include "convert_stream.h"
#include "safe_page.h"

#include <pthread.h>
#include <signal.h>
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

// ---- No half-written page after SIGINT, SIGTERM or SIGHUP. ----
//
// Each worker names the temporary page it is writing in its own slot; the
// handler removes every named one, then lets the signal end the process as
// it would have. A slot holds a pointer and is read with one load, which is
// all a handler may do safely.
constexpr std::size_t kMaxWorkers = 256;
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<const char*> gTempPages[kMaxWorkers];

extern "C" void RemoveTempPagesAndEnd(int signal) {
    for (std::atomic<const char*>& slot : gTempPages)
        if (const char* path = slot.load())
            unlink(path);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(signal, &standard, nullptr);
    raise(signal);  // delivered when the handler returns
}

// A signal someone chose to ignore (nohup, a background job) stays ignored.
void InstallTermination() {
    for (const int signal : kTerminationSignals) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = RemoveTempPagesAndEnd;
        sigemptyset(&handler.sa_mask);
        for (const int other : kTerminationSignals)
            sigaddset(&handler.sa_mask, other);
        sigaction(signal, &handler, nullptr);
    }
}

// Holds the termination signals off while a temporary page is made or
// given up and its slot set, so no page exists that the handler misses.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kTerminationSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &saved_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

// A page being written under a temporary name beside its final one, named
// in the worker's slot from its creation until it is renamed into place or
// removed (when it goes out of scope unrenamed), with the signals held off at
// both ends.
class TempPage {
public:
    TempPage(const std::string& page, std::atomic<const char*>& slot)
        : path_(page + ".XXXXXX"), slot_(slot) {
        const SignalsHeld held;
        fd_ = mkstemp(path_.data());
        if (fd_ >= 0)
            slot_.store(path_.c_str());
    }
    ~TempPage() {
        if (fd_ < 0 || kept_)
            return;
        const SignalsHeld held;
        unlink(path_.c_str());
        slot_.store(nullptr);
    }
    TempPage(const TempPage&) = delete;
    TempPage& operator=(const TempPage&) = delete;

    // The file, open for writing (the caller closes it), or -1 with errno
    // set when it could not be made.
    int fd() const { return fd_; }

    // Renames it to the page; false (errno set) leaves it to be removed.
    bool Keep(const std::string& page) {
        const SignalsHeld held;
        if (std::rename(path_.c_str(), page.c_str()) != 0)
            return false;
        slot_.store(nullptr);
        kept_ = true;
        return true;
    }

private:
    std::string path_;
    std::atomic<const char*>& slot_;
    int fd_ = -1;
    bool kept_ = false;
};

struct Job {
    std::string input;
    std::string output;  // empty: already failed, nothing to do
};

class Batch {
public:
    Batch(std::vector<Job> jobs, PageParts parts, bool safe, mode_t fileMode)
        : jobs_(std::move(jobs)), parts_(parts), safe_(safe), fileMode_(fileMode) {}

    // The calling thread works too; more threads only where they can start.
    void Run() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t helpers = std::min({std::size_t{cores}, jobs_.size(), kMaxWorkers}) - 1;
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < helpers; ++t) {
            try {
                threads.emplace_back([this, t] { Work(t + 1); });
            } catch (const std::system_error&) {
                break;
            }
        }
        Work(0);
        for (std::thread& thread : threads)
            thread.join();
    }

    bool AllConverted() const { return failures_.load() == 0; }
    void CountFailure() { failures_.fetch_add(1); }

private:
    void Work(std::size_t slot) {
        for (std::size_t k = next_.fetch_add(1); k < jobs_.size(); k = next_.fetch_add(1)) {
            if (jobs_[k].output.empty())
                continue;
            try {
                if (!Convert(jobs_[k], gTempPages[slot]))
                    failures_.fetch_add(1);
            } catch (const std::bad_alloc&) {
                Report("out of memory converting " + jobs_[k].input);
                failures_.fetch_add(1);
            }
        }
    }

    bool Convert(const Job& job, std::atomic<const char*>& slot) {
        // Whole blocks to the file, as standard output gets in a single run.
        const std::unique_ptr<char[]> buffer(new char[kOutBuffer]);
        std::string problem;
        const int in = OpenMessage(job.input, problem);
        if (in < 0) {
            Report(problem);
            return false;
        }
        // Written under a temporary name beside the page and renamed when
        // complete: a failure never leaves half a page, nor spoils an old one.
        TempPage temp(job.output, slot);
        std::FILE* out = temp.fd() < 0 ? nullptr : fdopen(temp.fd(), "wb");
        if (out == nullptr) {
            Report("cannot create a page in the output folder for " + job.input + ": " +
                   ErrnoText(errno));
            if (temp.fd() >= 0)
                close(temp.fd());
            close(in);
            return false;
        }
        fchmod(temp.fd(), fileMode_);
        std::setvbuf(out, buffer.get(), _IOFBF, kOutBuffer);
        SafePageMaker safeMaker;
        const StreamResult result = ConvertStream(in, out, parts_, safe_ ? &safeMaker : nullptr);
        close(in);
        const bool closed = std::fclose(out) == 0;
        const int closeErrno = errno;
        problem = Describe(result, job.input, job.output);
        if (problem.empty() && !closed)
            problem = "cannot write " + job.output + ": " + ErrnoText(closeErrno);
        if (problem.empty() && !temp.Keep(job.output))
            problem = "cannot write " + job.output + ": " + ErrnoText(errno);
        if (problem.empty())
            return true;
        Report(problem);
        return false;
    }

    std::vector<Job> jobs_;
    PageParts parts_;
    bool safe_;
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

int RunBatch(const std::string& outDir, const std::vector<std::string>& inputs, PageParts parts,
             bool safe) {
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

    // A page that is one of the inputs (the same file by device and inode)
    // would replace that message with its own page.
    std::map<std::pair<dev_t, ino_t>, std::string> inputFiles;
    for (const std::string& input : inputs)
        if (stat(input.c_str(), &info) == 0)
            inputFiles.emplace(std::make_pair(info.st_dev, info.st_ino), input);
    for (Job& job : jobs) {
        if (job.output.empty() || stat(job.output.c_str(), &info) != 0)
            continue;
        const auto same = inputFiles.find({info.st_dev, info.st_ino});
        if (same == inputFiles.end())
            continue;
        Report(job.input + ": its page " + job.output + " is the input " + same->second +
               " itself; not converted");
        job.output.clear();
        ++clashes;
    }

    InstallTermination();
    Batch batch(std::move(jobs), parts, safe, 0666 & ~mask);
    for (std::size_t k = 0; k < clashes; ++k)
        batch.CountFailure();
    batch.Run();
    return batch.AllConverted() ? 0 : 1;
}

}  // namespace tagforge::tool
