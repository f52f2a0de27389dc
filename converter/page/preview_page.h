// Building the preview page from a message: the line splitting and page
// assembly that the editor's preview command and the command-line tool share.
// Works on Windows-1251 bytes and calls the converter only through the
// library's exports, the way the program does.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tagforge.h"

namespace tagforge {

// Splits a message into hard lines. CR LF, a lone CR and a lone LF each end a
// line (LF then CR is two breaks); a break at the very end opens no further
// line, and an empty text has no line at all.
std::vector<std::string_view> SplitHardLines(std::string_view text);

enum class PageParts {
    Whole,          // head, converted lines, tail
    ConvertedLines  // the converted lines only
};

// Makes the three kinds of piece a page is built from. The page the editor
// shows asks the library's exports; the tool's safe page brings its own.
class PageMaker {
public:
    virtual ~PageMaker() = default;
    // The page's head, without its line end.
    virtual std::string_view Head() = 0;
    // One hard line, without its break, converted with its "<br>". The maker
    // may change `line`; the result, in storage of its own, stays valid
    // until the next call.
    virtual std::string_view Line(std::string& line) = 0;
    // The page's tail, without its line end.
    virtual std::string_view Tail() = 0;
};

// Takes the page piece by piece, in order. Returns false when it could not
// take a piece (a failed write); the page then stops there.
using PageSink = std::function<bool(std::string_view piece)>;

// Writes the preview page while the message arrives in chunks of any size,
// split anywhere (a CR LF may be cut in two): the head, then every hard line
// with "<br>" appended and converted, then the tail, each piece followed by
// CR LF. The bytes are those of BuildPreviewPage for the chunks joined. It
// holds one line and its conversion at a time, so memory is bounded by the
// longest line, not by the message. Throws std::bad_alloc when memory runs
// out.
class PageWriter {
public:
    explicit PageWriter(PageSink sink, PageParts parts = PageParts::Whole);
    // The page made by `maker` instead of the library, which must outlive
    // the writer.
    PageWriter(PageSink sink, PageParts parts, PageMaker& maker);
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;
    ~PageWriter();

    // The next piece of the message; the head goes out before the first line.
    // False once the sink has refused a piece: nothing more is written then.
    bool Write(std::string_view chunk);
    // The message is complete: its last line, if no break ends it, then the
    // tail. Call once; the writer takes no more chunks after it.
    bool Finish();
    // The bytes of the line being gathered, which has not ended yet.
    std::size_t PendingLineLength() const { return line_.size(); }

private:
    bool Start();
    bool EmitLine();
    bool Emit(std::string_view piece);

    class LibraryMaker : public PageMaker {
    public:
        ~LibraryMaker() override;
        std::string_view Head() override;
        std::string_view Line(std::string& line) override;
        std::string_view Tail() override;

    private:
        TfString converted_{nullptr, 0};  // the library's result, reused call after call
        std::string headFirstLine_;
    };

    PageSink sink_;
    PageParts parts_;
    LibraryMaker library_;
    PageMaker& maker_;
    std::string line_;  // the line being gathered
    bool started_ = false;
    bool afterCr_ = false;  // the last chunk ended in CR: an LF next belongs to it
    bool failed_ = false;
};

// The whole page of `text` through `sink`, piece by piece; false when the
// sink refused a piece. The preview command writes its page file this way.
bool WritePreviewPage(std::string_view text, const PageSink& sink,
                      PageParts parts = PageParts::Whole);

// The page the preview shows, as one string (the pieces above joined).
std::string BuildPreviewPage(std::string_view text, PageParts parts = PageParts::Whole);

}  // namespace tagforge
