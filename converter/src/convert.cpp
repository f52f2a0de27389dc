// The fast form of the pass table.
//
// Running 382 replace-all passes one after the other gives the same text as
// this: take every occurrence of every pattern in the *input* line, then
// accept them pass by pass in table order, and within one pass from left to
// right, skipping any occurrence that overlaps one already accepted; finally
// put each accepted occurrence's replacement in its place. That holds because
// no pattern can match across or inside a replacement made by an earlier or
// the same pass, and no replacement is empty, so a pass only ever sees the
// input's own bytes where it matches (the tests check those table properties).
//
// Occurrences that overlap nobody are accepted at once. Overlapping ones form
// small clusters (":?:" against ":?", "a]" against "]") that are settled
// locally, so the whole line is converted in one scan, linear in its length.
// A cluster can chain along a whole line (":?:?:?..."); it is then settled
// piece by piece as it grows, so its memory stays bounded (see ResolveReady).
//
// The scan stops only at candidates, the bytes a pattern can be anchored at
// (candidate_scan.h), and copies the runs between the occurrences it takes
// at once.
//
// The result is written straight into the malloc'ed buffer the library hands
// to its caller, so each line's bytes are copied once; the safe page takes
// the same result as pieces instead, to tell the passes' markup from the
// message's own bytes.
#include "candidate_scan.h"
#include "pass_table.h"
#include "tagforge_core.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace tagforge {

