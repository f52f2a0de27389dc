// The safe page's lines: the table's own markup kept as it is, hostile
// messages written as text or dropped, and for any line whatever only the
// allow-listed markup (checked by a reader written apart from the one in
// safe_page.cpp). The browser test opens such pages in Chromium.
#include "safe_page.h"
#include "pass_table.h"
#include "tagforge_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;

std::string Safe(std::string_view line) {
    std::string out;
    tagforge::AppendSafeLine(line, out);
    return out;
}

// What the safe page shows as text for markup the browser would read as text.
std::string EscapedText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '"')
            out += "&quot;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

// `html` as the safe line closes elements: an end tag closes the innermost
// open element of its name and those inside it, one that closes nothing is
// left out, and what is still open is closed at the end.
std::string Balanced(std::string_view html) {
    std::string out;
    std::vector<std::string> open;
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            out += html[i++];
            continue;
        }
        std::size_t end = i + 1;
        char quote = 0;
        while (end < html.size() && (quote != 0 || html[end] != '>')) {
            if (quote == 0 && (html[end] == '"' || html[end] == '\''))
                quote = html[end];
            else if (html[end] == quote)
                quote = 0;
            ++end;
        }
        const std::string_view tag = html.substr(i, end + 1 - i);
        i = end + 1;
        const bool closing = tag.substr(0, 2) == "</";
        const std::size_t from = closing ? 2 : 1;
        const std::string name(tag.substr(from, tag.find_first_of(" >", from) - from));
        if (!closing) {
            out += tag;
            if (name != "img" && name != "input" && name != "br")
                open.push_back(name);
            continue;
        }
        const auto found = std::find(open.rbegin(), open.rend(), name);
        if (found == open.rend())
            continue;
        const std::size_t keep = static_cast<std::size_t>(open.rend() - found) - 1;
        while (open.size() > keep) {
            out += "</" + open.back() + ">";
            open.pop_back();
        }
    }
    while (!open.empty()) {
        out += "</" + open.back() + ">";
        open.pop_back();
    }
    return out;
}

// Every pass alone on a line gives the normal line, except where the normal
// line holds an event handler, an unquoted or unclosed attribute, or text
// that only looks like markup; and every element it leaves open is closed.
TEST(SafePage, EveryPassKeepsItsMarkup) {
    const std::string offtopic =
        "</span><input value=\"\xCE\xF4\xF4\xF2\xEE\xEF\" class=\"bginput\" "
        "type=\"submit\"></div>";
    const struct {
        std::string_view pattern;
        std::string safe;
    } differences[] = {
        {"[/offtopic]", offtopic},  // the onclick is left out
        {"[]", "&lt;&gt;"},          {"[img]", "<img src=\"\">"},
        {"[/img]", "&quot;&gt;"},    {"[url=http://", "<a href=\"http://\">"},
        {"[url]", "<a href=\"?\">"}, {"[email]", "<a href=\"mailto:?\">"},
        {"[color=", "<span>"},  // an empty colour is no colour
    };
    const std::size_t closers = tagforge::kStageStart[6] + 1;  // "0]" .. "]"
    for (std::size_t p = 0; p < tagforge::kPassTable.size(); ++p) {
        const std::string_view pattern = tagforge::kPassTable[p].pattern;
        std::string expected = tagforge::ConvertLine(pattern);
        if (p >= closers)
            expected = EscapedText(tagforge::ConvertLine(pattern));
        for (const auto& difference : differences)
            if (difference.pattern == pattern)
                expected = difference.safe;
        EXPECT_EQ(Safe(pattern), Balanced(expected) + "<br>") << "pass " << p << " " << pattern;
    }
}

