// HTML (as a browser or a word processor puts it on the clipboard) to this
// converter's BBCode: the pass table read backwards. Every tag of the table
// is turned into sample BBCode, run through the converter, and the element
// it becomes is remembered with the BBCode it stands for, so that
// BBCode -> page HTML -> BBCode gives back the same text. A short list of
// equivalents covers what other pages write for the same look (<strong>,
// <em>, style="font-weight: bold", colours in rgb()).
//
// What the table cannot say becomes its plain text: paragraphs and line
// breaks become line breaks, other elements their text. Hostile markup is
// never followed: the content of <script>, <style> and their kind is
// dropped, and an element with an event attribute (onclick ...) or a link
// or picture to a javascript:, vbscript: or data: address gives its plain
// text only, without any BBCode inside.
#pragma once

#include <string>
#include <string_view>

namespace tagforge::reverse {

// UTF-8 in, UTF-8 out; lines end in '\n'; no line break at the end.
std::string html_to_bbcode(std::string_view html);

}  // namespace tagforge::reverse
