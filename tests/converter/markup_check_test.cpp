// The markup check: each kind of problem with its place and its fix, made
// byte for byte; messages it must leave alone; and its agreement with the
// library: every generated message it passes converts to a page whose tags
// all pair up.
#include "markup_check.h"

#include "markup.h"

#include "preview_page.h"
#include "tagforge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tagforge::check {
namespace {

using K = ProblemKind;

// Text for failure messages. The offsets in a problem are bytes of the message, so the message
// passed here must be the one that was checked.
std::string Describe(const std::vector<Problem>& problems, std::string_view message) {
    std::string out;
    for (const Problem& p : problems)
        out += "  [" + std::string(message.substr(p.start, p.length)) + "] line " +
               std::to_string(p.line) + ": " + p.reason + " / " + p.fix.caption + "\n";
    return out;
}

// One row of the table below. Only the first problem found is compared with it, so a message may
// have more than one. Lines count from 0.
struct Case {
    const char* name;
    std::string message;
    ProblemKind kind;
    std::string flagged;  // the message's text at the first problem
    std::size_t line;
    std::string fixCaption;  // empty: no fix offered
    std::string fixed;       // the message after the fix, byte for byte
};

// Windows-1251 "Привет" and "мир", to see that a fix leaves other bytes be.
const std::string kHello = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string kWorld = "\xEC\xE8\xF0";

// A missing closing is put at the end of the opening's line, before the break, or before the
// closing of the tag around it. Bulleted lists close with a no-break space before [/list],
// numbered ones without it, so the same [/list] is right for one and wrong for the other. A
// correction is offered only where a known form is near: :lolz: gets :lol:, while :qwertyuiop:
// gets none.
const Case kCases[] = {
    // Opened and never closed; closed with nothing open.
    {"unclosed", "a [b]bold\nnext", K::Unclosed, "[b]", 0, "Закрыть тег [b]",
     "a [b]bold[/b]\nnext"},
    {"unclosed on a later line", "one\n" + kHello + " [u]" + kWorld + "\r\ntwo", K::Unclosed, "[u]",
     1, "Закрыть тег [u]", "one\n" + kHello + " [u]" + kWorld + "[/u]\r\ntwo"},
    {"unclosed bulleted list closes with its no-break space", "[list]\n[*]a", K::Unclosed, "[list]",
     0, "Закрыть тег [list]", "[list]\xA0[/list]\n[*]a"},
    {"unclosed colour", "[color=red]x", K::Unclosed, "[color=", 0, "Закрыть тег [color]",
     "[color=red]x[/color]"},
    {"inner tag left open inside a closed one", "[b][i]x[/b] y", K::Unclosed, "[i]", 0,
     "Закрыть тег [i]", "[b][i]x[/i][/b] y"},
    {"stray closing", "x[/i] y", K::StrayClosing, "[/i]", 0, "Удалить лишний [/i]", "x y"},
    {"stray closing on its own line", "[b]x[/b]\n[/quote]\nz", K::StrayClosing, "[/quote]", 1,
     "Удалить лишний [/quote]", "[b]x[/b]\n\nz"},
    {"stray link closing", "see [/url]", K::StrayClosing, "[/url]", 0, "Удалить лишний [/url]",
     "see "},
    // Misnesting.
    {"misnested pair", "[b][i]x[/b][/i]", K::Misnested, "[/b]", 0, "Поменять местами",
     "[b][i]x[/i][/b]"},
    {"misnested across lines", "[quote]\n[b]x\n[/quote]\n[/b]", K::Misnested, "[/quote]", 2,
     "Поменять местами", "[quote]\n[b]x\n[/b]\n[/quote]"},
    // Unknown tags and smileys.
    {"tag spelt short", "[quot]text[/quote]", K::UnknownTag, "[quot]", 0, "Заменить на [quote]",
     "[quote]text[/quote]"},
    {"British spelling", "[colour=red]x[/color]", K::UnknownTag, "[colour=red]", 0,
     "Заменить на [color=red]", "[color=red]x[/color]"},
    {"capitals", "[B]x[/b]", K::UnknownTag, "[B]", 0, "Заменить на [b]", "[b]x[/b]"},
    {"closing in capitals", "[i]x[/I]", K::UnknownTag, "[/I]", 0, "Заменить на [/i]", "[i]x[/i]"},
    {"letters swapped", "[centre]x[/center]", K::UnknownTag, "[centre]", 0, "Заменить на [center]",
     "[center]x[/center]"},
    {"smiley not on the forum, near one that is", "hi :lolz: there", K::UnknownSmiley, ":lolz:", 0,
     "Заменить на :lol:", "hi :lol: there"},
    {"smiley not on the forum", "a :qwertyuiop: b", K::UnknownSmiley, ":qwertyuiop:", 0, "", ""},
    // The list closed by the other list's closing.
    {"bulleted list closed as numbered", "[list]\n[*]a\n[/list]", K::WrongListClosing, "[/list]", 2,
     "Исправить закрытие списка", "[list]\n[*]a\n\xA0[/list]"},
    {"numbered list closed as bulleted", "[list=1]\n[*]a\n\xA0[/list]", K::WrongListClosing,
     "\xA0[/list]", 2, "Исправить закрытие списка", "[list=1]\n[*]a\n[/list]"},
    // Parameters.
    {"link without address", "[url=]x[/url]", K::BadParameter, "[url=]", 0, "", ""},
    {"link to https", "[url=https://a.ru]x[/url]", K::BadParameter, "[url=https://a.ru]", 0, "",
     ""},
    {"link without scheme", "[url=www.a.ru]x[/url]", K::BadParameter, "[url=www.a.ru]", 0, "", ""},
    {"link address with a space", "[url=http://a.ru/x y]t[/url]", K::BadParameter,
     "http://a.ru/x y", 0, "", ""},
    {"link with nothing after http", "[url=http://]t[/url]", K::BadParameter, "[url=http://]", 0,
     "", ""},
    {"tag inside a link address", "[url=http://a[b]c]x[/url]", K::BadParameter, "[b]", 0, "", ""},
    {"picture address with a quote", "[img]http://a.ru/b\"c.png[/img]", K::BadParameter,
     "http://a.ru/b\"c.png", 0, "", ""},
    {"picture address with a space", "[img]http://a.ru/b c.png[/img]", K::BadParameter,
     "http://a.ru/b c.png", 0, "", ""},
    {"picture address with angle brackets", "[img]http://a.ru/<b>.png[/img]", K::BadParameter,
     "http://a.ru/<b>.png", 0, "", ""},
    {"smiley inside a picture address", "[img]http://a.ru/x:)y.png[/img]", K::BadParameter, ":)", 0,
     "", ""},
    {"picture without address", "[img][/img]", K::BadParameter, "[img][/img]", 0, "", ""},
    {"picture not closed on its line", "[img]http://a.ru/p.png\n[img]x[/img]", K::Unclosed, "[img]",
     0, "Закрыть тег [img]", "[img]http://a.ru/p.png[/img]\n[img]x[/img]"},
    {"colour not in the palette, near one", "[color=redd]x[/color]", K::BadParameter, "redd", 0,
     "Заменить на [color=red]", "[color=red]x[/color]"},
    {"colour not in the palette", "[color=rgb(1,2,3)]x[/color]", K::BadParameter, "rgb(1,2,3)", 0,
     "", ""},
    {"colour bracket never closed", "[color=red x", K::BadParameter, "[color=", 0, "", ""},
    {"size the size box does not write", "[size=8]x[/size]", K::BadParameter, "8", 0, "", ""},
    {"font in the wrong case", "[font=arial]x[/font]", K::BadParameter, "arial", 0,
     "Заменить на [font=Arial]", "[font=Arial]x[/font]"},
    {"list of a kind the forum lacks", "[list=a]\n[*]x\n[/list]", K::BadParameter, "[list=a]", 0,
     "", ""},
    {"quote with an author", "[quote=" + kHello + "]x[/quote]", K::BadParameter,
     "[quote=" + kHello + "]", 0, "Заменить на [quote]", "[quote]x[/quote]"},
    {"value-only tag without value", "[size]x[/size]", K::BadParameter, "[size]", 0, "", ""},
};

TEST(MarkupCheck, EachKindOfProblemItsPlaceAndItsFix) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto problems = CheckMessage(c.message);
        // This has to stop the test, as front() on an empty vector is undefined.
        ASSERT_FALSE(problems.empty());
        const Problem& p = problems.front();
        EXPECT_EQ(p.kind, c.kind) << Describe(problems, c.message);
        // The place is compared as text rather than as an offset, which keeps the table readable;
        // the range may cover only part of a tag, such as "[color=" or the value "redd".
        EXPECT_EQ(c.message.substr(p.start, p.length), c.flagged);
        EXPECT_EQ(p.line, c.line);
        EXPECT_FALSE(p.reason.empty());
        EXPECT_EQ(p.fix.caption, c.fixCaption);
        // An empty caption in the table means no correction, and the kind must say so too; there
        // is then nothing to apply.
        if (c.fixCaption.empty()) {
            EXPECT_EQ(p.fix.kind, FixKind::None);
            continue;
        }
        // The edits hold offsets into the message that was checked, so they are applied to that
        // same text.
        const std::string fixed = ApplyFix(c.message, p.fix);
        EXPECT_EQ(fixed, c.fixed);
        // Mended: that problem is gone and no other came.
        EXPECT_LT(CheckMessage(fixed).size(), problems.size())
            << Describe(CheckMessage(fixed), fixed);
    }
}

