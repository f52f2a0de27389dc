// libFuzzer target for paste as BBCode: any bytes given as a clipboard's HTML
// are turned into BBCode without a crash, an overflow or undefined
// behaviour, and the BBCode stays within a bound of the page's length.
#include "html_to_bbcode.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string html(reinterpret_cast<const char*>(data), size);
    const std::string bbcode = tagforge::reverse::html_to_bbcode(html);
    // Nothing comes from nowhere: the BBCode is never much longer than the page.
    if (bbcode.size() > 16 * size + 64)
        std::abort();
    return 0;
}