namespace {

// ---- A trie of all patterns, built by the compiler. ----

constexpr std::size_t CountPatternBytes() {
    std::size_t total = 0;
    for (const Pass& pass : kPassTable)
        total += pass.pattern.size();
    return total;
}

constexpr std::size_t kMaxNodes = CountPatternBytes() + 1;

constexpr std::size_t LongestPattern() {
    std::size_t longest = 0;
    for (const Pass& pass : kPassTable)
        longest = std::max(longest, pass.pattern.size());
    return longest;
}
constexpr std::size_t kLongestPattern = LongestPattern();

// Whether pattern y can stand `offset` bytes after the start of pattern x
// (before it, when negative) with the two overlapping and agreeing on every
// byte they share.
constexpr bool CanOverlap(std::string_view x, std::string_view y, long offset) {
    const long lx = static_cast<long>(x.size());
    const long ly = static_cast<long>(y.size());
    const long from = std::max(0L, offset);
    const long to = std::min(lx, offset + ly);
    if (from >= to)
        return false;
    for (long i = from; i < to; ++i)
        if (x[static_cast<std::size_t>(i)] != y[static_cast<std::size_t>(i - offset)])
            return false;
    return true;
}

// How far beyond an occurrence's end the occurrences that decide it can lie.
// An occurrence is taken unless an overlapping one that comes first (an
// earlier pass, or the same pass further left) is taken; that one is decided
// the same way. Following "comes first" needs an earlier pass at each step
// that can go right, so for pass p the reach is the furthest any overlapping
// earlier pattern q sticks out beyond p's end, plus q's own reach.
constexpr std::array<std::uint16_t, kPassTable.size()> ComputeReach() {
    std::array<std::uint16_t, kPassTable.size()> reach{};
    for (std::size_t p = 0; p < kPassTable.size(); ++p) {
        const std::string_view x = kPassTable[p].pattern;
        long best = 0;
        for (std::size_t q = 0; q < p; ++q) {
            const std::string_view y = kPassTable[q].pattern;
            // y standing at `offset` reaches offset + beyond past x's end:
            // try the furthest first and stop at the first fit.
            const long beyond =
                static_cast<long>(y.size()) - static_cast<long>(x.size()) + reach[q];
            for (long offset = static_cast<long>(x.size()) - 1;
                 offset > -static_cast<long>(y.size()) && offset + beyond > best; --offset) {
                if (CanOverlap(x, y, offset)) {
                    best = offset + beyond;
                    break;
                }
            }
        }
        reach[p] = static_cast<std::uint16_t>(best);
    }
    return reach;
}
constexpr std::array<std::uint16_t, kPassTable.size()> kReach = ComputeReach();
constexpr std::uint16_t kNoNode = 0;   // the root is nobody's child
constexpr std::size_t kDenseFrom = 2;  // nodes with this many children get a 256-entry row

struct LinkedTrie {
    std::array<std::uint16_t, kMaxNodes> firstChild{};
    std::array<std::uint16_t, kMaxNodes> nextSibling{};
    std::array<unsigned char, kMaxNodes> byte{};
    std::array<std::int16_t, kMaxNodes> pass{};
    std::size_t count = 1;
};

constexpr LinkedTrie BuildLinkedTrie() {
    LinkedTrie t;
    t.pass.fill(-1);
    for (std::size_t p = 0; p < kPassTable.size(); ++p) {
        std::uint16_t node = 0;
        for (const char ch : kPassTable[p].pattern) {
            const auto b = static_cast<unsigned char>(ch);
            std::uint16_t prev = kNoNode;
            std::uint16_t child = t.firstChild[node];
            while (child != kNoNode && t.byte[child] < b) {
                prev = child;
                child = t.nextSibling[child];
            }
            if (child == kNoNode || t.byte[child] != b) {
                const auto added = static_cast<std::uint16_t>(t.count++);
                t.byte[added] = b;
                t.nextSibling[added] = child;
                if (prev == kNoNode)
                    t.firstChild[node] = added;
                else
                    t.nextSibling[prev] = added;
                child = added;
            }
            node = child;
        }
        t.pass[node] = static_cast<std::int16_t>(p);
    }
    return t;
}

constexpr std::size_t CountChildren(const LinkedTrie& t, std::size_t node) {
    std::size_t n = 0;
    for (std::uint16_t c = t.firstChild[node]; c != kNoNode; c = t.nextSibling[c])
        ++n;
    return n;
}

constexpr std::size_t CountDenseNodes() {
    const LinkedTrie t = BuildLinkedTrie();
    std::size_t dense = 0;
    for (std::size_t n = 0; n < t.count; ++n)
        dense += CountChildren(t, n) >= kDenseFrom;
    return dense + 1;  // and one row of nothing, for the leaves
}

constexpr std::size_t kDenseNodes = CountDenseNodes();

// Nodes numbered breadth first, so a node's children are consecutive and
// sorted by byte; a node with more than one child gets a direct 256-entry
// row, and the leaves share a row of nothing, so that only a node with one
// child (which its chain passes over) is searched. A node's fields sit
// together: a walk touches one cache line per step.
struct TrieNode {
    std::uint16_t childBegin = 0;
    std::uint8_t childCount = 0;
    unsigned char byte = 0;
    std::int16_t pass = -1;        // pass whose pattern ends here, or -1
    std::int16_t denseRow = -1;    // row in Trie::dense, or -1
    std::uint8_t chainLength = 0;  // see Trie::chainBytes
};

// Where a tag's name goes on with one child after another ("[q" to
// "[quote]"), the next bytes are compared eight at a time.
constexpr std::size_t kLongestChain = 8;

struct Trie {
    std::array<TrieNode, kMaxNodes> nodes{};
    std::array<std::array<std::uint16_t, 256>, kDenseNodes> dense{};
    // For a node with chainLength >= 1: the next chainLength bytes (the
    // first in the lowest byte), along nodes with one child each and no
    // pattern ending before the last, and the node they lead to.
    std::array<std::uint64_t, kMaxNodes> chainBytes{};
    std::array<std::uint16_t, kMaxNodes> chainEnd{};
};

constexpr Trie BuildTrie() {
    const LinkedTrie linked = BuildLinkedTrie();
    std::array<std::uint16_t, kMaxNodes> order{};  // breadth-first order of linked nodes
    std::size_t queued = 1;
    Trie t;
    std::size_t rows = 0;
    for (std::size_t id = 0; id < linked.count; ++id) {
        const std::uint16_t old = order[id];
        TrieNode& node = t.nodes[id];
        node.byte = linked.byte[old];
        node.pass = linked.pass[old];
        node.childBegin = static_cast<std::uint16_t>(queued);
        for (std::uint16_t c = linked.firstChild[old]; c != kNoNode; c = linked.nextSibling[c])
            order[queued++] = c;
        node.childCount = static_cast<std::uint8_t>(queued - node.childBegin);
    }
    for (std::size_t id = 0; id < linked.count; ++id) {
        TrieNode& node = t.nodes[id];
        if (node.childCount == 0) {
            node.denseRow = static_cast<std::int16_t>(kDenseNodes - 1);
            continue;
        }
        if (node.childCount < kDenseFrom)
            continue;
        node.denseRow = static_cast<std::int16_t>(rows);
        for (std::uint16_t c = node.childBegin; c < node.childBegin + node.childCount; ++c)
            t.dense[rows][t.nodes[c].byte] = c;
        ++rows;
    }
    for (std::size_t id = 0; id < linked.count; ++id) {
        std::size_t at = id;
        std::size_t length = 0;
        std::uint64_t bytes = 0;
        while (length < kLongestChain && t.nodes[at].childCount == 1) {
            at = t.nodes[at].childBegin;
            bytes |= std::uint64_t{t.nodes[at].byte} << (8 * length);
            ++length;
            if (t.nodes[at].pass >= 0)
                break;
        }
        if (length < 1)
            continue;
        t.nodes[id].chainLength = static_cast<std::uint8_t>(length);
        t.chainBytes[id] = bytes;
        t.chainEnd[id] = static_cast<std::uint16_t>(at);
    }
    return t;
}

constexpr Trie kTrie = BuildTrie();

constexpr std::int16_t FindPass(std::string_view pattern) {
    for (std::size_t p = 0; p < kPassTable.size(); ++p)
        if (kPassTable[p].pattern == pattern)
            return static_cast<std::int16_t>(p);
    return -1;
}

// The pass of "C]" for each byte C (-1 where there is none), and of "]".
constexpr std::array<std::int16_t, 256> MakeClosePasses() {
    std::array<std::int16_t, 256> passes{};
    passes.fill(-1);
    for (std::size_t p = 0; p < kPassTable.size(); ++p) {
        const std::string_view pattern = kPassTable[p].pattern;
        if (pattern.size() == 2 && pattern[1] == ']')
            passes[static_cast<unsigned char>(pattern[0])] = static_cast<std::int16_t>(p);
    }
    return passes;
}
constexpr std::array<std::int16_t, 256> kClosePass = MakeClosePasses();
constexpr std::int16_t kBracketPass = FindPass("]");
static_assert(kBracketPass >= 0);

// For each byte C, the first of the passes of "C]" and "]": a tag that ends
// in "C]" and comes before that pass keeps its "]".
constexpr std::array<std::int16_t, 256> MakeFirstClosingAfter() {
    std::array<std::int16_t, 256> first{};
    for (std::size_t c = 0; c < 256; ++c)
        first[c] = kClosePass[c] >= 0 ? std::min(kClosePass[c], kBracketPass) : kBracketPass;
    return first;
}
constexpr std::array<std::int16_t, 256> kFirstClosingAfter = MakeFirstClosingAfter();

// Whether an occurrence of pass p is taken wherever it stands: no earlier
// pass's pattern, and no occurrence of its own further left, can overlap
// it. Worked out for the patterns anchored at their second byte, the ones
// found by a walk from the byte before a candidate ("\xA0[/list]", "8)").
constexpr bool AlwaysTaken(std::size_t p) {
    const std::string_view x = kPassTable[p].pattern;
    for (std::size_t q = 0; q <= p; ++q) {
        const std::string_view y = kPassTable[q].pattern;
        for (long offset = 1 - static_cast<long>(y.size()); offset < static_cast<long>(x.size());
             ++offset) {
            if (q == p && offset >= 0)
                continue;  // itself, or itself further right, which comes after
            if (CanOverlap(x, y, offset))
                return false;
        }
    }
    return true;
}

constexpr std::array<bool, kPassTable.size()> MakeAlwaysTaken() {
    std::array<bool, kPassTable.size()> taken{};
    for (std::size_t p = 0; p < kPassTable.size(); ++p)
        taken[p] = AnchorOffset(kPassTable[p].pattern) == 1 && AlwaysTaken(p);
    return taken;
}
constexpr std::array<bool, kPassTable.size()> kAlwaysTaken = MakeAlwaysTaken();
static_assert(kAlwaysTaken[static_cast<std::size_t>(FindPass("\xA0[/list]"))]);

// No pattern other than "]" begins with "]", and none but "C]" has "]" second,
// so the two lookups above find everything a "]" can start.
constexpr bool OnlyClosingPatternsAroundABracket() {
    for (const Pass& pass : kPassTable) {
        const std::string_view p = pass.pattern;
        if ((p[0] == ']' && p.size() != 1) || (p.size() > 1 && p[1] == ']' && p.size() != 2))
            return false;
    }
    return true;
}
static_assert(OnlyClosingPatternsAroundABracket());

// A pattern that ends in "]" has no candidate between its anchor and that
// "]": an occurrence pending at a "[" that ends after it was found from that
// "[", and its "]" is the next candidate.
constexpr bool OnlyTheEndsOfATagAreCandidates() {
    for (const Pass& pass : kPassTable) {
        const std::string_view p = pass.pattern;
        if (p.size() < 2 || p.back() != ']')
            continue;
        for (std::size_t k = AnchorOffset(p) + 1; k + 1 < p.size(); ++k)
            if (kCandidate[static_cast<unsigned char>(p[k])])
                return false;
    }
    return true;
}
static_assert(OnlyTheEndsOfATagAreCandidates());

// The candidate bytes, those of tags and their brackets first: they are most
// of a forum line's candidates.
constexpr std::array<unsigned char, kCandidateCount> CandidatesByFrequency() {
    std::array<unsigned char, kCandidateCount> order{};
    std::size_t n = 0;
    for (const bool brackets : {true, false})
        for (const unsigned char b : kCandidateBytes)
            if ((b == '[' || b == ']') == brackets)
                order[n++] = b;
    return order;
}
constexpr std::array<unsigned char, kCandidateCount> kByFrequency = CandidatesByFrequency();

constexpr std::uint16_t Child(std::uint16_t at, unsigned char b) {
    const TrieNode& node = kTrie.nodes[at];
    if (node.denseRow >= 0)
        return kTrie.dense[static_cast<std::size_t>(node.denseRow)][b];
    const std::uint16_t end = node.childBegin + node.childCount;
    for (std::uint16_t c = node.childBegin; c < end; ++c) {
        const unsigned char edge = kTrie.nodes[c].byte;
        if (edge == b)
            return c;
        if (edge > b)
            break;
    }
    return kNoNode;
}

struct Occurrence {
    std::size_t start;
    std::size_t end;
    std::int16_t pass;
    bool accepted;
    bool rejected;
};

constexpr std::size_t kSmallCluster = 8;

// The occurrences of one cluster. Nearly every cluster is small, so they live
// in the converter itself and the heap is touched only by long chains.
class OccurrenceList {
public:
    OccurrenceList() = default;
    OccurrenceList(const OccurrenceList&) = delete;
    OccurrenceList& operator=(const OccurrenceList&) = delete;

