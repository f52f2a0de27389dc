// A forum-like corpus for the benchmarks: Russian words (Windows-1251) with
// tags, links and smiley codes sprinkled in, in lines of 50 to 2,000 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace bench {

// Windows-1251 Russian words.
inline const char* const kWords[] = {
    "\xEF\xF0\xE8\xE2\xE5\xF2",
    "\xEA\xE0\xEA",
    "\xE4\xE5\xEB\xE0",
    "\xF1\xEF\xE0\xF1\xE8\xE1\xEE",
    "\xF4\xEE\xF0\xF3\xEC",
    "\xF1\xEE\xEE\xE1\xF9\xE5\xED\xE8\xE5",
    "\xE2\xEE\xEF\xF0\xEE\xF1",
    "\xEE\xF2\xE2\xE5\xF2",
    "\xE2\xF7\xE5\xF0\xE0",
    "\xF1\xE5\xE3\xEE\xE4\xED\xFF",
    "\xED\xE5",
    "\xE8",
    "\xE2",
    "\xED\xE0",
    "\xF7\xF2\xEE",
    "\xFD\xF2\xEE",
    "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0",
    "\xF0\xE5\xE4\xE0\xEA\xF2\xEE\xF0",
    "\xF2\xE5\xEA\xF1\xF2",
    "\xF1\xF2\xF0\xEE\xEA\xE0",
    "\xF5\xEE\xF0\xEE\xF8\xEE",
    "\xEF\xEE\xE6\xE0\xEB\xF3\xE9",
    "\xF2\xEE\xE6\xE5",
    "\xEC\xFB",
};

// Entries are drawn independently of one another, so the corpus does not pair openings with
// closings and a tag may stay open to the end. The byte A0 before one "[/list]" is Windows-1251's
// no-break space.
inline const char* const kMarkup[] = {
    "[b]",         "[/b]",
    "[i]",         "[/i]",
    "[u]",         "[/u]",
    "[quote]",     "[/quote]",
    "[code]",      "[/code]",
    "[color=red]", "[color=#3366CC]",
    "[/color]",    "[size=4]",
    "[/size]",     "[font=Verdana]",
    "[/font]",     "[url=http://example.org/topic]",
    "[/url]",      "[img]http://example.org/pic.png[/img]",
    ":)",          ";)",
    ":D",          ":lol:",
    ":cry:",       ":40:",
    ":101:",       "[list][*]",
    "\xA0[/list]", "[center]",
    "[/center]",
};

// The same `bytes` and `seed` give the same lines again, since the standard fixes the sequence of
// mt19937_64. Adding, dropping or reordering a draw changes the corpus from that point on.
inline std::vector<std::string> ForumCorpus(std::size_t bytes, std::uint64_t seed = 1) {
    std::mt19937_64 rng(seed);
    std::vector<std::string> lines;
    std::size_t total = 0;
    while (total < bytes) {
        // The remainder runs from 0 to 1950, which gives 50 to 2,000. It is a floor for the loop
        // below: the last word or tag goes in whole and may carry the line a few bytes past it.
        const std::size_t length = 50 + rng() % 1951;
        std::string line;
        while (line.size() < length) {
            if (rng() % 12 == 0)
                line += kMarkup[rng() % std::size(kMarkup)];
            else
                line += kWords[rng() % std::size(kWords)];
            line += rng() % 16 == 0 ? ", " : " ";
            if (rng() % 40 == 0)
                line += ". ";
        }
        // Line breaks are not counted, so a file written with CR LF is two bytes a line larger.
        total += line.size();
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace bench