TEST(MarkupCheck, MessagesTheForumShowsAsMeantPass) {
    // Near misses that must stay unflagged: brackets that resemble no tag, times such as 10:30:45
    // whose colons could be taken for a smiley, a pair spanning lines, and [*], which needs no
    // closing. Both list kinds appear with their own closing.
    const std::string clean[] = {
        "",
        "plain text, [1], [sic], [a] and a stray ] bracket",
        "[b]one\ntwo[/b]",
        "[quote][b]x[/b] [i]y[/i][/quote]",
        "[list]\n[*]a\n[*]b\n\xA0[/list]",
        "[list=1]\n[*]a\n[/list] [list=i][*]b[/list]",
        "[color=red]x[/color] [color=#FF00aa]y[/color] [color=#abc]z[/color]",
        "[url=http://a.ru/x?y=1]t[/url] [url]t[/url] [email]a@b.ru[/email]",
        "[url=http://a.ru/]t[/url]",
        "[img]http://a.ru/p.png[/img]",
        "time 10:30:45, 12:00: then; a:b:c",
        ":lol: :) 8) :offt:",
        "[font=Comic Sans Ms]x[/font] [size=7]y[/size]",
        "[*] alone, [] and [hide][offtopic]x[/offtopic][/hide]",
        "[code]x[/code] [codebox]y[/codebox] [indent][center]z[/center][/indent]",
        "[left]a[/left]\r\n[right]b[/right]\r[s][u]c[/u][/s]",
        kHello + " [b]" + kWorld + "[/b]",
    };
    for (const std::string& message : clean) {
        SCOPED_TRACE(message);
        const auto problems = CheckMessage(message);
        EXPECT_TRUE(problems.empty()) << Describe(problems, message);
    }
}

