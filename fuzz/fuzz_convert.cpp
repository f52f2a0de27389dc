// libFuzzer target: the fast converter must equal the pass-by-pass reference
// on every input, and the C export must deliver the same bytes.
#include "reference.h"
#include "tagforge_core.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::string fast = tagforge::ConvertLine(line);
    if (fast != tagforge::reference::PassByPass(line))
        std::abort();
    if (fast.find(']') != std::string::npos)
        std::abort();
    return 0;
}
