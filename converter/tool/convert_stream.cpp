#include "convert_stream.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace tagforge::tool {

namespace {

constexpr std::size_t kChunk = 1 << 18;
constexpr off_t kWindow = 1 << 22;

// A regular file is mapped a window at a time instead of read: the kernel
// then does not copy every byte into a buffer first, and memory stays bounded
// by the window. Returns false, having fed nothing, when the file cannot be
// mapped; the caller then reads it.
bool FeedMapped(std::FILE* in, PageWriter& writer, bool& writeFailed) {
    const int fd = fileno(in);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const off_t start = lseek(fd, 0, SEEK_CUR);
    if (start != 0 || info.st_size <= 0)
        return false;
    for (off_t at = 0; at < info.st_size; at += kWindow) {
        const auto length = static_cast<std::size_t>(std::min<off_t>(kWindow, info.st_size - at));
        void* window = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, at);
        if (window == MAP_FAILED) {
            if (at == 0)
                return false;
            // Part of the file is converted already: read on from here.
            return lseek(fd, at, SEEK_SET) == at && std::fseek(in, at, SEEK_SET) == 0;
        }
        const bool ok = writer.Write({static_cast<const char*>(window), length});
        munmap(window, length);
        if (!ok) {
            writeFailed = true;
            return true;
        }
    }
    std::fseek(in, 0, SEEK_END);
    return true;
}

}  // namespace

StreamResult ConvertStream(std::FILE* in, std::FILE* out, PageParts parts) {
    StreamResult result;
    try {
        const std::unique_ptr<char[]> buffer(new char[kChunk]);
        PageWriter writer(
            [&](std::string_view piece) {
                if (std::fwrite(piece.data(), 1, piece.size(), out) == piece.size())
                    return true;
                result = {StreamResult::Failure::Write, errno};
                return false;
            },
            parts);
        bool writeFailed = false;
        FeedMapped(in, writer, writeFailed);
        if (writeFailed)
            return result;
        for (;;) {
            const std::size_t got = std::fread(buffer.get(), 1, kChunk, in);
            if (got == 0)
                break;
            if (!writer.Write({buffer.get(), got}))
                return result;
        }
        if (std::ferror(in))
            return {StreamResult::Failure::Read, errno};
        if (!writer.Finish())
            return result;
    } catch (const std::bad_alloc&) {
        return {StreamResult::Failure::Memory, ENOMEM};
    }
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
    }
    return {};
}

}  // namespace tagforge::tool
