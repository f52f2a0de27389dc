// Where the converter has to look: each pattern is sought from its anchor,
// its first byte that is not one ordinary words are made of (an ASCII letter
// or digit, or any byte above 0x7F, which in Windows-1251 is a Cyrillic
// letter or a typographic sign). The anchors come from the pass table; the
// bytes of a line that are none of them are skipped in blocks, with the
// widest vectors the processor has.
#pragma once

#include "pass_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tagforge {

constexpr bool IsWordByte(unsigned char c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The offset of a pattern's anchor; its size when it has none.
constexpr std::size_t AnchorOffset(std::string_view pattern) {
    std::size_t k = 0;
    while (k < pattern.size() && IsWordByte(static_cast<unsigned char>(pattern[k])))
        ++k;
    return k;
}

// The converter walks from an anchor and from the byte before it, no
// further back: that keeps the occurrences it records in the order of their
// starts.
constexpr bool EveryAnchorIsFirstOrSecond() {
    for (const Pass& pass : kPassTable)
        if (pass.pattern.empty() || AnchorOffset(pass.pattern) > 1 ||
            AnchorOffset(pass.pattern) >= pass.pattern.size())
            return false;
    return true;
}
static_assert(EveryAnchorIsFirstOrSecond(), "a pattern the converter would never look for");

constexpr unsigned char AnchorOf(std::string_view pattern) {
    return static_cast<unsigned char>(pattern[AnchorOffset(pattern)]);
}

constexpr std::array<bool, 256> MakeCandidateSet() {
    std::array<bool, 256> set{};
    for (const Pass& pass : kPassTable)
        set[AnchorOf(pass.pattern)] = true;
    return set;
}

// The candidates: the bytes at which the converter has something to do.
inline constexpr std::array<bool, 256> kCandidate = MakeCandidateSet();
// A short last block is padded with zeros.
static_assert(!kCandidate[0]);

constexpr std::size_t CountCandidates() {
    std::size_t n = 0;
    for (const bool candidate : kCandidate)
        n += candidate;
    return n;
}
inline constexpr std::size_t kCandidateCount = CountCandidates();

constexpr std::array<unsigned char, kCandidateCount> ListCandidates() {
    std::array<unsigned char, kCandidateCount> bytes{};
    std::size_t n = 0;
    for (std::size_t b = 0; b < 256; ++b)
        if (kCandidate[b])
            bytes[n++] = static_cast<unsigned char>(b);
    return bytes;
}
// One vector comparison each.
inline constexpr std::array<unsigned char, kCandidateCount> kCandidateBytes = ListCandidates();

constexpr std::array<std::uint8_t, 256> MakeCandidateIndex() {
    std::array<std::uint8_t, 256> index{};
    for (std::size_t k = 0; k < kCandidateCount; ++k)
        index[kCandidateBytes[k]] = static_cast<std::uint8_t>(k);
    return index;
}
inline constexpr std::array<std::uint8_t, 256> kCandidateIndex = MakeCandidateIndex();

static_assert(kCandidateCount <= 8, "one bit of a byte per candidate");

// For each byte, the candidates after which it begins a pattern anchored at
// its second byte ("8" before ")", the no-break space before "["), one bit
// per candidate in kCandidateBytes' order.
constexpr std::array<std::uint8_t, 256> MakeLeads() {
    std::array<std::uint8_t, 256> leads{};
    for (const Pass& pass : kPassTable)
        if (AnchorOffset(pass.pattern) == 1)
            leads[static_cast<unsigned char>(pass.pattern[0])] |=
                static_cast<std::uint8_t>(1u << kCandidateIndex[AnchorOf(pass.pattern)]);
    return leads;
}
inline constexpr std::array<std::uint8_t, 256> kLeads = MakeLeads();

constexpr std::array<bool, 256> MakeHasLeads() {
    std::array<bool, 256> has{};
    for (const Pass& pass : kPassTable)
        if (AnchorOffset(pass.pattern) == 1)
            has[AnchorOf(pass.pattern)] = true;
    return has;
}
// Whether some pattern has the candidate as its second byte.
inline constexpr std::array<bool, 256> kHasLeads = MakeHasLeads();

// Whether `before` followed by the candidate `anchor` can begin a pattern.
// (Two loads that do not wait for each other: this is asked at every
// candidate.)
constexpr bool LeadsTo(unsigned char before, unsigned char anchor) {
    return (kLeads[before] >> kCandidateIndex[anchor]) & 1u;
}

// The converter scans a line in chunks of this many bytes.
inline constexpr std::size_t kScanChunk = 512;

// Sets bit k % 64 of masks[k / 64] where s[k] is a candidate, clears the
// others, for k < n <= kScanChunk (bits from n on stay clear).
using CandidateMarker = void (*)(const unsigned char* s, std::size_t n, std::uint64_t* masks);

// How wide the scan's vectors are.
enum class ScanLevel { Plain, Sse2, Avx2 };

// The marker for this processor: AVX2 where it has it, else SSE2 where the
// build has it, else a plain loop. Tests may have chosen another.
CandidateMarker CurrentCandidateMarker();

// Makes every conversion in the process scan at `level`, or again at the
// processor's best with std::nullopt. Returns false, changing nothing, when
// this build or processor cannot scan at that level.
bool OverrideScanForTesting(std::optional<ScanLevel> level);

}  // namespace tagforge