TEST(SafePage, HostileMessages) {
    const struct {
        std::string_view message;
        std::string_view safe;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;<br>"},
        {"a & b &amp; &#106;", "a &amp; b &amp;amp; &amp;#106;<br>"},
        {"[img]x\" onerror=\"alert(1)[/img]", "<img src=\"x\"><br>"},
        {"[color=red\" onmouseover=\"alert(2);a]x[/color]",
         "<span style=\"color: red\">x</span><br>"},
        {"[url=http://x onmouseover=alert(3) ]y[/url]", "<a href=\"http://x\">y</a><br>"},
        {"[img]javascript:alert(4)[/img]", "<img><br>"},
        {"[img]JaVaScRiPt:alert(4)[/img]", "<img><br>"},
        {"[img]data:image/png;base64,AAAA[/img]", "<img><br>"},
        {"[img] javascript:alert(4)[/img]", "<img><br>"},
        {"[img]java\tscript:alert(4)[/img]", "<img><br>"},
        // Entities stay as typed: the browser decodes nothing into a scheme.
        {"[img]&#106;avascript:alert(4)[/img]", "<img src=\"&amp;#106;avascript:alert(4)\"><br>"},
        {"[img]http://e.org/a.png[/img] [img]../p.gif[/img]",
         "<img src=\"http://e.org/a.png\"> <img src=\"../p.gif\"><br>"},
        // An attribute left open is closed at the end of its line; a colour's
        // value left open ends at its "]", and only the value is lost.
        {"[color='red']x[/color] after", "<span>x</span> after<br>"},
        {"[color=red onmouseover=alert(1)\x85]x[/color] after", "<span>x</span> after<br>"},
        {"[img]x", "<img src=\"x\"><br>"},
        {"[color=red;background:url(http://e.org/)]x", "<span>x</span><br>"},
        {"[color=#FF00aa]x[/color]", "<span style=\"color: #FF00aa;\">x</span><br>"},
        // Only the colours and sizes the tags write.
        {"[color=Navy]x[/color]", "<span style=\"color: Navy;\">x</span><br>"},
        {"[color=transparent]x[/color]", "<span>x</span><br>"},
        {"[color=red;display:none]hidden[/color] shown", "<span>hidden</span> shown<br>"},
        {"[color=red;font-size:3000pt]x[/color]", "<span>x</span><br>"},
        {"[color=#FF00aaa]x[/color] [color=#FF00a]y[/color] [color=rgb(0,0,0)]z[/color]",
         "<span>x</span> <span>y</span> <span>z</span><br>"},
        {"[size=7]x[/size]", "<span style=\"font-size: 36pt; line-height: 100%;\">x</span><br>"},
        // What a line opens it closes; a closing tag with nothing to close
        // is left out.
        {"[b][i]x", "<b><i>x</i></b><br>"},
        {"[b][i]x[/b]y[/i]", "<b><i>x</i></b>y<br>"},
        {"x[/b][/quote][/color]", "x<br>"},
        {"[quote]x",
         "<div class=\"quotetop\">\xD6\xE8\xF2\xE0\xF2\xE0</div>"
         "<div class=\"quotemain\">x</div><br>"},
        // C0 control bytes but the tab are dropped, wherever they stand.
        {"a\x1b$Bb\tc\x7f", "a$Bb\tc\x7f<br>"},
        {"[img]http://e.org/\x1b$B.png[/img]", "<img src=\"http://e.org/$B.png\"><br>"},
        {"[color=r\x1b"
         "ed]x[/color]",
         "<span style=\"color: red;\">x</span><br>"},
        // Raw HTML right after a pass's "<" is still the message's own.
        {"[]script>alert(5)", "&lt;&gt;script&gt;alert(5)<br>"},
        {"[url=http://x\"onclick=alert(6):)]y[/url]",
         "<a href=\"http://x&quot;onclick=alert(6)&lt;img\">&gt;y</a><br>"},
        {"[b]\x01\x00[/b]"sv, "<b></b><br>"sv},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Safe(c.message), c.safe) << c.message;
}

// ---- A reader of its own: whatever the line, the output holds nothing
// but allow-listed tags with quoted, harmless attributes and escaped text.

const std::set<std::string> kTags = {"a",     "b",  "blockquote", "br",   "div", "i",  "img",
                                     "input", "li", "ol",         "span", "u",   "ul", "strike"};
const std::set<std::string> kAttributes = {"href",  "src",   "style", "class",
                                           "align", "value", "type",  "border"};

// Returns what is wrong with `html`, or nothing.
std::string Problem(std::string_view html) {
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '>')
            return "a bare > in text at " + std::to_string(i);
        if (c == '&') {
            bool known = false;
            for (const std::string_view entity : {"&lt;", "&gt;", "&amp;", "&quot;"})
                known = known || html.substr(i, entity.size()) == entity;
            if (!known)
                return "an entity that is not escaping at " + std::to_string(i);
        }
        if (c != '<') {
            ++i;
            continue;
        }
        const bool end = html.substr(i, 2) == "</";
        std::size_t j = i + (end ? 2 : 1);
        std::size_t nameEnd = j;
        while (nameEnd < html.size() && std::islower(static_cast<unsigned char>(html[nameEnd])))
            ++nameEnd;
        const std::string name(html.substr(j, nameEnd - j));
        if (kTags.count(name) == 0)
            return "the element <" + name + "> at " + std::to_string(i);
        j = nameEnd;
        while (!end && j < html.size() && html[j] == ' ') {
            std::size_t eq = html.find("=\"", j + 1);
            if (eq == std::string_view::npos)
                return "an attribute without a quoted value";
            const std::string attribute(html.substr(j + 1, eq - j - 1));
            if (kAttributes.count(attribute) == 0)
                return "the attribute " + attribute;
            const std::size_t close = html.find('"', eq + 2);
            if (close == std::string_view::npos)
                return "an attribute left open";
            const std::string_view value = html.substr(eq + 2, close - eq - 2);
            if (value.find_first_of("<>") != std::string_view::npos)
                return "an unescaped bracket in a value";
            std::string scheme;
            for (const char v : value.substr(0, value.find(':')))
                scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(v)));
            if ((attribute == "src" || attribute == "href") &&
                value.find(':') != std::string_view::npos &&
                value.find(':') < value.find_first_of("/?#") && scheme != "http" &&
                scheme != "https" && scheme != "mailto")
                return "the address " + std::string(value);
            if (attribute == "style" && value.find_first_of("()\\/'") != std::string_view::npos)
                return "the style " + std::string(value);
            j = close + 1;
        }
        if (j >= html.size() || html[j] != '>')
            return "a tag not closed at " + std::to_string(i);
        i = j + 1;
    }
    return {};
}