    void push_back(std::size_t start, std::size_t end, std::int16_t pass) {
        if (size_ == capacity_)
            Grow();
        Occurrence& occ = data_[size_++];
        occ.start = start;
        occ.end = end;
        occ.pass = pass;
        occ.accepted = false;
        occ.rejected = false;
    }
    void clear() { size_ = 0; }
    // Drops the first n occurrences.
    void erase_front(std::size_t n) {
        std::copy(data_ + n, data_ + size_, data_);
        size_ -= n;
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    Occurrence* begin() { return data_; }
    Occurrence* end() { return data_ + size_; }
    Occurrence* data() { return data_; }
    Occurrence& front() { return *data_; }
    Occurrence& operator[](std::size_t k) { return data_[k]; }

private:
    void Grow() {
        // The vector keeps its own contents when it grows; the inline ones
        // move over once.
        const bool wasInline = data_ == inline_.data();
        spill_.resize(capacity_ * 2);
        if (wasInline)
            std::copy(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(size_),
                      spill_.begin());
        data_ = spill_.data();
        capacity_ = spill_.size();
    }

    static constexpr std::size_t kInline = 16;
    std::array<Occurrence, kInline> inline_;
    std::vector<Occurrence> spill_;
    Occurrence* data_ = inline_.data();
    std::size_t capacity_ = kInline;
    std::size_t size_ = 0;
};

// Every replacement in one array, each followed by at least kCopyAhead bytes
// of the next or of the padding at the end, so that any of them can be copied
// in whole blocks.
constexpr std::size_t kCopyBlock = 16;
constexpr std::size_t kCopyAhead = 8 * kCopyBlock;

constexpr std::size_t CountReplacementBytes() {
    std::size_t total = 0;
    for (const Pass& pass : kPassTable)
        total += pass.replacement.size();
    return total;
}

struct Replacements {
    std::array<char, CountReplacementBytes() + kCopyAhead> bytes{};
    std::array<std::uint32_t, kPassTable.size()> offset{};
    std::array<std::uint32_t, kPassTable.size()> size{};
};

constexpr Replacements MakeReplacements() {
    Replacements r;
    std::size_t at = 0;
    for (std::size_t p = 0; p < kPassTable.size(); ++p) {
        const std::string_view text = kPassTable[p].replacement;
        r.offset[p] = static_cast<std::uint32_t>(at);
        r.size[p] = static_cast<std::uint32_t>(text.size());
        for (const char c : text)
            r.bytes[at++] = c;
    }
    return r;
}

constexpr Replacements kReplacements = MakeReplacements();

// Copies n bytes a block at a time, the first kCopyAhead whatever n is: most
// pieces are shorter, and their copy then takes no branch on their size.
// Reads and writes up to kCopyAhead - 1 bytes past the n: the caller
// guarantees both are there.
inline void CopyBlocks(char* to, const char* from, std::size_t n) {
    std::memcpy(to, from, kCopyAhead);
    for (std::size_t k = kCopyAhead; k < n; k += kCopyBlock) {
        std::memcpy(to + k, from + k, kCopyBlock);
#if defined(__GNUC__)
        // Keeps the compiler from making the loop a call to memcpy, the
        // very call this is to spare.
        __asm__("" : "+r"(k));
#endif
    }
}

// Where the converted line goes: the library's bytes in one malloc'ed buffer.
// It is written through a pointer into a buffer grown ahead of it, which
// spares the bookkeeping of append on every short piece. The buffer keeps a
// block's room past what is written, for CopyBlocks.
class MallocOutput {
public:
    explicit MallocOutput(std::size_t lineSize) : size_(lineSize) {
        // Most lines grow little; a chain of codes grows by doubling.
        Reserve(size_ + size_ / 2 + 64);
    }
    MallocOutput(const MallocOutput&) = delete;
    MallocOutput& operator=(const MallocOutput&) = delete;
    ~MallocOutput() { std::free(out_); }

