// What one line turns into: the forum's tags, the smileys and the way stray
// brackets are closed.
#include "reference.h"
#include "tagforge_core.h"

#include <gtest/gtest.h>

#include <string>

namespace tagforge {
namespace {

// Builds the whole element expected for a smiley, so that a case names just its folder and file.
std::string Img(const std::string& folder, const std::string& file) {
    return "<img src=\"../" + folder + "/" + file + "\" border=\"0\">";
}

// What a "]" becomes depends on the character before it, whether or not a tag was opened: "a]"
// gives "a;">", while after "?", "/", a blank or a Cyrillic letter it gives a bare ">". This one
// rule both ends the style of "[color=red]" and marks unknown tags: "[B]" turns into "[B;">", its
// "[" left as it was.
const std::string kClose = ";\">";  // closes a "]" after an ASCII letter or digit

struct Case {
    // Identifies the case in a failure message and takes no part in the conversion.
    std::string name;
    // Raw bytes, not UTF-8: letters outside ASCII are written as single-byte escapes. A
    // std::string can also carry nul bytes.
    std::string line;
    std::string html;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failure would print the parameter as a dump of bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ConvertLineTest : public ::testing::TestWithParam<Case> {};

// Checks each line against both converters. The expectations are not fatal, so when the first
// fails the second still runs and shows whether the fast converter alone is off or the expected
// HTML disagrees with both.
TEST_P(ConvertLineTest, GivesTheForumsHtml) {
    const Case& c = GetParam();
    EXPECT_EQ(ConvertLine(c.line), c.html);
    // The plain pass-by-pass form agrees, so the expectations match the table.
    EXPECT_EQ(reference::PassByPassRescanning(c.line), c.html);
}

// Where codes overlap, the order of the passes decides, not the place in the line: the pass for
// ":1:" comes before that for ":2:", so ":2:1:" loses ":1:" first and the ":2" left over is no
// code. Replacement knows no context either, so a smiley inside an image target or a time is
// replaced too. The byte \xA0 before "[/list]" is taken together with the tag and selects "</ul>";
// without it the list closes with "</ol>". The nul case passes its length, 6, because a plain
// literal would end at the first nul.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConvertLineTest,
    ::testing::Values(
        Case{"empty", "", ""}, Case{"break only", "<br>", "<br>"},
        Case{"plain text", "Hello, world!<br>", "Hello, world!<br>"},
        Case{"html passes through", "<b>&amp;\"x\"</b>", "<b>&amp;\"x\"</b>"},
        Case{"lone closing tag", "[/quote]", "</div>"},
        Case{"tags are not paired", "[b][b]x[/i]", "<b><b>x</i>"},
        Case{"capitals are not tags", "[B]x[/B]", "[B" + kClose + "x[/B" + kClose},
        Case{"size outside 1 to 7", "[size=8]x", "[size=8" + kClose + "x"},
        Case{"size 7", "[size=7]x[/size]",
             "<span style=\"font-size: 36pt; line-height: 100%;\">x</span>"},
        Case{"font spelt exactly", "[font=Comic Sans Ms]x[/font]",
             "<span style=\"font-family: Comic Sans Ms;\">x</span>"},
        Case{"font spelt otherwise", "[font=Comic Sans MS]", "[font=Comic Sans MS" + kClose},
        Case{"text styles", "[b]b[/b][i]i[/i][u]u[/u][s]s[/s]",
             "<b>b</b><i>i</i><u>u</u><strike>s</strike>"},
        Case{"colour name", "[color=red]x[/color]",
             "<span style=\"color: red" + kClose + "x</span>"},
        Case{"colour hex", "[color=#00FF7F]", "<span style=\"color: #00FF7F" + kClose},
        Case{"colour with trailing blank keeps the quote open", "[color=red ]x",
             "<span style=\"color: red >x"},
        Case{"colour ending in cyrillic", "[color=\xEA\xF0\xE0\xF1\xED\xFB\xE9]",
             "<span style=\"color: \xEA\xF0\xE0\xF1\xED\xFB\xE9>"},
        Case{
            "quote and code captions", "[quote]q[/quote][code]c[/code]",
            "<div class=\"quotetop\">\xD6\xE8\xF2\xE0\xF2\xE0</div><div class=\"quotemain\">q</div>"
            "<div class=\"codetop\">\xCA\xEE\xE4</div><div class=\"codemain\">c</div>"},
        Case{"codebox", "[codebox]x[/codebox]",
             "<div class=\"codetop\">CODE</div><div class=\"codemain\" style=\"overflow: auto; "
             "height: 200px; white-space: pre;\">x</div>"},
        Case{"offtopic", "[offtopic]x[/offtopic]",
             "<div><span style=\"display: none;\">x</span><input onclick=\"edit\" "
             "value=\"\xCE\xF4\xF4\xF2\xEE\xEF\" class=\"bginput\" type=\"submit\"></div>"},
        Case{"hidden text", "[hide]x[/hide]",
             "<div class=\"hidetop\">\xD1\xEA\xF0\xFB\xF2\xFB\xE9 \xF2\xE5\xEA\xF1\xF2</div>"
             "<div class=\"hidemain\">x</div>"},
        Case{"alignment and indent",
             "[left]l[/left][center]c[/center][right]r[/right][indent]i[/indent]",
             "<div align=\"left\">l</div><div align=\"center\">c</div><div align=\"right\">r</div>"
             "<blockquote>i</blockquote>"},
        Case{"numbered list", "[list=1][*]a[/list]", "<ol type=\"1\"><li>a</ol>"},
        Case{"roman list", "[list=i][*]a[/list]", "<ol type=\"i\"><li>a</ol>"},
        Case{"bulleted list closes after a no-break space", "[list][*]a\xA0[/list]",
             "<ul><li>a</ul>"},
        Case{"list without the no-break space closes as ordered", "[list][*]a[/list]",
             "<ul><li>a</ol>"},
        Case{"other list kinds are not tags", "[list=a]", "[list=a" + kClose},
        Case{"empty brackets", "a[]b", "a<>b"},
        Case{"image", "[img]http://example.org/a.png[/img]",
             "<img src=\"http://example.org/a.png\">"},
        Case{"link with target ending in a letter", "[url=http://example.org]site[/url]",
             "<a href=http://example.org" + kClose + "site</a>"},
        Case{"link with target ending in a slash", "[url=http://example.org/]site[/url]",
             "<a href=http://example.org/>site</a>"},
        Case{"link without a target", "[url]site[/url]", "<a href=?>site</a>"},
        Case{"link to something else than http", "[url=ftp://x]y[/url]",
             "[url=ftp://x" + kClose + "y</a>"},
        Case{"e-mail", "[email]a@b.c[/email]", "<a href=mailto:?>a@b.c</a>"},
        Case{"stray brackets", "a] ?] [ x[y", "a" + kClose + " ?> [ x[y"},
        Case{"smiley then tag", "[b]:)[/b]", "<b>" + Img("smilies", "smile.gif") + "</b>"},
        Case{"longer code wins over the code it contains", ":?::?",
             Img("smilies", "helpsmilie.gif") + Img("smilies", "dodge.png")},
        Case{"offtopic smiley next to surprise", ":offt::o",
             Img("allsmilies", "1offtopic.gif") + Img("smilies", "suprised.png")},
        Case{"codes are case-sensitive", ":d :p :D :P",
             ":d :p " + Img("smilies", "laugh.png") + " " + Img("smilies", "tongue.png")},
        Case{"number between colons inside a time", "at 12:30: sharp",
             "at 12" + Img("allsmilies", "030.gif") + " sharp"},
        Case{"8) after a digit", "18)", "1" + Img("smilies", "shades.png")},
        Case{"numbers not in the table stay text", ":6: :138:", ":6: :138:"},
        Case{"earlier pass takes the shared colon", ":1:2:", Img("allsmilies", "001.gif") + "2:"},
        Case{"earlier pass wins even to the right", ":2:1:", ":2" + Img("allsmilies", "001.gif")},
        Case{"forty is yin-yang", ":40:", Img("allsmilies", "yinyang.gif")},
        Case{"mellow", ":|", Img("allsmilies", "mellow.gif")},
        Case{"smiley inside an image target", "[img]a:)b[/img]",
             "<img src=\"a" + Img("smilies", "smile.gif") + "b\">"},
        Case{"nul bytes are text", std::string("a\0[b]\0", 6), std::string("a\0<b>\0", 6)}));

// Pins the edges of the plain replacement: matches do not overlap, and the scan goes on after each
// one.
TEST(ReplaceAll, ReplacesEveryOccurrenceLeftmostFirst) {
    // The replacement is longer than what it replaces, so the text after each match has to move:
    // six characters become eight.
    EXPECT_EQ(ReplaceAll("abcabc", "b", "XY"), "aXYcaXYc");
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
    // The match at 0 takes two characters and the scan resumes at 2, where a single "a" is too
    // short to match. Searching from the right would give "ab".
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    // An empty search string would match at every position without moving on, so the text has to
    // come back unchanged.
    EXPECT_EQ(ReplaceAll("text", "", "x"), "text");
    EXPECT_EQ(ReplaceAll("", "a", "x"), "");
    EXPECT_EQ(ReplaceAll("none here", "[b]", "<b>"), "none here");
    // A match that covers the whole text leaves nothing before or after it to copy.
    EXPECT_EQ(ReplaceAll("[b]", "[b]", "<b>"), "<b>");
}

}  // namespace
}  // namespace tagforge
