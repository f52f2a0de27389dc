// HTML to BBCode: the round trip through the converter for every tag of its
// table, the equivalents other pages write, and hostile markup.
#include "html_to_bbcode.h"
#include "pass_table.h"
#include "tagforge_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tagforge::kPassTable;
using tagforge::kStageStart;
using tagforge::reverse::html_to_bbcode;

// The few characters these tests use beyond ASCII: Cyrillic, Ё ё and the
// no-break space, between UTF-8 and Windows-1251.
std::string ToCp1251(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        // Joins the five low bits of the lead byte with six of the next: D0 9F gives 0x41F, which
        // the first range below maps to the single byte CF. The increment consumes the second
        // byte, so the input must hold complete two-byte sequences.
        const unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        // Both encodings keep these 64 letters in the same order, so one offset serves them all; Ё
        // and ё lie outside the run and need their own cases.
        if (cp >= 0x410 && cp <= 0x44F)
            out += char(0xC0 + (cp - 0x410));
        else if (cp == 0x401)
            out += char(0xA8);
        else if (cp == 0x451)
            out += char(0xB8);
        else if (cp == 0xA0)
            out += char(0xA0);
        else
            out += '?';
    }
    return out;
}

// The inverse of ToCp1251 for the characters listed there. Bytes outside the three cases keep
// their value as the code point, which is right for ASCII and for the no-break space A0.
std::string ToUtf8(const std::string& cp1251) {
    std::string out;
    for (char ch : cp1251) {
        const auto c = static_cast<unsigned char>(ch);
        unsigned cp = c;
        if (c >= 0xC0)
            cp = 0x410 + (c - 0xC0);
        else if (c == 0xA8)
            cp = 0x401;
        else if (c == 0xB8)
            cp = 0x451;
        if (cp < 0x80) {
            out += char(cp);
        } else {
            // Two bytes are enough, since the largest code point produced here is 0x451. 0x41F
            // becomes D0 9F again.
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// The preview page's body for a text: each line with "<br>" through the
// converter, the lines joined by CR LF.
std::string PageBody(const std::string& utf8) {
    std::string body;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = utf8.find('\n', start);
        // On the last line end is npos, and the large count makes substr take the rest. A text
        // ending in a line feed therefore gives one more, empty line, and an empty text gives one
        // line.
        const std::string line = utf8.substr(start, end - start);
        // Conversion happens in Windows-1251, where the no-break space before "[/list]" is the one
        // byte A0 that the table's pattern holds.
        body += tagforge::ConvertLine(ToCp1251(line) + "<br>") + "\r\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return ToUtf8(body);
}

// The UTF-8 form of the no-break space, which ToCp1251 reduces to the byte A0.
const std::string kNbsp = "\xC2\xA0";

// Every opening tag of the table in the form a writer has it: with text and
// its closing tag, a value where the tag takes one, lists as the list
// buttons write them.
std::vector<std::string> TagSamples() {
    std::vector<std::string> samples;
    // Walks only the passes from kStageStart[1] up to the last bound, so samples follow the table
    // and a tag added there is tested without a change here.
    for (std::size_t i = kStageStart[1]; i < kStageStart.back(); ++i) {
        const std::string pattern(kPassTable[i].pattern);
        if (!pattern.starts_with("[") || pattern.starts_with("[/") || pattern == "[]")
            continue;
        // The name ends at the first "=" or "]", so "[list=1]" gives "list" and "[url=" gives
        // "url".
        const std::string name = pattern.substr(1, pattern.find_first_of("=]") - 1);
        if (name == "list" || name == "*") {
            // A bulleted list closes with a no-break space before "[/list]", a numbered one
            // without it. The item tag can't stand alone, so its sample is a whole bulleted list.
            const std::string end =
                pattern == "[list]" || name == "*" ? kNbsp + "[/list]" : "[/list]";
            const std::string list = name == "*" ? "[list]" : pattern;
            samples.push_back(list + "\n[*]первый\n[*]второй\n" + end);
            continue;
        }
        if (name == "img") {
            samples.push_back("[img]http://site.ru/pic.png[/img]");
            continue;
        }
        // Stays empty when the table has no closing tag of this name.
        std::string closing;
        for (std::size_t j = kStageStart[1]; j < kStageStart.back(); ++j)
            if (kPassTable[j].pattern == "[/" + name + "]")
                closing = std::string(kPassTable[j].pattern);
        // A pattern that doesn't end in "]" still waits for its value: "[url=" is completed to
        // "[url=site7]".
        const std::string value = pattern.back() == ']' ? "" : "site7]";
        // An email tag needs an address as its text, and so does a url tag without a value,
        // because there the text is itself the target.
        const std::string text = name == "email"                  ? "bob@site.ru"
                                 : name == "url" && value.empty() ? "http://site.ru"
                                                                  : "текст";
        samples.push_back(pattern + value + text + closing);
    }
    return samples;
}

TEST(HtmlToBBCode, EveryTagOfTheTableComesBackThroughThePage) {
    const std::vector<std::string> samples = TagSamples();
    // Guards the loop below, which would pass without testing anything if TagSamples selected
    // nothing.
    ASSERT_GE(samples.size(), 50u);  // 21 fonts, 7 sizes, the styles, blocks, lists, links
    for (const std::string& sample : samples) {
        EXPECT_EQ(html_to_bbcode(PageBody(sample)), sample) << "page: " << PageBody(sample);
        // Within a line of text, and nested in bold.
        const std::string inLine = "до " + sample + " после";
        // Only samples of one line are put inside a sentence or in bold; the lists span several
        // lines and are checked on their own above.
        if (sample.find('\n') == std::string::npos)
            EXPECT_EQ(html_to_bbcode(PageBody(inLine)), inLine);
        const std::string nested = "[b]" + sample + "[/b]";
        if (sample.find('\n') == std::string::npos)
            EXPECT_EQ(html_to_bbcode(PageBody(nested)), nested);
    }
}

// Opens 400,000 elements and closes none, a depth at which one level of recursion per element
// could exhaust the stack. Only the survival of the text is checked, not the markup around it.
TEST(HtmlToBBCode, DeepNestingNeitherOverflowsNorLosesText) {
    std::string html;
    for (int i = 0; i < 200000; ++i)
        html += "<div><span>";
    html += "deep";
    const std::string bbcode = html_to_bbcode(html);
    EXPECT_NE(bbcode.find("deep"), std::string::npos);
}

// Covers what single samples can't: blocks next to text, an empty line between blocks, nested
// tags, and a smiley that must return as its code.
TEST(HtmlToBBCode, AMessageOfSeveralLinesComesBack) {
    const std::string message =
        "Привет :) всем!\n"
        "[quote]\nцитата [i]с курсивом[/i]\n[/quote]\n"
        "[center][size=5]Заголовок[/size][/center]\n"
        "\n"
        "[list=1]\n[*]раз\n[*]два\n[/list]\n"
        "[url=http://site.ru/a]ссылка[/url] и [color=#ff0000]красный[/color]";
    EXPECT_EQ(html_to_bbcode(PageBody(message)), message);
}

// Used by both suites below: the page's markup, the exact BBCode expected from it, and a name from
// which the test's name is built.
struct Case {
    const char* name;
    std::string html;
    std::string bbcode;
};

class OtherPages : public ::testing::TestWithParam<Case> {};

TEST_P(OtherPages, BecomeTheConvertersBBCode) {
    EXPECT_EQ(html_to_bbcode(GetParam().html), GetParam().bbcode);
}

// Expected values worth knowing: paragraphs are separated by an empty line but divs by a single
// line end; rgb(255, 0, 16) becomes #ff0010, each part as two hex digits; 24px maps to size 5,
// while 13px has no equivalent and leaves the bare text. Items without an end tag close at the
// next one, and elements still open at the end are closed in the output, innermost first.
INSTANTIATE_TEST_SUITE_P(
    Mapping, OtherPages,
    ::testing::Values(
        Case{"paragraphs", "<p>Один <strong>два</strong></p>\n<p>три <em>четыре</em></p>",
             "Один [b]два[/b]\n\nтри [i]четыре[/i]"},
        Case{"styles",
             "<span style=\"font-weight:700\">b</span> <span style=\"font-style: italic; "
             "text-decoration: underline\">iu</span> <del>s</del>",
             "[b]b[/b] [i][u]iu[/u][/i] [s]s[/s]"},
        Case{"bullets", "<ul>\n <li>a</li>\n <li>b</li>\n</ul>",
             "[list]\n[*]a\n[*]b\n" + kNbsp + "[/list]"},
        Case{"numbers", "<ol><li>a<li>b</ol>after", "[list=1]\n[*]a\n[*]b\n[/list]\nafter"},
        Case{"http link", "<a href=\"http://site.ru/x?a=1&amp;b=2\">сайт</a>",
             "[url=http://site.ru/x?a=1&b=2]сайт[/url]"},
        Case{"https link", "<a href=\"https://site.ru/\">сайт</a>",
             "[url=https://site.ru/]сайт[/url]"},
        Case{"http link ending in a slash", "<a href=\"http://example.org/\">link</a>",
             "[url=http://example.org/]link[/url]"},
        // Whatever would end the converter's attribute is percent-encoded.
        Case{"quote in a picture's address",
             "<img src=\"http://a/b.png&quot; onerror=&quot;alert(9)\">",
             "[img]http://a/b.png%22%20onerror=%22alert(9)[/img]"},
        Case{"brackets and breaks in a picture's address", "<img src=\"http://a/<b>\nc d.png\">",
             "[img]http://a/%3Cb%3E%0Ac%20d.png[/img]"},
        Case{"quote in a link's address", "<a href=\"http://a/x&quot; onmouseover=&quot;y\">t</a>",
             "[url=http://a/x%22%20onmouseover=%22y]t[/url]"},
        Case{"mail", "<a href=\"mailto:bob@site.ru?subject=hi\">Боб</a>",
             "[email]bob@site.ru[/email]"},
        Case{"picture", "<img src=\"http://site.ru/a.png\" alt=\"a\">",
             "[img]http://site.ru/a.png[/img]"},
        Case{"colour rgb", "<span style=\"color: rgb(255, 0, 16)\">red</span>",
             "[color=#ff0010]red[/color]"},
        Case{"font tag", "<font color=\"blue\" face=\"Verdana, sans-serif\">x</font>",
             "[color=blue][font=Verdana]x[/font][/color]"},
        Case{"size in pixels", "<span style=\"font-size: 24px\">big</span>", "[size=5]big[/size]"},
        Case{"size unknown", "<span style=\"font-size: 13px\">x</span>", "x"},
        Case{"alignment", "<p style=\"text-align: right\">r</p><div align=\"center\">c</div>",
             "[right]r[/right]\n\n[center]c[/center]"},
        Case{"preformatted", "<pre>a  b\n  c</pre>", "[code]a  b\n  c[/code]"},
        Case{"breaks", "one<br>two<br><br>four", "one\ntwo\n\nfour"},
        Case{"divs", "<div>one</div><div>two</div>", "one\ntwo"},
        Case{"whitespace", "  a \n\t b  ", "a b"},
        Case{"entities", "a &amp; b &lt;c&gt; &#1046;&#x416; &laquo;x&raquo; &bogus; &",
             "a & b <c> ЖЖ «x» &bogus; &"},
        Case{"table", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
        Case{"fragment",
             "<html><body>x<!--StartFragment--><b>y</b><!--EndFragment-->z</body></html>",
             "[b]y[/b]"},
        Case{"unknown elements",
             "<article><h2>Title</h2><section>text <abbr>x</abbr></section></article>",
             "Title\n\ntext x"},
        Case{"stray end tags and brackets", "</b>a < b</i>", "a < b"},
        Case{"smiley picture", "<img src=\"http://forum/smilies/smile.gif\"> hi", ":) hi"},
        Case{"unterminated", "<b>bold <i>both", "[b]bold [i]both[/i][/b]"}, Case{"empty", "", ""}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may not hold spaces or punctuation, so "http link" becomes "http_link". Two
        // cases whose names differ only in such characters would collide.
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

// A fixture of its own, because googletest runs each TEST_P of a fixture with all the cases
// instantiated for it; these cases thus get their own suite and test name.
class HostilePages : public ::testing::TestWithParam<Case> {};

TEST_P(HostilePages, GiveTheirPlainTextOnly) {
    EXPECT_EQ(html_to_bbcode(GetParam().html), GetParam().bbcode);
}

// An event attribute costs the element its own markup and that of everything inside it: the
// italics within the bold with onclick go as well, and so does the link inside the div. Scripts,
// styles, frames and buttons lose their contents too, and an unterminated script swallows the rest
// of the page. A refused link keeps its text, a refused picture leaves nothing.
INSTANTIATE_TEST_SUITE_P(
    Hostile, HostilePages,
    ::testing::Values(
        Case{"script", "a<script>alert('[b]x[/b]')</script>b", "ab"},
        Case{"script unterminated", "a<script>alert(1)", "a"},
        Case{"style", "<style>b { color: red }</style>text", "text"},
        Case{"event attribute", "<b onclick=\"evil()\">bold <i>inner</i></b>", "bold inner"},
        Case{"event on a block", "<div onmouseover=\"x\"><a href=\"http://a.ru\">link</a></div>",
             "link"},
        Case{"javascript link", "<a href=\"javascript:alert(1)\"><b>click</b></a>", "click"},
        Case{"disguised javascript link", "<a href=\" JaVa&#115;cript&#58;alert(1)\">x</a>", "x"},
        Case{"data link", "<a href=\"data:text/html,<script>x</script>\">d</a>", "d"},
        Case{"javascript picture", "<img src=\"javascript:alert(1)\">", ""},
        Case{"picture with onerror", "<img src=x onerror=alert(1)>", ""},
        Case{"style with url", "<span style=\"background: url(javascript:x); color: red\">s</span>",
             "s"},
        Case{"iframe", "<iframe src=\"http://evil\">inner</iframe>after", "after"},
        Case{"form controls", "<form><input value=\"v\"><button>press</button>t</form>", "t"},
        Case{"comment", "a<!-- [b]hidden[/b] -->b", "ab"}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

}  // namespace

namespace {

// What the paste writes, converted again, holds no attribute of the page's
// making: the address stays one attribute value.
TEST(HtmlToBBCode, AnAddressStaysOneAttributeOnceConverted) {
    // Each address holds quotes or angle brackets written as entities, which become real
    // characters once the attribute is decoded. The second case has no space before "onerror", so
    // both searches below are needed.
    for (const std::string html : {
             "<img src=\"http://a/b.png&quot; onerror=&quot;alert(9)\">",
             "<img src=\"http://a/b.png&quot;onerror=&quot;alert(9)&quot;x=&quot;\">",
             "<a href=\"https://a/&quot; onmouseover=&quot;alert(9)\">t</a>",
             "<a href=\"http://a/&gt;&lt;img src=x onerror=alert(9)&gt;\">t</a>",
         }) {
        const std::string bbcode = html_to_bbcode(html);
        // An empty result would pass both searches without proving anything.
        EXPECT_NE(bbcode, "") << html;
        const std::string converted = tagforge::ConvertLine(bbcode);
        // In the first case the quote and space come back as "%22%20", so neither a space nor a
        // quote stands directly before "onerror". The link texts are a plain "t", so that a match
        // can't come from them.
        EXPECT_EQ(converted.find(" on"), std::string::npos) << converted;
        EXPECT_EQ(converted.find("\"on"), std::string::npos) << converted;
    }
}

}  // namespace