    // `bytes` and the `readable` bytes from its start on are the line's.
    void Text(std::string_view bytes, std::size_t readable) {
        Room(bytes.size());
        WriteText(bytes, readable);
    }

    // The line's bytes before an occurrence, then its replacement.
    void TextAndReplacement(std::string_view bytes, std::size_t readable, std::size_t pass) {
        const std::size_t n = kReplacements.size[pass];
        Room(bytes.size() + n);
        if (!bytes.empty())
            WriteText(bytes, readable);
        CopyBlocks(out_ + written_, kReplacements.bytes.data() + kReplacements.offset[pass], n);
        written_ += n;
    }

    MallocText Take() {
        // Room for the NUL; give back what a generous guess left unused.
        if (capacity_ - written_ > std::max<std::size_t>(4096, capacity_ / 8))
            Reserve(written_ + 1, /*exact=*/true);
        out_[written_] = '\0';
        MallocText text{out_, written_};
        out_ = nullptr;
        return text;
    }

private:
    void WriteText(std::string_view bytes, std::size_t readable) {
        const std::size_t n = bytes.size();
        if (n + kCopyAhead <= readable && n <= 16 * kCopyBlock)
            CopyBlocks(out_ + written_, bytes.data(), n);
        else
            std::memcpy(out_ + written_, bytes.data(), n);
        written_ += n;
    }

