// The converter as the table describes it, kept deliberately plain: every
// pass in turn over the whole line. The fast converter must match it byte
// for byte.
#pragma once

#include "pass_table.h"
#include "tagforge_core.h"

#include <string>
#include <string_view>

namespace tagforge::reference {

// Replace-all in its rescanning form: after each replacement the search
// starts again at the first byte. Quadratic; for short lines only.
inline std::string RescanReplaceAll(std::string text, std::string_view pattern,
                                    std::string_view replacement) {
    if (pattern.empty())
        return text;
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern))
        text.replace(at, pattern.size(), replacement);
    return text;
}

inline std::string PassByPass(std::string_view line) {
    std::string text(line);
    for (const Pass& pass : kPassTable)
        text = ReplaceAll(text, pass.pattern, pass.replacement);
    return text;
}

inline std::string PassByPassRescanning(std::string_view line) {
    std::string text(line);
    for (const Pass& pass : kPassTable)
        text = RescanReplaceAll(std::move(text), pass.pattern, pass.replacement);
    return text;
}

}  // namespace tagforge::reference
