// The safe page: the preview page made fit to open in any browser whatever
// the message holds, for `tagforge --safe`.
//
// The library's own output is HTML for trusted input: markup typed into a
// message reaches the page as markup, and some tag forms give attributes
// that run script. The safe page is built from the same conversion, taken in
// pieces (the message's own bytes apart from the passes' replacements), and
// written anew from two things only:
//   - the message's bytes outside the passes' markup, as text: "<" is "&lt;",
//     so raw HTML shows as what was typed;
//   - the elements the passes make, read the way a browser reads the normal
//     page and written again through a strict allow-list of exactly the
//     elements and attributes the pass table writes, every value checked
//     (addresses: http, https, mailto for links and relative ones; styles:
//     the properties the table writes with plain values) and always quoted.
// Nothing else reaches the page: no script element, no event handler, no
// javascript: or data: address, no attribute left open at a line's end. The
// head declares, before anything else, a Content-Security-Policy that allows
// no script at all and nothing from elsewhere but pictures.
#pragma once

#include "preview_page.h"

#include <string>
#include <string_view>

namespace tagforge {

// The policy the safe page declares first in its head.
inline constexpr std::string_view kSafePagePolicy =
    "default-src 'none'; img-src * 'self'; style-src 'self' 'unsafe-inline'; "
    "base-uri 'none'; form-action 'none'";

// The head of the page with the policy declared right after "<head>".
std::string SafePageHead();

// One hard line, without its break, converted as bbcode2html converts it and
// made safe; appended to `out` with "<br>". Throws std::bad_alloc when
// memory runs out.
void AppendSafeLine(std::string_view line, std::string& out);

// The safe page's pieces, for a PageWriter.
class SafePageMaker : public PageMaker {
public:
    std::string_view Head() override;
    std::string_view Line(std::string& line) override;
    std::string_view Tail() override;

private:
    std::string made_;
};

}  // namespace tagforge