    // Makes room for n more bytes and a block past them.
    void Room(std::size_t n) {
        if (written_ + n + kCopyAhead > capacity_)
            Reserve(std::max(capacity_ * 2, written_ + n + kCopyAhead + size_ / 2 + 64));
    }

    // realloc keeps what is written; a large block moves without a copy.
    void Reserve(std::size_t capacity, bool exact = false) {
        if (capacity <= capacity_ && !exact)
            return;
        void* grown = std::realloc(out_, capacity);
        if (grown == nullptr)
            throw std::bad_alloc();
        out_ = static_cast<char*>(grown);
        capacity_ = capacity;
    }

    std::size_t size_;
    char* out_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t written_ = 0;
};

// The converted line handed over piece by piece, for the safe page.
class PieceOutput {
public:
    explicit PieceOutput(PieceSink& sink) : sink_(sink) {}
    void Text(std::string_view bytes, std::size_t /*readable*/) {
        if (!bytes.empty())
            sink_.Text(bytes);
    }
    void TextAndReplacement(std::string_view bytes, std::size_t readable, std::size_t pass) {
        Text(bytes, readable);
        sink_.Replacement(pass);
    }

private:
    PieceSink& sink_;
};

// Output is MallocOutput or PieceOutput, built from `outputArgs`; it lives
// inside the converter, so writing to it costs no extra indirection.
template <class Output>
class LineConverter {
public:
    template <class... OutputArgs>
    explicit LineConverter(std::string_view line, OutputArgs&&... outputArgs)
        : in_(reinterpret_cast<const unsigned char*>(line.data())),
          size_(line.size()),
          out_(std::forward<OutputArgs>(outputArgs)...) {}
    LineConverter(const LineConverter&) = delete;
    LineConverter& operator=(const LineConverter&) = delete;

    Output& output() { return out_; }

