// libFuzzer target for the tool's safe page: the converter's pieces join to
// its whole result, and the safe line holds only allow-listed elements with
// quoted attributes, none of them an event handler, and nothing unescaped.
#include "pass_table.h"
#include "safe_line.h"
#include "tagforge_core.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class Joiner : public tagforge::PieceSink {
public:
    void Text(std::string_view bytes) override {
        if (bytes.empty())
            std::abort();
        joined += bytes;
    }
    void Replacement(std::size_t pass) override {
        joined += tagforge::kPassTable[pass].replacement;
    }
    std::string joined;
};

bool IsAllowedName(std::string_view name) {
    for (const std::string_view allowed : {"a", "b", "blockquote", "br", "div", "i", "img", "input",
                                           "li", "ol", "span", "strike", "u", "ul"})
        if (name == allowed)
            return true;
    return false;
}

// Aborts unless every "<" starts `<name( attr="value")*>` or `</name>` of an
// allowed element, no attribute is an event handler and no value holds a
// bracket or quote.
void CheckSafe(std::string_view html) {
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        std::size_t j = i + 1 + (html.substr(i + 1, 1) == "/");
        const std::size_t nameEnd = html.find_first_of(" >", j);
        if (nameEnd == std::string_view::npos || !IsAllowedName(html.substr(j, nameEnd - j)))
            std::abort();
        j = nameEnd;
        while (html[j] == ' ') {
            const std::size_t eq = html.find("=\"", j);
            const std::size_t close = eq == std::string_view::npos ? eq : html.find('"', eq + 2);
            if (close == std::string_view::npos || html.substr(j + 1, 2) == "on" ||
                html.substr(j + 1, eq - j - 1).find_first_of("<>\"' =") != std::string_view::npos ||
                html.substr(eq + 2, close - eq - 2).find_first_of("<>") != std::string_view::npos)
                std::abort();
            j = close + 1;
        }
        if (html[j] != '>')
            std::abort();
        i = j + 1;
    }
    if (html.find('>') != std::string_view::npos) {
        // Every ">" closes a tag: count them against the "<".
        std::size_t opens = 0;
        std::size_t closes = 0;
        for (const char c : html) {
            if (c == '<')
                ++opens;
            else if (c == '>')
                ++closes;
        }
        if (opens != closes)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    Joiner joiner;
    tagforge::ConvertLinePieces(line, joiner);
    if (joiner.joined != tagforge::ConvertLine(line))
        std::abort();
    std::string safe;
    tagforge::AppendSafeLine(line, safe);
    CheckSafe(safe);
    return 0;
}