TEST(MarkupCheck, ProblemsStandInOrderEachWithItsOwnFix) {
    // Four slips, one of each kind checked below. The [/quote] after [quot] must not count as a
    // fifth: the misspelt opening is still taken as its partner.
    const std::string message = "[b]x[/i]\n[quot]y[/quote]\n[list]\n[*]z\n[/list]";
    const auto problems = CheckMessage(message);
    ASSERT_EQ(problems.size(), 4u) << Describe(problems, message);
    EXPECT_EQ(problems[0].kind, K::Unclosed);
    EXPECT_EQ(problems[1].kind, K::StrayClosing);
    EXPECT_EQ(problems[2].kind, K::UnknownTag);
    EXPECT_EQ(problems[3].kind, K::WrongListClosing);
    // Mending them one after the other, each time from a fresh check.
    std::string text = message;
    // Four problems should need about four rounds; the limit of 8 keeps a correction that never
    // settles from looping forever, and the check after the loop then fails.
    for (int round = 0; round < 8; ++round) {
        // An edit shifts everything behind it, so the places found in an earlier round no longer
        // fit and the text is checked again.
        const auto now = CheckMessage(text);
        if (now.empty())
            break;
        ASSERT_NE(now.front().fix.kind, FixKind::None) << Describe(now, text);
        text = ApplyFix(text, now.front().fix);
    }
    EXPECT_TRUE(CheckMessage(text).empty()) << text;
    EXPECT_EQ(text, "[b]x[/b]\n[quote]y[/quote]\n[list]\n[*]z\n\xA0[/list]");
}