    void Run() {
        const CandidateMarker mark = CurrentCandidateMarker();
        std::uint64_t masks[kScanChunk / 64];
        for (std::size_t base = 0; base < size_; base += kScanChunk) {
            const std::size_t n = std::min(kScanChunk, size_ - base);
            mark(in_ + base, n, masks);
            for (std::size_t w = 0; w * 64 < n; ++w) {
                const std::size_t wordBase = base + w * 64;
                for (std::uint64_t m = masks[w]; m != 0;) {
                    const auto bit = static_cast<std::size_t>(__builtin_ctzll(m));
                    m &= m - 1;
                    AtCandidate(wordBase + bit, wordBase, m);
                }
            }
        }
        Finish();
        Copy(size_);
    }

private:
    // Records the occurrences anchored at i, in the order of their starts.
    // Each candidate byte gets its own code, with its first trie step and
    // whether anything can start before it known at compile time. `later`
    // holds the candidates after i among the 64 bytes from `wordBase`; one
    // whose work is already done may be cleared from it.
    void AtCandidate(std::size_t i, std::size_t wordBase, std::uint64_t& later) {
        AtAnchorOf(i, in_[i], wordBase, later, std::make_index_sequence<kCandidateCount>{});
    }

    template <std::size_t... K>
    void AtAnchorOf(std::size_t i, unsigned char anchor, std::size_t wordBase, std::uint64_t& later,
                    std::index_sequence<K...>) {
        (void)((anchor == kByFrequency[K] &&
                (AtAnchor<kByFrequency[K]>(i, wordBase, later), true)) ||
               ...);
    }

    // Whether the pending occurrence, a tag ending with the "]" at `bracket`,
    // takes that "]": when its pass comes before those of the "C]" and "]"
    // there, which are all that overlap it (every later occurrence starts
    // after it). Such a tag is longer than two bytes: no other pattern has
    // "]" second.
    bool PendingTagTakesBracket(std::size_t bracket) const {
        return hasPending_ && pending_.end == bracket + 1 &&
               pending_.pass < kFirstClosingAfter[in_[bracket - 1]];
    }

    template <unsigned char kAnchor>
    void AtAnchor(std::size_t i, std::size_t wordBase, std::uint64_t& later) {
        if constexpr (kAnchor == ']') {
            // The usual case, settled without the bracket passes.
            if (PendingTagTakesBracket(i))
                return;
            // A "C]" the walk from its first byte found already ("[]"):
            // overlapping nothing before it, it wins over "]", the very last
            // pass, and nothing later can reach it.
            if (hasPending_ && pending_.start + 1 == i && pending_.end == i + 1)
                return;
            // Only "C]" and "]" itself can start here or just before.
            if (i > 0 && kClosePass[in_[i - 1]] >= 0) {
                Add(i - 1, i + 1, kClosePass[in_[i - 1]]);
                // "C]" overlapping nothing before it wins over "]", the
                // very last pass, and nothing later can reach it.
                if (cluster_.empty() && hasPending_ && pending_.start == i - 1)
                    return;
            }
            Add(i, i + 1, kBracketPass);
        } else {
            bool covered = false;
            if constexpr (kHasLeads[kAnchor]) {
                if (i > 0 && LeadsTo(in_[i - 1], kAnchor)) {
                    Walk(i - 1, Child(0, in_[i - 1]));
                    // What starts here lies inside an occurrence found from
                    // the byte before that is taken whatever else is there:
                    // all of it would lose to that one ("[/list]" inside
                    // "\xA0[/list]"), so none of it is recorded.
                    covered = cluster_.empty() && hasPending_ && pending_.start + 1 == i &&
                              pending_.end > i + 1 &&
                              kAlwaysTaken[static_cast<std::size_t>(pending_.pass)];
                }
            }
            if constexpr (constexpr std::uint16_t first = Child(0, kAnchor); first != kNoNode)
                if (!covered)
                    Walk(i, first);
            if constexpr (kAnchor == '[') {
                // A tag found here that takes its "]" spares the visit to
                // that "]": the tag holds no candidate before it, so
                // nothing can change the pending tag in between.
                if (hasPending_ && pending_.end > i + 1) {
                    const std::size_t bracket = pending_.end - 1;
                    const std::size_t bit = bracket - wordBase;
                    if (bit < 64 && in_[bracket] == ']' && PendingTagTakesBracket(bracket))
                        later &= ~(std::uint64_t{1} << bit);
                }
            }
        }
    }

