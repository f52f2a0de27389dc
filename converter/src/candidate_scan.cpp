// Marking the candidates of a chunk 64 bytes at a time: one comparison per
// candidate byte and vector, then one bit per byte. The processor's widest
// form is chosen once, at the first conversion.
#include "candidate_scan.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAGFORGE_HAS_AVX2_PATH 1
#endif

namespace tagforge {

namespace {

void MarkPlain(const unsigned char* s, std::size_t n, std::uint64_t* masks) {
    for (std::size_t w = 0; w * 64 < n; ++w) {
        const std::size_t count = std::min<std::size_t>(64, n - w * 64);
        std::uint64_t mask = 0;
        for (std::size_t k = 0; k < count; ++k)
            mask |= std::uint64_t{kCandidate[s[w * 64 + k]]} << k;
        masks[w] = mask;
    }
}

#if defined(__SSE2__)
// The comparisons are spelled out, one per candidate, so that the compiler
// keeps every candidate's vector in a register.
template <std::size_t... K>
inline __m128i HitsSse2(__m128i v, std::index_sequence<K...>) {
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit,
                         _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kCandidateBytes[K]))))),
     ...);
    return hit;
}

inline std::uint64_t Mark64Sse2(const unsigned char* s) {
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * part));
        const __m128i hit = HitsSse2(v, std::make_index_sequence<kCandidateCount>{});
        mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hit))} << (16 * part);
    }
    return mask;
}

void MarkSse2(const unsigned char* s, std::size_t n, std::uint64_t* masks) {
    std::size_t w = 0;
    for (; (w + 1) * 64 <= n; ++w)
        masks[w] = Mark64Sse2(s + w * 64);
    if (w * 64 < n) {
        // The line may end anywhere: its last bytes are read from a copy.
        alignas(64) unsigned char last[64] = {};
        std::memcpy(last, s + w * 64, n - w * 64);
        masks[w] = Mark64Sse2(last);
    }
}
#endif

#if defined(TAGFORGE_HAS_AVX2_PATH)
// The candidates looked up by nibble: a byte is one where the entries of its
// low and its high nibble share a bit, one bit for each high nibble that
// has candidates. Two table lookups instead of a comparison per candidate.
struct NibbleTables {
    std::array<std::uint8_t, 16> low{};
    std::array<std::uint8_t, 16> high{};
};

constexpr NibbleTables MakeNibbleTables() {
    NibbleTables t;
    unsigned bits = 0;
    for (std::size_t h = 0; h < 16; ++h) {
        bool any = false;
        for (std::size_t l = 0; l < 16; ++l)
            any = any || kCandidate[h * 16 + l];
        if (!any)
            continue;
        const auto bit = static_cast<std::uint8_t>(1u << bits++);
        t.high[h] = bit;
        for (std::size_t l = 0; l < 16; ++l)
            if (kCandidate[h * 16 + l])
                t.low[l] = static_cast<std::uint8_t>(t.low[l] | bit);
    }
    return t;
}
constexpr NibbleTables kNibbles = MakeNibbleTables();

constexpr bool NibbleTablesAreExact() {
    for (std::size_t b = 0; b < 256; ++b)
        if (((kNibbles.low[b & 15] & kNibbles.high[b >> 4]) != 0) != kCandidate[b])
            return false;
    return true;
}
static_assert(NibbleTablesAreExact(), "more high nibbles with candidates than bits in a byte");

template <std::size_t... K>
__attribute__((target("avx2"))) inline __m256i Table(const std::array<std::uint8_t, 16>& t,
                                                     std::index_sequence<K...>) {
    // The same 16 entries in both halves: vpshufb looks up within a half.
    return _mm256_setr_epi8(static_cast<char>(t[K])..., static_cast<char>(t[K])...);
}

__attribute__((target("avx2"))) inline std::uint64_t Mark64Avx2(const unsigned char* s) {
    const __m256i low = Table(kNibbles.low, std::make_index_sequence<16>{});
    const __m256i high = Table(kNibbles.high, std::make_index_sequence<16>{});
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    std::uint64_t mask = 0;
    for (int part = 0; part < 2; ++part) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * part));
        const __m256i bits = _mm256_and_si256(
            _mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble)),
            _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
        const __m256i none = _mm256_cmpeq_epi8(bits, _mm256_setzero_si256());
        mask |= std::uint64_t{~static_cast<std::uint32_t>(_mm256_movemask_epi8(none))}
                << (32 * part);
    }
    return mask;
}

__attribute__((target("avx2"))) void MarkAvx2(const unsigned char* s, std::size_t n,
                                              std::uint64_t* masks) {
    std::size_t w = 0;
    for (; (w + 1) * 64 <= n; ++w)
        masks[w] = Mark64Avx2(s + w * 64);
    if (w * 64 < n) {
        alignas(64) unsigned char last[64] = {};
        std::memcpy(last, s + w * 64, n - w * 64);
        masks[w] = Mark64Avx2(last);
    }
}

bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

CandidateMarker MarkerFor(ScanLevel level) {
    switch (level) {
        case ScanLevel::Plain:
            return MarkPlain;
        case ScanLevel::Sse2:
#if defined(__SSE2__)
            return MarkSse2;
#else
            return nullptr;
#endif
        case ScanLevel::Avx2:
#if defined(TAGFORGE_HAS_AVX2_PATH)
            return HasAvx2() ? MarkAvx2 : nullptr;
#else
            return nullptr;
#endif
    }
    return nullptr;
}

CandidateMarker BestMarker() {
    for (const ScanLevel level : {ScanLevel::Avx2, ScanLevel::Sse2})
        if (const CandidateMarker marker = MarkerFor(level))
            return marker;
    return MarkPlain;
}

std::atomic<CandidateMarker> overridden{nullptr};

}  // namespace

CandidateMarker CurrentCandidateMarker() {
    if (const CandidateMarker marker = overridden.load(std::memory_order_relaxed))
        return marker;
    static const CandidateMarker best = BestMarker();
    return best;
}

bool OverrideScanForTesting(std::optional<ScanLevel> level) {
    if (!level) {
        overridden.store(nullptr, std::memory_order_relaxed);
        return true;
    }
    const CandidateMarker marker = MarkerFor(*level);
    if (marker == nullptr)
        return false;
    overridden.store(marker, std::memory_order_relaxed);
    return true;
}

}  // namespace tagforge