TEST(MarkupCheck, TheColoursAreThePalettes) {
    // Binary mode keeps the bytes as they are in the file, so the titles are compared without any
    // newline translation.
    std::ifstream file(QUILLMARK_SOURCE_DIR "/data/Program/palette.mlt", std::ios::binary);
    ASSERT_TRUE(file);
    std::stringstream all;
    all << file.rdbuf();
    // The iterators below point into this string and at the regex, so both need names that outlive
    // the loop; a temporary would leave them dangling.
    const std::string text = all.str();
    std::vector<std::string> titles;
    const std::regex title("title=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), title);
         it != std::sregex_iterator(); ++it)
        titles.push_back((*it)[1]);
    // Vectors are compared in order, so a colour added, removed or moved in just one of the two
    // places fails the test.
    std::vector<std::string> ours(PaletteColours().begin(), PaletteColours().end());
    EXPECT_EQ(titles, ours);
}

// ---- agreement with the library ----

std::string ConvertWithLibrary(std::string_view message) {
    // Holds the converted lines alone, without head or tail, so the balance reader judges just
    // what came from the message.
    std::string body;
    TfString result{nullptr, 0};
    for (std::string_view line : SplitHardLines(message)) {
        // A copy is needed because the line is a view into the message and the <br> must be joined
        // to it before the conversion.
        std::string withBreak(line);
        withBreak += "<br>";
        const TfString in{withBreak.data(), withBreak.size()};
        bbcode2html(&in, &result);
        // A null result is legal and has length 0; it is replaced by "" because append must not be
        // given a null pointer.
        body.append(result.data == nullptr ? "" : result.data, result.length);
        body += "\r\n";
    }
    std::free(result.data);
    return body;
}

