/*
 * Turns an open descriptor into a page on a stdio stream: bytes are read in chunks and pushed
 * through a PageWriter, whose output pieces reach fwrite through a sink lambda. Read, write and
 * memory failures come back as a StreamResult, which Describe turns into text. OpenMessage
 * supplies the descriptor for a named file, and its caller closes it.
 */
#include "convert_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace tagforge::tool {

namespace {

constexpr std::size_t kChunk = 1 << 18;

}  // namespace

int OpenMessage(const std::string& path, std::string& problem) {
    // Without O_NONBLOCK opening a FIFO waits for a writer, before the check.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat info {};
    // The test is made on the open descriptor, not on the path, so the file checked is the very
    // one that will be read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const char* reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        problem = "cannot read " + path + ": " + reason;
        close(fd);
        return -1;
    }
    // The flag was needed only for the open; the descriptor is handed back in ordinary blocking
    // mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The file is read, not mapped: a mapped file cut short by another process
// kills the reader with SIGBUS the moment it touches the lost part, which
// no error check can catch, while read() merely ends early. The copy into
// the buffer costs little beside the conversion.
StreamResult ConvertStream(int in, std::FILE* out, PageParts parts, PageMaker* maker) {
    StreamResult result;
    struct stat info {};
    // Counted from the current offset: a 1000-byte file already read up to 200 should yield 800
    // more. Anything but a regular file gives 0, which switches off the check for a shortened
    // input.
    const off_t expected =
        fstat(in, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size - lseek(in, 0, SEEK_CUR) : 0;
    try {
        const std::unique_ptr<char[]> buffer(new char[kChunk]);
        PageSink sink = [&](std::string_view piece) {
            if (std::fwrite(piece.data(), 1, piece.size(), out) == piece.size())
                return true;
            // The sink can return only a bool, so it leaves the cause in result, which is returned
            // when Write or Finish fails below.
            result = {StreamResult::Failure::Write, errno};
            return false;
        };
        PageWriter writer = maker != nullptr ? PageWriter(std::move(sink), parts, *maker)
                                             : PageWriter(std::move(sink), parts);
        off_t total = 0;
        for (;;) {
            const ssize_t got = read(in, buffer.get(), kChunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return {StreamResult::Failure::Read, errno};
            if (got == 0)
                break;
            total += got;
            if (!writer.Write({buffer.get(), static_cast<std::size_t>(got)}))
                return result;
            // Tested after each chunk, so the pending line can pass the limit by one chunk at
            // most.
            if (writer.PendingLineLength() > kMaxLineLength)
                return {StreamResult::Failure::LongLine, 0};
        }
        // Only a shortfall counts; a file that grew meanwhile is converted with its new tail.
        if (total < expected)
            return {StreamResult::Failure::Shrank, 0};
        if (!writer.Finish())
            return result;
    } catch (const std::bad_alloc&) {
        return {StreamResult::Failure::Memory, ENOMEM};
    }
    // Bytes may still sit in the stdio buffer, so a full disk may first show here.
    if (std::fflush(out) != 0 || std::ferror(out))
        return {StreamResult::Failure::Write, errno};
    return result;
}

std::string Describe(const StreamResult& result, const std::string& inName,
                     const std::string& outName) {
    switch (result.failure) {
        case StreamResult::Failure::None:
            return {};
        case StreamResult::Failure::Read:
            return "cannot read " + inName + ": " + std::strerror(result.error);
        case StreamResult::Failure::Write:
            return "cannot write " + outName + ": " + std::strerror(result.error);
        case StreamResult::Failure::Memory:
            return "out of memory converting " + inName;
        case StreamResult::Failure::Shrank:
            return "cannot read " + inName + ": it was cut short while being converted";
        case StreamResult::Failure::LongLine:
            return "cannot read " + inName + ": a line longer than " +
                   std::to_string(kMaxLineLength >> 20) + " MB";
    }
    return {};
}

}  // namespace tagforge::tool
