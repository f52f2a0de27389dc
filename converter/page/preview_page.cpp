/*
 * Turns a message into a preview page line by line: chunks are cut at hard breaks, the unfinished
 * line gathers in line_, and a complete one is converted and handed to the sink with CR LF after
 * it. PageWriter gets its pieces from a PageMaker, by default the library-backed one it holds
 * itself. Write and Finish both go through Start, so a whole page gets its head even for an empty
 * message. Once the sink refuses a piece, failed_ keeps Emit from passing on more.
 */
#include "preview_page.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tagforge {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBreak = "<br>";

std::string_view View(const TfString& s) {
    return s.data == nullptr ? std::string_view{} : std::string_view{s.data, s.length};
}

// The library leaves the result alone and sets ENOMEM when memory runs out.
void Call(void (*exported)(const TfString*, TfString*), std::string_view arg, TfString& result) {
    // The export wants a plain char pointer inside the struct, hence the cast; the argument is
    // lent, not copied. errno is cleared first because an ENOMEM left by an earlier call would
    // pass for a failure of this one.
    const TfString borrowed{const_cast<char*>(arg.data()), arg.size()};
    errno = 0;
    exported(&borrowed, &result);
    if (errno == ENOMEM)
        throw std::bad_alloc();
}

// The first CR or LF in [p, end), or end. Lines run to a thousand bytes and
// more, so they are searched sixteen bytes at a time.
const char* FindBreak(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bit n of the mask stands for byte n, so the lowest set bit is the earliest break: a
        // block that starts "ab\r\n" sets bits 2 and 3, and p + 2 is returned.
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p != end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

}  // namespace

std::vector<std::string_view> SplitHardLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

PageWriter::LibraryMaker::~LibraryMaker() {
    std::free(converted_.data);
}

std::string_view PageWriter::LibraryMaker::Head() {
    Call(Shapka, {}, converted_);
    const std::string_view head = View(converted_);
    // Copied out because the call in Tail writes into converted_ again. A head without a CR is
    // kept whole.
    headFirstLine_ = std::string(head.substr(0, head.find('\r')));
    return head;
}

std::string_view PageWriter::LibraryMaker::Line(std::string& line) {
    line.append(kBreak);
    Call(bbcode2html, line, converted_);
    return View(converted_);
}

std::string_view PageWriter::LibraryMaker::Tail() {
    // The tail does not depend on its argument; the first line of the head
    // is what the page holds at that moment.
    Call(Hvost, headFirstLine_, converted_);
    return View(converted_);
}

// maker_ refers to this object's own library_, so a memberwise copy would still point at the first
// writer.
PageWriter::PageWriter(PageSink sink, PageParts parts)
    : sink_(std::move(sink)), parts_(parts), maker_(library_) {}

PageWriter::PageWriter(PageSink sink, PageParts parts, PageMaker& maker)
    : sink_(std::move(sink)), parts_(parts), maker_(maker) {}

PageWriter::~PageWriter() = default;

bool PageWriter::Emit(std::string_view piece) {
    if (!failed_ && !sink_(piece))
        failed_ = true;
    return !failed_;
}

bool PageWriter::Start() {
    if (started_)
        return !failed_;
    started_ = true;
    if (parts_ == PageParts::Whole)
        return Emit(maker_.Head()) && Emit(kLineEnd);
    return true;
}

bool PageWriter::EmitLine() {
    const std::string_view converted = maker_.Line(line_);
    // The converted view lies in the maker's storage, so clearing line_ before the view is emitted
    // leaves it intact.
    line_.clear();
    return Emit(converted) && Emit(kLineEnd);
}

bool PageWriter::Write(std::string_view chunk) {
    if (!Start())
        return false;
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    // The CR that ended the last chunk has already ended its line, so an LF opening this one is
    // the rest of that break. An empty chunk leaves the flag standing.
    if (afterCr_ && p != end) {
        afterCr_ = false;
        if (*p == '\n')
            ++p;
    }
    while (p != end) {
        const char* const brk = FindBreak(p, end);
        line_.append(p, static_cast<std::size_t>(brk - p));
        // No break is left: the rest stays in line_ for the next chunk or for Finish.
        if (brk == end)
            break;
        if (!EmitLine())
            return false;
        p = brk + 1;
        if (*brk == '\r') {
            if (p == end)
                afterCr_ = true;
            else if (*p == '\n')
                ++p;
        }
    }
    return !failed_;
}

bool PageWriter::Finish() {
    if (!Start())
        return false;
    // A break at the very end opens no further line.
    if (!line_.empty() && !EmitLine())
        return false;
    afterCr_ = false;
    if (parts_ == PageParts::Whole)
        return Emit(maker_.Tail()) && Emit(kLineEnd);
    return true;
}

bool WritePreviewPage(std::string_view text, const PageSink& sink, PageParts parts) {
    PageWriter writer(sink, parts);
    return writer.Write(text) && writer.Finish();
}

std::string BuildPreviewPage(std::string_view text, PageParts parts) {
    std::string page;
    page.reserve(text.size() * 2 + 1024);
    WritePreviewPage(
        text,
        [&page](std::string_view piece) {
            page.append(piece);
            return true;
        },
        parts);
    return page;
}

}  // namespace tagforge