// ASCII letters only, whatever the locale, so a Cyrillic byte after "<" does not start a tag.
bool Letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether every element the HTML opens is closed, in order, and no tag is
// cut off by the end (a quote never closed swallows the rest). Attributes are
// read as a browser reads them: a quoted value runs to its quote, an
// unquoted one to a space or ">".
bool TagsBalanced(std::string_view html, std::string& why) {
    // Names that need no closing. They are skipped for closing tags as well, so a </li> is neither
    // matched nor reported. HTML lets the end of li be left out, which is why it stands among the
    // void elements.
    static const std::vector<std::string> kVoid = {"img", "input", "br", "hr", "li"};
    // Elements open at this point, innermost last; a closing must match the last one.
    std::vector<std::string> open;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        const bool closing = at + 1 < html.size() && html[at + 1] == '/';
        std::size_t i = at + (closing ? 2 : 1);
        // A "<" not followed by a letter, as in "<>", is plain text. The search resumes one byte
        // on, so a tag right behind it is still found.
        if (i >= html.size() || !Letter(html[i])) {
            ++at;
            continue;
        }
        const std::size_t nameStart = i;
        // A slash ends the name too, so "<br/>" gives br. The cast is needed because isspace is
        // undefined for negative values, which Windows-1251 bytes can be as plain char.
        while (i < html.size() && html[i] != '>' && html[i] != '/' &&
               !std::isspace(static_cast<unsigned char>(html[i])))
            ++i;
        std::string name(html.substr(nameStart, i - nameStart));
        // HTML names ignore case, so <B> and </b> pair up.
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        bool ended = false;
        // Each turn reads a separator or one attribute with its value. Every path moves forward or
        // leaves the loop, so it ends on any input.
        while (i < html.size()) {
            const char c = html[i];
            if (c == '>') {
                ended = true;
                break;
            }
            if (std::isspace(static_cast<unsigned char>(c)) || c == '/') {
                ++i;
                continue;
            }
            // The name may be empty when an "=" stands alone; the branch below still consumes that
            // "=".
            while (i < html.size() && html[i] != '=' && html[i] != '>' &&
                   !std::isspace(static_cast<unsigned char>(html[i])) && html[i] != '/')
                ++i;
            if (i < html.size() && html[i] == '=') {
                ++i;
                while (i < html.size() && std::isspace(static_cast<unsigned char>(html[i])))
                    ++i;
                if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                    // Only the same kind of quote ends the value, and a ">" inside it does not end
                    // the tag. With no such quote the tag swallows the rest: <img src="x<br>
                    // leaves ended false.
                    const std::size_t end = html.find(html[i], i + 1);
                    if (end == std::string_view::npos)
                        break;
                    i = end + 1;
                } else {
                    while (i < html.size() && html[i] != '>' &&
                           !std::isspace(static_cast<unsigned char>(html[i])))
                        ++i;
                }
            }
        }
        if (!ended) {
            why = "a tag never ends: <" + name;
            return false;
        }
        // The search goes on behind the whole tag, so a "<" inside an attribute value is never
        // read as a tag.
        at = i + 1;
        if (std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end())
            continue;
        if (!closing) {
            open.push_back(name);
        } else if (open.empty() || open.back() != name) {
            why = "</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back() + ">");
            return false;
        } else {
            open.pop_back();
        }
    }
    if (!open.empty()) {
        why = "<" + open.back() + "> never closed";
        return false;
    }
    return true;
}

// The reader is the yardstick of the long test below, so it is tried by itself first: one page
// with an unquoted address, a void element and a bare "<>", then a crossing, a lost quote, an
// unclosed and a stray tag.
TEST(MarkupCheck, TheTagBalanceReaderSeesBrokenPages) {
    std::string why;
    EXPECT_TRUE(TagsBalanced("<b>x</b><a href=http://a;\">y</a><img src=\"p\"><>", why)) << why;
    EXPECT_FALSE(TagsBalanced("<b><i>x</b></i>", why));
    EXPECT_FALSE(TagsBalanced("<img src=\"x<br>", why));
    EXPECT_FALSE(TagsBalanced("<div>", why));
    EXPECT_FALSE(TagsBalanced("</a>", why));
}

// Messages grown from well-formed markup with a slip now and then: a
// closing dropped or misplaced, a tag misspelt, a stray character.
class MessageMaker {
public:
    // The same seed gives the same messages in the same build, so a failure can be repeated. The
    // distribution's results may differ between standard libraries.
    explicit MessageMaker(unsigned seed) : random_(seed) {}

    std::string make() {
        std::string out;
        const int items = pick(1, 8);
        for (int i = 0; i < items; ++i)
            item(out, 0);
        return out;
    }

private:
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    // True for draws from 1 to percent: chance(96) fails on 97 to 100, four times in a hundred on
    // average.
    bool chance(int percent) { return pick(1, 100) <= percent; }
    template <typename T, std::size_t N>
    const T& any(const T (&list)[N]) {
        // Both ends of pick are inclusive, hence N - 1; the array's size comes from its type, so a
        // list can grow without other changes.
        return list[std::size_t(pick(0, int(N) - 1))];
    }