std::vector<std::string> HostilePieces() {
    std::vector<std::string> pieces = {"\"",          "'",
                                       "<",           ">",
                                       "=",           " ",
                                       "\t",          "/",
                                       "&",           "on",
                                       "onerror=",    "javascript:",
                                       "&#106;",      "script",
                                       "x",           "http:",
                                       "data:",       "style=",
                                       "url(",        ")",
                                       "\x01",        ";",
                                       ":",           "[img]",
                                       "[/img]",      "[url=http://",
                                       "[color=",     "]",
                                       "[]",          "[url]",
                                       "[/url]",      "[offtopic]",
                                       "[/offtopic]", "[quote]",
                                       "a]",          ":)",
                                       "8)",          "[list]",
                                       "\xA0[/list]", "[*]",
                                       "[b]",         "[/color]"};
    for (const auto& pass : tagforge::kPassTable)
        pieces.emplace_back(pass.pattern);
    return pieces;
}

std::string RandomLine(std::mt19937& random, const std::vector<std::string>& pieces) {
    std::string line;
    const int count = static_cast<int>(random() % 24);
    for (int k = 0; k < count; ++k) {
        if (random() % 8 == 0)
            line += static_cast<char>(random() % 256);
        else
            line += pieces[random() % pieces.size()];
    }
    return line;
}

TEST(SafePage, AnyLineGivesOnlyAllowedMarkup) {
    const std::vector<std::string> pieces = HostilePieces();
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        const std::string line = RandomLine(random, pieces);
        const std::string safe = Safe(line);
        ASSERT_TRUE(safe.size() >= 4 && safe.substr(safe.size() - 4) == "<br>") << line;
        const std::string problem = Problem(safe);
        ASSERT_EQ(problem, "") << "line: " << line << "\nsafe: " << safe;
    }
}

// The safe line read byte by byte, every replacement fed through the tag
// reader: what the shortcuts must give too.
std::string SafeByteByByte(std::string_view line) {
    tagforge::UseSafeLineShortcutsForTesting(false);
    const std::string safe = Safe(line);
    tagforge::UseSafeLineShortcutsForTesting(true);
    return safe;
}

// Text is searched for the bytes it stops at in blocks, a pass whose tags do
// not fit the open elements is written from its pieces, an unquoted value is
// taken in runs: the same bytes as reading them one by one.
TEST(SafePage, ShortcutsGiveTheBytesOfReadingByteByByte) {
    const std::vector<std::string> pieces = HostilePieces();
    std::mt19937 random(11);
    for (int n = 0; n < 30000; ++n) {
        std::string line = RandomLine(random, pieces);
        if (n % 2 == 0)
            line = "[quote][b][color=red]x" + line + "[/quote]";
        ASSERT_EQ(Safe(line), SafeByteByByte(line)) << ::testing::PrintToString(line);
    }
}

// Each byte text stops at (and a few it does not), at every place of lines
// of every length around the block of sixteen, the last place included;
// inside an unquoted value too.
TEST(SafePage, EveryStoppingByteAtEveryPlaceMatchesByteByByte) {
    const std::string special = "<>&\x01\x1F\n\r\t \"'=/\x7F\x80\xFF";
    for (const std::string prefix : {"", "[url=http://", "[img]", "[color="}) {
        for (std::size_t length = 0; length <= 40; ++length) {
            const std::string filler(length, 'w');
            for (std::size_t at = 0; at < length; ++at) {
                for (const char c : special) {
                    std::string line = prefix + filler;
                    line[prefix.size() + at] = c;
                    ASSERT_EQ(Safe(line), SafeByteByByte(line)) << ::testing::PrintToString(line);
                    line += "]tail";
                    ASSERT_EQ(Safe(line), SafeByteByByte(line)) << ::testing::PrintToString(line);
                }
            }
        }
    }
}

// The reader above does find what it looks for.
TEST(SafePage, TheCheckingReaderFindsMarkup) {
    EXPECT_NE(Problem("<script>"), "");
    EXPECT_NE(Problem("<img src=\"x\" onerror=\"y\">"), "");
    EXPECT_NE(Problem("<img src=\"javascript:x\">"), "");
    EXPECT_NE(Problem("<a href=x>"), "");
    EXPECT_NE(Problem("<span style=\"color: red"), "");
    EXPECT_EQ(Problem("<b>x</b> &lt;i&gt;<img src=\"../a.gif\" border=\"0\"><br>"), "");
}

TEST(SafePage, HeadDeclaresThePolicyFirst) {
    const std::string head = tagforge::SafePageHead();
    const std::string_view normal = tagforge::PageHead();
    ASSERT_EQ(head.rfind("<html><head>\r\n<meta http-equiv=\"Content-Security-Policy\"", 0), 0u);
    const std::size_t policyEnd = head.find(">\r\n", 14) + 3;
    EXPECT_EQ(head.substr(0, 14) + head.substr(policyEnd), normal);
    EXPECT_NE(head.find("default-src 'none'"), std::string::npos);
}

}  // namespace