    // Records every pattern that occurs at `start`, whose first byte leads
    // from the root to `node`. Starts arrive in ascending order, which keeps
    // clusters in order too.
    __attribute__((always_inline)) void Walk(std::size_t start, std::uint16_t node) {
        if (node == kNoNode)
            return;
        std::size_t i = start + 1;
        if (const std::int16_t pass = kTrie.nodes[node].pass; pass >= 0)
            Add(start, i, pass);
        // The second step apart: from a candidate its node is known at
        // compile time, and most walks end there.
        if (i >= size_ || !Step(start, node, i))
            return;
        while (i < size_ && Step(start, node, i)) {
        }
    }

    // One step down the trie from `node` at in_[i], recording a pattern
    // that ends there; false where the trie has no way on.
    __attribute__((always_inline)) bool Step(std::size_t start, std::uint16_t& node,
                                             std::size_t& i) {
        const std::size_t chain = kTrie.nodes[node].chainLength;
        if (std::endian::native == std::endian::little && chain >= 1 &&
            i + sizeof(std::uint64_t) <= size_) {
            std::uint64_t word;
            std::memcpy(&word, in_ + i, sizeof word);
            const std::uint64_t used = ~std::uint64_t{0} >> (64 - 8 * chain);
            if (((word ^ kTrie.chainBytes[node]) & used) != 0)
                return false;
            node = kTrie.chainEnd[node];
            i += chain;
        } else {
            node = Child(node, in_[i]);
            if (node == kNoNode)
                return false;
            ++i;
        }
        if (const std::int16_t pass = kTrie.nodes[node].pass; pass >= 0)
            Add(start, i, pass);
        return true;
    }

    // Most occurrences overlap nothing: one waits as pending_ until the next
    // shows it alone, then goes straight out. Overlapping ones are gathered
    // into cluster_ and settled together.
    //
    // The fields come in one by one: an occurrence built on the caller's
    // stack and copied whole stalls on every chained code.
    void Add(std::size_t start, std::size_t end, std::int16_t pass) {
        if (cluster_.empty()) [[likely]] {
            if (!hasPending_) {
                pending_ = {start, end, pass, false, false};
                hasPending_ = true;
            } else if (start >= pending_.end) {
                Emit(pending_);
                pending_ = {start, end, pass, false, false};
            } else {
                StartCluster(start, end, pass);
            }
            return;
        }
        if (start >= clusterEnd_) {
            Settle();
            pending_ = {start, end, pass, false, false};
            hasPending_ = true;
            return;
        }
        cluster_.push_back(start, end, pass);
        if (end > clusterEnd_)
            clusterEnd_ = end;
        clusterLongest_ = std::max(clusterLongest_, end - start);
        if (cluster_.size() >= nextResolve_)
            ResolveReady(start);
    }

    // Out of line, so that the usual case above keeps few registers.
    __attribute__((noinline)) void StartCluster(std::size_t start, std::size_t end,
                                                std::int16_t pass) {
        cluster_.push_back(pending_.start, pending_.end, pending_.pass);
        cluster_.push_back(start, end, pass);
        clusterEnd_ = std::max(pending_.end, end);
        clusterLongest_ = std::max(pending_.end - pending_.start, end - start);
        hasPending_ = false;
    }

    void Finish() {
        if (!cluster_.empty())
            Settle();
        else if (hasPending_)
            Emit(pending_);
        hasPending_ = false;
    }

    // Decides a cluster of mutually overlapping occurrences and writes it out.
    __attribute__((noinline)) void Settle() {
        if (cluster_.size() <= kSmallCluster && resolved_ == 0)
            SettleSmall();
        else
            ResolveReady(SIZE_MAX);  // everything is known
        cluster_.clear();
        clusterEnd_ = 0;
        clusterLongest_ = 0;
        resolved_ = 0;
        nextResolve_ = kResolveEvery;
    }

    // Whether a comes before b in the order the passes take occurrences: by
    // pass, and left to right within one.
    static bool ComesFirst(const Occurrence& a, const Occurrence& b) {
        return a.pass < b.pass || (a.pass == b.pass && a.start < b.start);
    }

    // An occurrence is taken unless an overlapping one that comes first is
    // taken, which is what the passes do one after the other. Decides
    // cluster_[k], and first whatever it depends on.
    bool Resolve(std::size_t k) {
        Occurrence& x = cluster_[k];
        if (x.accepted || x.rejected)
            return x.accepted;
        for (std::size_t j = k; j-- > 0;) {
            const Occurrence& y = cluster_[j];
            if (y.start + clusterLongest_ <= x.start)
                break;
            if (y.end > x.start && ComesFirst(y, x) && Resolve(j)) {
                cluster_[k].rejected = true;
                return false;
            }
        }
        for (std::size_t j = k + 1; j < cluster_.size() && cluster_[j].start < x.end; ++j) {
            if (ComesFirst(cluster_[j], x) && Resolve(j)) {
                cluster_[k].rejected = true;
                return false;
            }
        }
        cluster_[k].accepted = true;
        return true;
    }