    void item(std::string& out, int depth) {
        // Besides words these are pieces of markup that can join with their neighbours into tags,
        // smileys or addresses, such as a no-break space landing before a [/list].
        static const char* kText[] = {
            "word", " ",           "\n", "\xCF\xF0\xE8", "x",    "1", "\"", ":",  "]", "[", "=",
            "\xA0", "http://a.ru", "/",  "10:30:",       "\r\n", "'", "[]", "[*]"};
        static const char* kSmileys[] = {
            ":)", ":lol:", "8)", ":offt:", ":D", ":cry:", ":xyzzy:", ":lolz:"};
        static const char* kJunk[] = {"[quot]",
                                      "[B]",
                                      "[/list]",
                                      "\xA0[/list]",
                                      "[url=",
                                      "[img]",
                                      "[/img]",
                                      "[color=",
                                      "[/b]",
                                      "[size=9]",
                                      "[url=https://a]",
                                      "[colour=red]",
                                      "[quote=a]",
                                      "[img]a<b.png[/img]",
                                      "[font=arial]",
                                      "[list=a]"};
        // Out of 100 draws 40 give text, 8 a smiley, 2 a slip from the junk list and 50 a pair.
        // Junk is kept rare because one such piece can flag the whole message.
        const int what = pick(0, 99);
        if (what < 40) {
            out += any(kText);
        } else if (what < 48) {
            out += any(kSmileys);
        } else if (what < 50) {
            // The depth test comes after this, so slips can appear at any depth. Pairs open at
            // depths 0 to 3; at depth 4 a plain "t" ends the recursion.
            out += any(kJunk);
        } else if (depth < 4) {
            pairOf(out, depth);
        } else {
            out += "t";
        }
    }

    // Writes one tag pair with its contents, using the forms the library knows, and spoils it now
    // and then. Contents go through item at depth + 1, and the two functions call each other until
    // the depth runs out.
    void pairOf(std::string& out, int depth) {
        static const char* kColours[] = {"red", "#00ff00", "navy", "#abc", "Red", "re d"};
        static const char* kFonts[] = {"Arial", "Verdana", "arial"};
        static const char* kSizes[] = {"1", "7", "8"};
        static const char* kLinks[] = {"a.ru", "a.ru/x", "a.ru/", "", "a b", "a\"b"};
        static const char* kPictures[] = {"http://a.ru/p.png", "p.png", "a b.png", "a\"b", ""};
        const auto& tags = tagforge::markup::KnownTags();
        const tagforge::markup::TagForm& tag = tags[std::size_t(pick(0, int(tags.size()) - 1))];
        // Colour and link forms are only prefixes here and get a value and a bracket. Font and
        // size forms are rewritten whole, as they are recognised by how they begin. The value
        // lists mix good and bad ones.
        std::string opening(tag.opening);
        if (opening == "[color=")
            opening += std::string(any(kColours)) + "]";
        else if (opening == "[url=http://")
            opening += std::string(any(kLinks)) + "]";
        else if (opening.starts_with("[font="))
            opening = "[font=" + std::string(any(kFonts)) + "]";
        else if (opening.starts_with("[size="))
            opening = "[size=" + std::string(any(kSizes)) + "]";
        std::string closing(tag.closing);
        // In 4 of 100 the no-break space is toggled: "\xA0[/list]" loses it and "[/b]" gains one,
        // which gives a list the other list's closing. The test for empty comes first because
        // front() on an empty string is undefined.
        if (!chance(96))
            closing =
                closing.empty() || closing.front() != '\xA0' ? "\xA0" + closing : closing.substr(1);
        // Opening and closing are dropped independently, so a pair can lose either or both and
        // leave bare contents.
        if (!chance(97))
            opening.clear();
        if (!chance(96))
            closing.clear();
        out += opening;
        // A picture holds an address, not markup. If its opening was dropped just above, the test
        // fails and ordinary items are written before the leftover closing.
        if (opening == "[img]") {
            out += any(kPictures);
        } else {
            const int inner = pick(0, 3);
            for (int i = 0; i < inner; ++i)
                item(out, depth + 1);
        }
        if (chance(3)) {
            // Closed after the next sibling opens: a crossing.
            std::string next = "[i]";
            // For [b] this gives [b]...[i]y[/b][/i]. The closing is already written, so the
            // function must return here.
            out += next + "y" + closing + "[/i]";
            return;
        }
        out += closing;
    }

