#include "convert_stream.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace tagforge::tool {

namespace {

constexpr std::size_t kChunk = 1 << 18;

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
