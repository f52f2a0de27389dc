// The safe page's lines and head: the preview page made fit to open in any
// browser whatever the message holds, for `tagforge --safe` and the
// library's safe exports.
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
//     exactly the forms the tags write, a colour being one of the palette's
//     names or #rrggbb) and always quoted.
// Nothing else reaches the page: no script element, no event handler, no
// javascript: or data: address, no C0 control byte but the tab, no attribute
// left open and no element left open at a line's end (each line closes what
// it opened, so nothing spills into the next line or the next post). A bad
// attribute costs only itself: the text after it stays. The head declares,
// before anything else, a Content-Security-Policy that allows no script at
// all and nothing from elsewhere but pictures.
#pragma once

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
// made safe; every element it opens closed, then "<br>"; appended to `out`.
// Throws std::bad_alloc when memory runs out.
void AppendSafeLine(std::string_view line, std::string& out);

// With false, every safe line in the process is read byte by byte, every
// pass's replacement fed through the tag reader, with none of the shortcuts
// that give the same bytes faster; true brings them back. For tests.
void UseSafeLineShortcutsForTesting(bool use);

}  // namespace tagforge