    // Every draw advances this state, so each message depends on all those made before it.
    std::mt19937 random_;
};

// Everything a problem holds, to compare two checks.
std::string Signature(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems) {
        out += std::to_string(int(p.kind)) + "@" + std::to_string(p.start) + "+" +
               std::to_string(p.length) + " l" + std::to_string(p.line) + " " + p.reason + " / " +
               p.fix.caption;
        for (const Edit& e : p.fix.edits)
            out += " {" + std::to_string(e.start) + "," + std::to_string(e.length) + "," + e.text +
                   "}";
        out += "\n";
    }
    return out;
}

TEST(MarkupCheck, ACheckReadingOnlyChangedLinesFindsWhatAWholeCheckFinds) {
    MessageMaker maker(7);
    // One cache lives through all 500 edits, so lines kept from earlier texts are what is under
    // test; a new one each time would have nothing to reuse.
    LineCache cache;
    std::string message = maker.make() + "\n" + maker.make() + "\n" + maker.make();
    for (int edit = 0; edit < 500; ++edit) {
        // Lines moved, added, removed and changed, as typing and pasting do.
        const std::size_t at = message.empty() ? 0 : std::size_t(edit * 7919) % message.size();
        // The edits take turns: paste a generated message, erase up to 16 bytes, insert a break.
        // Places ignore structure, so tags and CR LF pairs get cut. At edit 34 the erase length is
        // 34 % 17 = 0, so an unchanged message is checked again too.
        if (edit % 3 == 0)
            message.insert(at, maker.make());
        else if (edit % 3 == 1 && !message.empty())
            message.erase(at, std::min<std::size_t>(message.size() - at, std::size_t(edit % 17)));
        else
            message.insert(at, "\n");
        // The uncached check is the reference. The first difference stops the test, because later
        // rounds would build on the same cache.
        ASSERT_EQ(Signature(CheckMessage(message, cache)), Signature(CheckMessage(message)))
            << message;
    }
}

TEST(MarkupCheck, EveryMessageItPassesRendersWithEveryTagClosed) {
    MessageMaker maker(20261218);
    const int kMessages = 20000;
    int passed = 0;
    int flagged = 0;
    for (int n = 0; n < kMessages; ++n) {
        const std::string message = maker.make();
        const auto problems = CheckMessage(message);
        std::string why;
        // The balance matters only for messages that pass. The promise runs one way: a flagged
        // message may still give a page whose tags pair up, and that is no failure.
        const bool balanced = TagsBalanced(ConvertWithLibrary(message), why);
        if (!problems.empty()) {
            ++flagged;
            continue;
        }
        ++passed;
        // The message is converted again only for the failure text, which is built when the
        // assertion fails.
        ASSERT_TRUE(balanced) << "passed by the check, broken in the page (" << why << "):\n"
                              << message << "\n---\n"
                              << ConvertWithLibrary(message);
    }
    // Both kinds are common enough for the run to mean something.
    EXPECT_GT(passed, kMessages / 5);
    // Each side must exceed 4000 of the 20000. A check that flagged everything would otherwise
    // satisfy the loop without ever testing a page.
    EXPECT_GT(flagged, kMessages / 5);
}

}  // namespace
}  // namespace tagforge::check
