#include "preview_page.h"

#include "tagforge.h"

#include <cerrno>
#include <cstdlib>
#include <new>

namespace tagforge {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBreak = "<br>";

// One result variable reused for every call, as the ownership rules allow;
// released when the page is done.
class LibraryString {
public:
    LibraryString() = default;
    LibraryString(const LibraryString&) = delete;
    LibraryString& operator=(const LibraryString&) = delete;
    ~LibraryString() { std::free(value_.data); }

    TfString* get() { return &value_; }
    std::string_view view() const {
        return value_.data == nullptr ? std::string_view{}
                                      : std::string_view{value_.data, value_.length};
    }

private:
    TfString value_{nullptr, 0};
};

TfString Borrow(std::string_view s) {
    return TfString{const_cast<char*>(s.data()), s.size()};
}

// The library leaves the result alone and sets ENOMEM when memory runs out.
void Call(void (*exported)(const TfString*, TfString*), std::string_view arg,
          LibraryString& result) {
    const TfString borrowed = Borrow(arg);
    errno = 0;
    exported(&borrowed, result.get());
    if (errno == ENOMEM)
        throw std::bad_alloc();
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

std::string BuildPreviewPage(std::string_view text, PageParts parts) {
    const bool whole = parts == PageParts::Whole;
    std::string page;
    page.reserve(text.size() * 2 + 1024);
    LibraryString piece;
    std::string headFirstLine;

    if (whole) {
        Call(Shapka, {}, piece);
        page.append(piece.view()).append(kLineEnd);
        headFirstLine = std::string(piece.view().substr(0, piece.view().find('\r')));
    }

    std::string line;
    for (const std::string_view source : SplitHardLines(text)) {
        line.assign(source).append(kBreak);
        Call(bbcode2html, line, piece);
        page.append(piece.view()).append(kLineEnd);
    }

    if (whole) {
        // The tail does not depend on its argument; the first line of the
        // head is what the page holds at that moment.
        Call(Hvost, headFirstLine, piece);
        page.append(piece.view()).append(kLineEnd);
    }
    return page;
}

}  // namespace tagforge
