// The fast converter against the pass-by-pass reference, on many generated
// lines and on pathological shapes.
#include "candidate_scan.h"
#include "reference.h"
#include "tagforge_core.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tagforge {
namespace {

std::size_t LineCount() {
    const char* env = std::getenv("TAGFORGE_DIFF_LINES");
    return env != nullptr ? std::strtoull(env, nullptr, 10) : 200000;
}

// Pieces that make the converter's cases meet: whole patterns, their
// beginnings and ends, and the bytes around them.
std::vector<std::string> Tokens() {
    std::vector<std::string> tokens;
    for (const Pass& pass : kPassTable) {
        const std::string p(pass.pattern);
        tokens.push_back(p);
        if (p.size() > 1) {
            tokens.push_back(p.substr(0, p.size() - 1));
            tokens.push_back(p.substr(1));
        }
    }
    for (int n = 0; n <= 150; n += 7)
        tokens.push_back(":" + std::to_string(n) + ":");
    for (const char* t : {":6:",     ":138:",       ":1000:",
                          ":",       ";",           ")",
                          "8",       "[",           "]",
                          "[]",      "[[",          "]]",
                          "\xA0",    "\xA0[/list]", " ",
                          "a",       "Z",           "0",
                          "9",       "/",           "=",
                          "#",       "-",           "|",
                          "http://", "<br>",        "\xEF\xF0\xE8\xE2\xE5\xF2",
                          "\r",      "\n"})
        tokens.emplace_back(t);
    tokens.emplace_back(std::string(1, '\0'));
    return tokens;
}

std::string RandomLine(std::mt19937_64& rng, const std::vector<std::string>& tokens,
                       std::size_t pieces) {
    std::string line;
    for (std::size_t k = 0; k < pieces; ++k) {
        const std::uint64_t pick = rng();
        if (pick % 8 == 0) {
            line.push_back(static_cast<char>(rng() & 0xFF));  // any byte, NUL and 0x80-0xFF too
        } else {
            line += tokens[pick % tokens.size()];
        }
    }
    return line;
}

void ExpectSameAsReference(const std::string& line) {
    const std::string fast = ConvertLine(line);
    ASSERT_EQ(fast, reference::PassByPass(line)) << "line: " << ::testing::PrintToString(line);
    ASSERT_EQ(fast.find(']'), std::string::npos);
    ASSERT_EQ(fast.find("[]"), std::string::npos);
}

TEST(Differential, GeneratedLinesMatchThePassByPassReference) {
    const std::vector<std::string> tokens = Tokens();
    std::mt19937_64 rng(20261217);
    const std::size_t lines = LineCount();
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string line = RandomLine(rng, tokens, rng() % 24);
        ExpectSameAsReference(line);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The rescanning replace-all the table is defined with and the one-scan form
// the reference uses agree on every pass.
TEST(Differential, RescanningAndScanningReplaceAllAgree) {
    const std::vector<std::string> tokens = Tokens();
    std::mt19937_64 rng(42);
    for (int i = 0; i < 20000; ++i) {
        const std::string line = RandomLine(rng, tokens, rng() % 16);
        ASSERT_EQ(reference::PassByPass(line), reference::PassByPassRescanning(line))
            << ::testing::PrintToString(line);
    }
}

TEST(Differential, LongLinesMatchTheReference) {
    const std::vector<std::string> tokens = Tokens();
    std::mt19937_64 rng(7);
    std::string line;
    while (line.size() < (1u << 20))
        line += RandomLine(rng, tokens, 64);
    ExpectSameAsReference(line);
}

// Long lines made only of pieces that overlap their neighbours, so that one
// cluster of overlapping occurrences runs for many thousands of bytes and is
// settled piece by piece, with codes of different passes deciding each other
// across the pieces' borders.
TEST(Differential, LongChainsOfMixedOverlapsMatchTheReference) {
    // Each piece's last colon is the next code's first: ":1:?:" holds ":1:",
    // ":?:" and ":?", where ":?:" comes first in the table and so decides the
    // ":1:" on its left.
    const std::vector<std::string> chained = {":1", ":?",  ":10", ":100", ":9",
                                              ":3", ":aq", ":ak", ":bx",  ":offt"};
    const std::vector<std::string> breaks = {"a]", "]", "8)", "[b]", " ", "1]:"};
    for (const std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        std::mt19937_64 rng(seed);
        std::string line;
        while (line.size() < 300000) {
            const std::uint64_t pick = rng();
            line += pick % 5000 == 0 ? breaks[pick / 5000 % breaks.size()]
                                     : chained[pick % chained.size()];
        }
        ExpectSameAsReference(line);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The candidate scan at each level it has, forced one after the other: each
// marks candidates in 64-byte blocks, from vectors of 16 or 32 bytes, and
// reads a short last block from a copy.
class ScanLevels : public ::testing::TestWithParam<ScanLevel> {
protected:
    void SetUp() override {
        if (!OverrideScanForTesting(GetParam()))
            GTEST_SKIP() << "this build or processor has no such scan";
    }
    void TearDown() override { OverrideScanForTesting(std::nullopt); }
};

// Ordinary words around the candidates: Cyrillic, ASCII letters and digits
// (some of which begin a pattern with the byte after them), spaces.
std::string Filler(std::size_t size) {
    static const std::string words = "\xEF\xF0\xE8\xE2\xE5\xF2 word8 a1 \xA0z ";
    std::string line;
    while (line.size() < size)
        line += words;
    line.resize(size);
    return line;
}

// For each candidate byte, the byte alone and the first pattern of the table
// anchored at it ("a]" for "]", "8)" for ")").
std::vector<std::pair<std::string, std::size_t>> AnchoredPieces() {
    std::vector<std::pair<std::string, std::size_t>> pieces;
    for (const unsigned char c : kCandidateBytes) {
        pieces.emplace_back(std::string(1, static_cast<char>(c)), 0);
        for (const Pass& pass : kPassTable) {
            if (AnchorOf(pass.pattern) == c) {
                pieces.emplace_back(std::string(pass.pattern), AnchorOffset(pass.pattern));
                break;
            }
        }
    }
    return pieces;
}

// Puts piece into line with its anchor at `at`, cut where the line ends.
std::string WithPiece(std::string line, const std::pair<std::string, std::size_t>& piece,
                      std::size_t at) {
    const auto& [bytes, anchor] = piece;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const std::size_t to = at + k - anchor;
        if (at + k >= anchor && to < line.size())
            line[to] = bytes[k];
    }
    return line;
}

TEST_P(ScanLevels, EveryCandidateAtEveryPlaceOfLinesAroundTheVectorWidths) {
    // Lengths 0 to 130 cover both vector widths, the 64-byte block, two
    // blocks and a short last block of every size; the anchor at the last
    // place cuts the pattern after it.
    const auto pieces = AnchoredPieces();
    for (std::size_t length = 0; length <= 130; ++length) {
        const std::string filler = Filler(length);
        ExpectSameAsReference(filler);
        for (std::size_t at = 0; at < length; ++at)
            for (const auto& piece : pieces)
                ExpectSameAsReference(WithPiece(filler, piece, at));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The marker itself: every byte value at every place of blocks of every
// length up to two blocks and a bit, its bits against the candidate set.
TEST_P(ScanLevels, MarkerFindsExactlyTheCandidateBytes) {
    const CandidateMarker mark = CurrentCandidateMarker();
    for (std::size_t n = 1; n <= 130; ++n) {
        for (std::size_t shift = 0; shift < 256; ++shift) {
            std::vector<unsigned char> bytes(n);
            for (std::size_t k = 0; k < n; ++k)
                bytes[k] = static_cast<unsigned char>((k + shift) % 256);
            std::uint64_t masks[kScanChunk / 64];
            mark(bytes.data(), n, masks);
            for (std::size_t k = 0; k < (n + 63) / 64 * 64; ++k) {
                const bool marked = (masks[k / 64] >> (k % 64)) & 1u;
                ASSERT_EQ(marked, k < n && kCandidate[bytes[k]])
                    << "byte " << (k < n ? int{bytes[k]} : -1) << " at " << k << " of " << n;
            }
        }
    }
}

TEST_P(ScanLevels, CandidatesAtTheBordersOfTheScanChunks) {
    const auto pieces = AnchoredPieces();
    const std::string filler = Filler(2 * kScanChunk + 70);
    for (const std::size_t at : {kScanChunk - 2, kScanChunk - 1, kScanChunk, kScanChunk + 1,
                                 2 * kScanChunk - 1, 2 * kScanChunk, filler.size() - 1}) {
        for (const auto& piece : pieces)
            ExpectSameAsReference(WithPiece(filler, piece, at));
    }
    // Every candidate in every place of a stretch across a chunk's border.
    std::string dense = filler;
    for (std::size_t at = kScanChunk - 40; at < kScanChunk + 40; ++at)
        dense = WithPiece(dense, pieces[at % pieces.size()], at);
    ExpectSameAsReference(dense);
}

TEST_P(ScanLevels, GeneratedLinesMatchTheReference) {
    const std::vector<std::string> tokens = Tokens();
    std::mt19937_64 rng(31);
    for (int i = 0; i < 20000; ++i) {
        ExpectSameAsReference(RandomLine(rng, tokens, rng() % 40));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Tag names are compared several bytes at once where the trie has one way
// on: a pattern with any one byte changed, with room after it for that and
// at the very end of the line where there is none.
TEST(Differential, PatternsWithOneByteChangedMatchTheReference) {
    for (const Pass& pass : kPassTable) {
        const std::string pattern(pass.pattern);
        for (std::size_t k = 0; k < pattern.size(); ++k) {
            for (const char other : {'x', ']', '\0'}) {
                if (pattern[k] == other)
                    continue;
                std::string changed = pattern;
                changed[k] = other;
                ExpectSameAsReference(changed);
                ExpectSameAsReference(changed + " \xEF\xF0\xE8\xE2\xE5\xF2 word");
                ExpectSameAsReference(pattern.substr(0, k) + pattern + " tail of a line");
            }
        }
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// A tag that ends in "]" keeps it unless the "C]" before that "]" comes
// earlier in the table ("[/url]" loses "l]" to its own pass, "[b]" keeps it);
// the converter settles it at the "]", or at the tag's "[" where no candidate
// comes between and the "]" is among the same 64 bytes. Every such tag alone,
// doubled, behind a byte that may start a pattern with its "[", holding a
// candidate, and at every place across a 64-byte border.
TEST(Differential, TagsEndingInABracketAgainstTheClosingsBeforeIt) {
    const std::string filler = Filler(140);
    for (const Pass& pass : kPassTable) {
        const std::string tag(pass.pattern);
        if (tag.size() <= 2 || tag.back() != ']')
            continue;
        for (const std::string& line :
             {tag, tag + tag, "\xA0" + tag, "a" + tag, tag.substr(0, tag.size() - 1) + ":)]",
              tag + "]", tag.substr(0, tag.size() - 1) + tag})
            ExpectSameAsReference(line);
        for (std::size_t at = 40; at <= 70; ++at)
            ExpectSameAsReference(filler.substr(0, at) + tag + filler.substr(at));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// A pattern found from the byte before a candidate that no earlier pass can
// overlap ("\xA0[/list]", "8)") is taken wherever it stands, and nothing is
// recorded from inside it; next to it, its own prefixes and the patterns
// that would start inside it or overlap its ends.
TEST(Differential, OccurrencesFoundFromTheByteBeforeAndWhatLiesInside) {
    for (const char* line : {"\xA0[/list]",
                             "\xA0\xA0[/list]",
                             "\xA0[/list]]",
                             "\xA0[/list][/list]",
                             "[\xA0[/list]",
                             "\xA0[/list",
                             "\xA0[/lis]",
                             "\xA0[]",
                             "\xA0[/list]:)",
                             "a\xA0[/list]b]",
                             "\xA0[/list]\xA0[/list]",
                             "8)",
                             "88)",
                             "8):)",
                             ":8)",
                             "8)]",
                             ";8)",
                             "8;)",
                             "8;-)",
                             ":8:)",
                             "[/list]\xA0[/list]"}) {
        ExpectSameAsReference(line);
        ExpectSameAsReference(Filler(61) + line);
        ExpectSameAsReference(std::string(line) + Filler(70));
    }
}

#if defined(__unix__)
// A line whose last byte is the last of a readable page, the next page
// unreadable: a read past the line's end stops the test.
class LineBeforeAGuardPage {
public:
    LineBeforeAGuardPage() {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* map =
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(map, MAP_FAILED);
        base_ = static_cast<char*>(map);
        EXPECT_EQ(mprotect(base_ + page_, page_, PROT_NONE), 0);
    }
    ~LineBeforeAGuardPage() { munmap(base_, 2 * page_); }

    std::string_view Place(const std::string& line) {
        char* at = base_ + page_ - line.size();
        std::memcpy(at, line.data(), line.size());
        return {at, line.size()};
    }

private:
    std::size_t page_ = 0;
    char* base_ = nullptr;
};
#endif

// The line's bytes and the replacements are copied in 16-byte blocks, the
// first 128 bytes whatever the piece's length, where there is room to read
// and write past the piece: text of every length between two tags and after
// the last, up to the line's very end, with nothing readable after the line
// where the system can show it; replacements short and longer than that.
TEST(Differential, PiecesOfEveryLengthUpToTheLinesEnd) {
#if defined(__unix__)
    LineBeforeAGuardPage guard;
#endif
    for (std::size_t gap = 0; gap <= 300; ++gap) {
        for (const std::size_t tail :
             {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129}) {
            for (const char* last : {"[/b]", ":lol:", "]", "[quote]", "[codebox]"}) {
                const std::string line = "[b]" + Filler(gap) + last + Filler(tail);
                const std::string expected = reference::PassByPass(line);
#if defined(__unix__)
                const std::string_view placed = guard.Place(line);
#else
                const std::string_view placed = line;
#endif
                ASSERT_EQ(ConvertLine(placed), expected) << ::testing::PrintToString(line);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ScanLevels,
                         ::testing::Values(ScanLevel::Plain, ScanLevel::Sse2, ScanLevel::Avx2),
                         [](const ::testing::TestParamInfo<ScanLevel>& info) {
                             switch (info.param) {
                                 case ScanLevel::Plain:
                                     return std::string("Plain");
                                 case ScanLevel::Sse2:
                                     return std::string("Sse2");
                                 case ScanLevel::Avx2:
                                     return std::string("Avx2");
                             }
                             return std::string("Unknown");
                         });

struct Shape {
    const char* name;
    std::string unit;
    std::size_t repeat;
};

class Pathological : public ::testing::TestWithParam<Shape> {};

TEST_P(Pathological, MatchesTheReferenceAndKeepsItsShape) {
    const Shape& shape = GetParam();
    std::string line;
    for (std::size_t i = 0; i < shape.repeat; ++i)
        line += shape.unit;
    ExpectSameAsReference(line);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Pathological,
                         ::testing::Values(Shape{"unclosed quotes", "[quote]", 100000},
                                           Shape{"chained numbered codes", ":1", 300000},
                                           Shape{"chained colour closings", "a]", 300000},
                                           Shape{"closing brackets", "]", 1u << 20},
                                           Shape{"opening brackets", "[", 1u << 20},
                                           Shape{"nested empty brackets", "[[]]", 200000},
                                           Shape{"colons", ":", 1u << 20},
                                           Shape{"overlapping question codes", ":?:?", 200000},
                                           Shape{"unordered list ends", "\xA0\xA0[/list]", 100000},
                                           Shape{"chained codes of two passes", ":?:1", 200000},
                                           Shape{"closings after codes", ":1]", 200000}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST(Pathological, AChainOfCodesIsSettledLikeThePasses) {
    // Neighbouring ":1:" share a colon: the pass takes every second one from
    // the left, and the "1" between them stays text.
    std::string line;
    for (int i = 0; i < 1000; ++i)
        line += ":1";
    line += ":";
    const std::string html = ConvertLine(line);
    std::string expected;
    for (int i = 0; i < 500; ++i)
        expected += "<img src=\"../allsmilies/001.gif\" border=\"0\">1";
    expected += ":";
    EXPECT_EQ(html, expected);
}

}  // namespace
}  // namespace tagforge