    // Decides and writes out, left to right, every occurrence whose fate is
    // final: every later occurrence starts at `known` or after, and nothing
    // that decides an occurrence lies further than its pass's reach beyond
    // its end. So a cluster that chains along a whole line goes out as it
    // grows and keeps only a short stretch: the undecided occurrences and the
    // decided ones that may still overlap them.
    void ResolveReady(std::size_t known) {
        // Locals: the output is written through a char pointer, which the
        // compiler must assume may change any member.
        const Occurrence* const all = cluster_.data();
        const std::size_t count = cluster_.size();
        std::size_t k = resolved_;
        for (; k < count; ++k) {
            const Occurrence& x = all[k];
            if (x.end + kReach[static_cast<std::size_t>(x.pass)] > known)
                break;
            if (Resolve(k))
                Emit(x);
        }
        resolved_ = k;
        if (resolved_ < cluster_.size()) {
            const std::size_t open = cluster_[resolved_].start;
            std::size_t keep = resolved_;
            while (keep > 0 && cluster_[keep - 1].start + clusterLongest_ > open)
                --keep;
            cluster_.erase_front(keep);
            resolved_ -= keep;
        }
        nextResolve_ = cluster_.size() + kResolveEvery;
    }

    // The usual cluster: a tag's own occurrence and the "]" and "C]" ones
    // inside it. Pick the earliest pass (leftmost among equals) that overlaps
    // nothing picked so far, until none is left.
    void SettleSmall() {
        std::array<std::size_t, kSmallCluster> picked{};
        std::size_t pickedCount = 0;
        for (;;) {
            Occurrence* best = nullptr;
            for (Occurrence& occ : cluster_) {
                if (occ.accepted || occ.rejected)
                    continue;
                if (best == nullptr || occ.pass < best->pass)
                    best = &occ;
            }
            if (best == nullptr)
                break;
            bool free = true;
            for (std::size_t k = 0; k < pickedCount && free; ++k) {
                const Occurrence& other = cluster_[picked[k]];
                free = best->end <= other.start || other.end <= best->start;
            }
            if (free) {
                best->accepted = true;
                picked[pickedCount++] = static_cast<std::size_t>(best - cluster_.data());
            } else {
                best->rejected = true;
            }
        }
        for (const Occurrence& occ : cluster_)
            if (occ.accepted)
                Emit(occ);
    }

    void Emit(const Occurrence& occ) {
        out_.TextAndReplacement({reinterpret_cast<const char*>(in_) + copied_, occ.start - copied_},
                                size_ - copied_, static_cast<std::size_t>(occ.pass));
        copied_ = occ.end;
    }

    // Copies the input bytes not yet written, up to `upTo`.
    void Copy(std::size_t upTo) {
        out_.Text({reinterpret_cast<const char*>(in_) + copied_, upTo - copied_}, size_ - copied_);
        copied_ = upTo;
    }

    // After this many new occurrences a growing cluster is settled in part.
    static constexpr std::size_t kResolveEvery = 1024;

    const unsigned char* in_;
    std::size_t size_;
    std::size_t copied_ = 0;
    Output out_;
    std::size_t clusterLongest_ = 0;  // no occurrence in cluster_ is longer
    std::size_t resolved_ = 0;        // cluster_[0, resolved_) is decided and written out
    std::size_t nextResolve_ = kResolveEvery;
    Occurrence pending_{};
    bool hasPending_ = false;
    OccurrenceList cluster_;
    std::size_t clusterEnd_ = 0;
};

}  // namespace

MallocText ConvertLineToMalloc(std::string_view line) {
    if (line.empty())
        return {};
    LineConverter<MallocOutput> converter(line, line.size());
    converter.Run();
    return converter.output().Take();
}

void ConvertLinePieces(std::string_view line, PieceSink& sink) {
    LineConverter<PieceOutput>(line, sink).Run();
}

std::string ConvertLine(std::string_view line) {
    const MallocText text = ConvertLineToMalloc(line);
    std::string copy(text.data == nullptr ? std::string_view{}
                                          : std::string_view{text.data, text.size});
    std::free(text.data);
    return copy;
}

}  // namespace tagforge
