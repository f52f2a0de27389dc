// The colouring rules against the converter itself: what FindMarkup marks is
// what ConvertLine turns into markup, and what it leaves plain the converter
// leaves as text.
#include "markup.h"
#include "pass_table.h"
#include "tagforge_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tagforge::markup {
namespace {

using K = Kind;

struct Expected {
    std::string_view text;
    Kind kind;
};

// The spans of `line` as (text, kind) pairs.
std::vector<std::pair<std::string, Kind>> Marked(std::string_view line) {
    std::vector<std::pair<std::string, Kind>> out;
    for (const Span& s : FindMarkup(line))
        out.emplace_back(std::string(line.substr(s.start, s.length)), s.kind);
    return out;
}

std::vector<std::pair<std::string, Kind>> Want(std::initializer_list<Expected> list) {
    std::vector<std::pair<std::string, Kind>> out;
    for (const auto& e : list)
        out.emplace_back(std::string(e.text), e.kind);
    return out;
}

TEST(Markup, EveryTagOfTheTagStagesIsMarkedWholeAndIsConverted) {
    for (std::size_t i = kStageStart[1]; i < kStageStart[6]; ++i) {
        const std::string_view pattern = kPassTable[i].pattern;
        if (pattern == "[]" || pattern.back() != ']')
            continue;
        SCOPED_TRACE(std::string(pattern));
        const std::string line = "x " + std::string(pattern) + " y";
        const auto spans = FindMarkup(line);
        ASSERT_FALSE(spans.empty());
        EXPECT_EQ(spans.front().start, 2u);
        EXPECT_EQ(spans.back().start + spans.back().length, 2 + pattern.size());
        // What is marked is what the converter replaces: no bracket is left.
        const std::string html = ConvertLine(line);
        EXPECT_EQ(html.find('['), std::string::npos) << html;
    }
}

TEST(Markup, EverySmileyCodeIsMarkedAlone) {
    for (std::size_t i = 0; i < kSmileyPassCount; ++i) {
        const std::string code(kPassTable[i].pattern);
        SCOPED_TRACE(code);
        EXPECT_EQ(Marked("a " + code + " b"), Want({{code, K::Smiley}}));
    }
}

TEST(Markup, KindsAndParametersOfTags) {
    struct Case {
        std::string_view line;
        std::vector<std::pair<std::string, Kind>> want;
    };
    const Case cases[] = {
        {"[b]bold[/b]", Want({{"[b]", K::OpeningTag}, {"[/b]", K::ClosingTag}})},
        {"[font=Comic Sans Ms]x[/font]", Want({{"[font=", K::OpeningTag},
                                               {"Comic Sans Ms", K::Parameter},
                                               {"]", K::OpeningTag},
                                               {"[/font]", K::ClosingTag}})},
        {"[size=7]", Want({{"[size=", K::OpeningTag}, {"7", K::Parameter}, {"]", K::OpeningTag}})},
        {"[list=1]", Want({{"[list=", K::OpeningTag}, {"1", K::Parameter}, {"]", K::OpeningTag}})},
        {"[*]item", Want({{"[*]", K::ListItem}})},
        {"\xA0[/list]", Want({{"\xA0[/list]", K::ClosingTag}})},
        {"[/list]", Want({{"[/list]", K::ClosingTag}})},
        {"[color=red]x[/color]", Want({{"[color=", K::OpeningTag},
                                       {"red", K::Parameter},
                                       {"]", K::OpeningTag},
                                       {"[/color]", K::ClosingTag}})},
        {"[color=#FF0000]",
         Want({{"[color=", K::OpeningTag}, {"#FF0000", K::Parameter}, {"]", K::OpeningTag}})},
        {"[url=http://forum.example.org/]site[/url]",
         Want({{"[url=", K::OpeningTag},
               {"http://forum.example.org/", K::Parameter},
               {"]", K::OpeningTag},
               {"[/url]", K::ClosingTag}})},
        {"[url]x[/url]", Want({{"[url]", K::OpeningTag}, {"[/url]", K::ClosingTag}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        EXPECT_EQ(Marked(c.line), c.want);
    }
}

TEST(Markup, WhatTheConverterLeavesAsTextStaysPlain) {
    // Each of these keeps its "[" through the converter.
    const std::string_view unknown[] = {
        "[B]caps[/B]",  "[size=8]",  "[font=arial]", "[list=a]", "[url=ftp://x]",
        "[foo]x[/foo]", "a ] b [ c", "[ b]",         "[/ b]",    "[*",
    };
    for (const std::string_view line : unknown) {
        SCOPED_TRACE(std::string(line));
        EXPECT_TRUE(FindMarkup(line).empty());
        EXPECT_NE(ConvertLine(line).find('['), std::string::npos);
    }
    // Converted, but into a broken tag: a colour or link bracket never
    // closed on its line, an empty colour. "[]" becomes "<>", no tag at all.
    for (const std::string_view line :
         {"[color=red", "[url=http://no-end", "[color=]x", "a [] b", "plain text"}) {
        SCOPED_TRACE(std::string(line));
        EXPECT_TRUE(FindMarkup(line).empty());
    }
}

TEST(Markup, ColourValueIsMarkedExactlyWhenTheConverterClosesItsStyle) {
    // The converter ends the style attribute only after an ASCII letter or
    // digit; any other last character leaves a broken tag.
    const std::string_view values[] = {"red", "#00ff00", "7", "Z", "red ", "red)", "#", "blue!"};
    for (const std::string_view value : values) {
        const std::string line = "[color=" + std::string(value) + "]x[/color]";
        SCOPED_TRACE(line);
        const bool closed = ConvertLine(line).find(";\">") != std::string::npos;
        bool marked = false;
        for (const Span& s : FindMarkup(line))
            marked = marked || (s.kind == K::Parameter && line.substr(s.start, s.length) == value);
        EXPECT_EQ(marked, closed);
    }
}

TEST(Markup, OverlappingSmileysGoToTheEarlierPassAsInTheConverter) {
    // ":1:" runs before ":2:", so in ":2:1:" it takes the shared colon.
    EXPECT_EQ(Marked(":2:1:"), Want({{":1:", K::Smiley}}));
    EXPECT_EQ(Marked(":1:2:"), Want({{":1:", K::Smiley}}));
    EXPECT_EQ(Marked(":?:"), Want({{":?:", K::Smiley}}));
    EXPECT_EQ(Marked(":offt::o"), Want({{":offt:", K::Smiley}, {":o", K::Smiley}}));
    // A code inside a word or a time of day is still a code.
    EXPECT_EQ(Marked("at 12:30:"), Want({{":30:", K::Smiley}}));
    // Lower-case letters are no codes.
    EXPECT_TRUE(FindMarkup(":d :p").empty());
}

TEST(Markup, SpansNeverOverlapAndStayInTheLine) {
    const std::string line =
        "[b]:):)[/b] [color=red]8)[/color] [url=http://a.b/:)]x[/url] [*][list][quote]]] [";
    std::size_t end = 0;
    for (const Span& s : FindMarkup(line)) {
        EXPECT_GE(s.start, end);
        EXPECT_GT(s.length, 0u);
        end = s.start + s.length;
    }
    EXPECT_LE(end, line.size());
}

}  // namespace
}  // namespace tagforge::markup
