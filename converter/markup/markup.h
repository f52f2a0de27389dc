// What the converter will turn into markup in one line of text, told from the
// converter's own pass table, so that an editor can colour it. Nothing here is
// a second list of tags or codes: every rule is read off kPassTable.
//  - smiley codes: the patterns of the first stage, taken in pass order where
//    two of them share characters, as the converter takes them;
//  - whole tags: every pattern of the tag stages that is a bracketed name
//    ("[b]", "[/quote]", "[font=Arial]", the no-break space before "[/list]");
//    a pattern with "=" inside has its value told apart as a parameter, and
//    the one that becomes a list item ("<li") is a list item;
//  - open tags: patterns that start a bracket and leave its end to the last
//    stage ("[color=", "[url=http://"): the value runs to the next "]" on the
//    line. Where the tag's HTML opens a quote that only the closing sequence
//    of the last stage ends, the value must end in one of the characters that
//    sequence follows, or the converter leaves a broken tag.
// Text the converter only passes through (an unknown "[tag]", a stray
// bracket, "[]") yields nothing.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tagforge::markup {

enum class Kind : unsigned char { OpeningTag, ClosingTag, Parameter, Smiley, ListItem };

struct Span {
    std::size_t start;
    std::size_t length;
    Kind kind;
};

// The spans of one line, in the order they stand, never overlapping. The line
// is Windows-1251 bytes; since every pattern is ASCII or the no-break space
// 0xA0, a caller may pass any other character as any byte above 0xA0.
std::vector<Span> FindMarkup(std::string_view line);

// A tag the converter knows, as a writer types it: its opening pattern
// ("[b]", "[font=Arial]", or "[color=" for one whose value the writer
// gives), the closing tag that ends it (the no-break space one for the
// bulleted list; empty for the list item, which stands alone), and the HTML
// element the opening becomes.
struct TagForm {
    std::string_view opening;
    std::string_view closing;
    bool takesValue = false;
};

// Every opening tag of the table, in table order.
const std::vector<TagForm>& KnownTags();

}  // namespace tagforge::markup
