/*
 * Builds the result in one forward scan, copying unmatched gaps and replacements alternately.
 */
#include "tagforge_core.h"

namespace tagforge {

std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement) {
    // An empty pattern would match without moving from, looping endlessly.
    if (pattern.empty() || text.empty())
        return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(pattern); at != std::string_view::npos;
         at = text.find(pattern, from)) {
        if (out.empty())
            out.reserve(text.size() + replacement.size());
        out.append(text, from, at - from);
        out.append(replacement);
        from = at + pattern.size();
    }
    // Zero means no match: even one at 0 moves from past the non-empty pattern.
    if (from == 0)
        return std::string(text);
    out.append(text, from);
    return out;
}

}  // namespace tagforge
