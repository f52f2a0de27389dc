// The library's C boundary: strings, ownership, the fixed page pieces, and the
// page assembly shared with the editor.
#include "preview_page.h"
#include "tagforge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Copies by length, so bytes after an embedded NUL survive, and a null result reads as an empty
// string. As the copy is independent, a test may free or reuse the result afterwards.
std::string View(const TfString& s) {
    return s.data == nullptr ? std::string() : std::string(s.data, s.length);
}

// Builds a result variable that already holds a string. It must come from malloc, because the
// library releases the old string and the tests release results with std::free. The copy takes
// size() + 1 bytes to bring the terminator along, while the length leaves it out: "old" takes 4
// bytes and has length 3.
TfString Allocated(const std::string& value) {
    char* data = static_cast<char*>(std::malloc(value.size() + 1));
    std::memcpy(data, value.data(), value.size() + 1);
    return {data, value.size()};
}

using Export = void (*)(const TfString*, TfString*);

TEST(Library, ArgumentIsUnchangedAndResultIsFreshlyAllocated) {
    std::string bytes = "[b]x[/b]:)";
    TfString line{bytes.data(), bytes.size()};
    TfString result{nullptr, 0};
    bbcode2html(&line, &result);
    EXPECT_EQ(bytes, "[b]x[/b]:)");
    EXPECT_EQ(line.data, bytes.data());
    EXPECT_EQ(line.length, bytes.size());
    ASSERT_NE(result.data, nullptr);
    EXPECT_NE(result.data, bytes.data());
    EXPECT_EQ(View(result), "<b>x</b><img src=\"../smilies/smile.gif\" border=\"0\">");
    // The length excludes the terminator, yet the terminator must be there for callers that read
    // the result as a C string.
    EXPECT_EQ(result.data[result.length], '\0');
    std::free(result.data);  // the caller releases what the library returned
}

// Under AddressSanitizer a missed release of the old string is a leak and a
// second one a double free; both fail the run.
TEST(Library, ResultVariableIsReusedAndItsOldStringReleased) {
    // Every export has to follow the same ownership rule, the two that ignore their argument
    // included.
    for (const Export fn : {Export{bbcode2html}, Export{Shapka}, Export{Hvost},
                            Export{bbcode2html_safe}, Export{Shapka_safe}}) {
        TfString result = Allocated("previous result");
        const std::string in = "[i]";
        const TfString line{const_cast<char*>(in.data()), in.size()};
        fn(&line, &result);
        // The two calls release strings of different origin: the first drops the one made by
        // Allocated, the second the one the library itself returned a moment ago.
        fn(&line, &result);
        ASSERT_NE(result.data, nullptr);
        EXPECT_NE(View(result), "previous result");
        std::free(result.data);
    }
}

// With both pointers equal, the string to be released is also the input, so the library must
// finish reading it before letting it go. Afterwards s.data is the new string, and one free is
// enough.
TEST(Library, ArgumentMayBeTheResultVariable) {
    TfString s = Allocated("[u]x[/u]");
    bbcode2html(&s, &s);
    EXPECT_EQ(View(s), "<u>x</u>");
    std::free(s.data);
}

TEST(Library, EmptyAndNullArguments) {
    TfString result = Allocated("old");
    // There are two ways to pass nothing, a null pointer and a null string of length 0, and both
    // must give a null result. Neither may leave the earlier "old" in place.
    const TfString empty{nullptr, 0};
    bbcode2html(&empty, &result);
    EXPECT_EQ(result.data, nullptr);
    EXPECT_EQ(result.length, 0u);
    bbcode2html(nullptr, &result);
    EXPECT_EQ(result.data, nullptr);

    // The result variable is now null rather than holding a string, so this also covers delivery
    // into an empty variable. The head and tail come out at full length though there is no line to
    // convert.
    Shapka(nullptr, &result);
    EXPECT_EQ(result.length, 561u);
    Hvost(&empty, &result);
    EXPECT_EQ(result.length, 90u);
    std::free(result.data);

    bbcode2html(&empty, nullptr);  // nowhere to deliver: nothing happens
}

TEST(Library, BytesAfterNulArePartOfTheLine) {
    // The explicit 5 keeps the NUL and the tag after it; building from the literal alone would
    // stop at "x". The output is also 5 bytes, since [b] and <b> are equally long.
    const std::string in("x\0[b]", 5);
    const TfString line{const_cast<char*>(in.data()), in.size()};
    TfString result{nullptr, 0};
    bbcode2html(&line, &result);
    EXPECT_EQ(View(result), std::string("x\0<b>", 5));
    std::free(result.data);
}

TEST(Library, HeadAndTailAreFixedWhateverTheArgument) {
    TfString a{nullptr, 0};
    TfString b{nullptr, 0};
    std::string other = "anything at all";
    // This argument differs from null in both pointer and length, so equal output shows that
    // neither is used.
    const TfString arg{other.data(), other.size()};
    Shapka(nullptr, &a);
    Shapka(&arg, &b);
    EXPECT_EQ(View(a), View(b));
    const std::string head = View(a);
    EXPECT_EQ(head.size(), 561u);
    EXPECT_TRUE(head.starts_with("<html><head>\r\n\r\n<meta http-equiv="));
    EXPECT_TRUE(head.ends_with("<tbody><tr><td>\r\n"));
    EXPECT_NE(head.find("charset=windows-1251"), std::string::npos);
    EXPECT_NE(head.find("href=\"css_2.css\""), std::string::npos);
    // "Предварительный просмотр" as Windows-1251 bytes.
    EXPECT_NE(head.find(">\xCF\xF0\xE5\xE4\xE2\xE0\xF0\xE8\xF2\xE5\xEB\xFC\xED\xFB\xE9 "
                        "\xEF\xF0\xEE\xF1\xEC\xEE\xF2\xF0</div>"),
              std::string::npos);

    // The variables still hold the two heads; these calls release them, which leaves only the
    // tails to free at the end.
    Hvost(nullptr, &a);
    Hvost(&arg, &b);
    EXPECT_EQ(View(a), View(b));
    EXPECT_EQ(View(a),
              "\r\n</td></tr></tbody></table>\r\n"
              "</div></div></div></td></tr></tbody></table>\r\n</body></html>");
    std::free(a.data);
    std::free(b.data);
}

// The safe exports keep the same ownership rules and give what the header
// promises for any line.
TEST(Library, SafeLineAndHead) {
    TfString result{nullptr, 0};
    // Unlike bbcode2html, which returns null data for a null argument, this export adds the line's
    // <br> itself, so even no line gives 4 bytes.
    bbcode2html_safe(nullptr, &result);
    EXPECT_EQ(View(result), "<br>");
    // Tags left open are closed before the <br>, a picture address stops at its first quote, and a
    // colour that is not accepted leaves a bare span. In the 10-byte case the escape byte and the
    // NUL are dropped while the tab stays; its length is given so that the NUL does not cut the
    // input short.
    const struct {
        std::string line;
        std::string safe;
    } cases[] = {
        {"[b]x[/b] :)", "<b>x</b> <img src=\"../smilies/smile.gif\" border=\"0\"><br>"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;<br>"},
        {"[img]x\" onerror=\"alert(1)[/img]", "<img src=\"x\"><br>"},
        {"[url=http://x][color=transparent;font-size:3000pt]X[/color][/url] after",
         "<a href=\"http://x;&quot;\"><span>X</span></a> after<br>"},
        {"[color=red;display:none]x[/color] after", "<span>x</span> after<br>"},
        {"[color=red onmouseover=alert(1)]x[/color] after", "<span>x</span> after<br>"},
        {std::string("[i]a\x1b$B\0\tb", 10), "<i>a$B\tb</i><br>"},
        {"[quote]open",
         "<div class=\"quotetop\">\xD6\xE8\xF2\xE0\xF2\xE0</div>"
         "<div class=\"quotemain\">open</div><br>"},
    };
    for (const auto& c : cases) {
        const TfString line{const_cast<char*>(c.line.data()), c.line.size()};
        bbcode2html_safe(&line, &result);
        EXPECT_EQ(View(result), c.safe) << c.line;
    }
    // The argument may be the result variable, as for bbcode2html.
    TfString s = Allocated("[u]x");
    bbcode2html_safe(&s, &s);
    EXPECT_EQ(View(s), "<u>x</u><br>");
    std::free(s.data);
    bbcode2html_safe(&s, nullptr);  // nowhere to deliver: nothing happens

    // Shapka's head with the policy first, whatever the argument.
    TfString head{nullptr, 0};
    Shapka(nullptr, &head);
    const std::string other = "anything";
    const TfString arg{const_cast<char*>(other.data()), other.size()};
    Shapka_safe(&arg, &result);
    const std::string safeHead = View(result);
    const std::string policy =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "img-src * 'self'; style-src 'self' 'unsafe-inline'; base-uri 'none'; "
        "form-action 'none'\">\r\n";
    // The first 14 bytes of the head are "<html><head>" and its CR LF (12 + 2). The policy goes in
    // right there, ahead of the other meta tags, and the rest of the head follows unchanged.
    EXPECT_EQ(safeHead, "<html><head>\r\n" + policy + View(head).substr(14));
    std::free(head.data);
    std::free(result.data);
}

TEST(Library, CallsOnManyThreadsAgree) {
    const std::string in = ":lol: [quote][b]x[/b][/quote] [color=red]y[/color] a]";
    TfString expected{nullptr, 0};
    const TfString line{const_cast<char*>(in.data()), in.size()};
    bbcode2html(&line, &expected);
    std::vector<std::thread> threads;
    // One counter per thread: separate elements of a vector<int> can be written at the same time
    // without a lock. The counts are checked only after the joins.
    std::vector<int> mismatches(4, 0);
    // The thread number is captured by value because the loop changes it while threads run. The
    // rest is captured by reference and only read, apart from the counters, and outlives the
    // threads because they are joined below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            TfString result{nullptr, 0};
            for (int i = 0; i < 2000; ++i) {
                // Each thread reuses its own result variable for 2000 calls, so the release of old
                // strings runs concurrently too, and one free per thread remains.
                bbcode2html(&line, &result);
                mismatches[t] += View(result) != View(expected);
            }
            std::free(result.data);
        });
    for (auto& th : threads)
        th.join();
    for (const int m : mismatches)
        EXPECT_EQ(m, 0);
    std::free(expected.data);
}

struct SplitCase {
    std::string text;
    std::vector<std::string> lines;
};

// CR LF is one break, and a lone CR or LF is one as well, so "\n\r" makes two with an empty line
// between. A break ends a line rather than starting one: "a\r\n" is one line, and the empty text
// has none.
TEST(SplitHardLines, EveryKindOfBreakEndsALine) {
    const SplitCase cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n\nb\r", {"a", "", "b"}},
        {"\r\n", {""}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> got;
        for (const auto line : tagforge::SplitHardLines(c.text))
            got.emplace_back(line);
        EXPECT_EQ(got, c.lines) << ::testing::PrintToString(c.text);
    }
}

TEST(PreviewPage, HeadLinesAndTailEachEndInCrLf) {
    TfString head{nullptr, 0};
    TfString tail{nullptr, 0};
    Shapka(nullptr, &head);
    Hvost(nullptr, &tail);
    // The head already ends in CR LF, and the page adds another after it as after every other
    // piece, so an empty line follows the head.
    const std::string h = View(head) + "\r\n";
    const std::string t = View(tail) + "\r\n";
    std::free(head.data);
    std::free(tail.data);

    EXPECT_EQ(tagforge::BuildPreviewPage(""), h + t);
    EXPECT_EQ(tagforge::BuildPreviewPage("a\r\n"), h + "a<br>\r\n" + t);
    EXPECT_EQ(tagforge::BuildPreviewPage("a\r\n\r\n"), h + "a<br>\r\n<br>\r\n" + t);
    // Lines are converted one at a time, so the [b] left open on the first stays open in the page
    // and is not closed at the line's end.
    EXPECT_EQ(tagforge::BuildPreviewPage("[b]a\n:)"),
              h + "<b>a<br>\r\n<img src=\"../smilies/smile.gif\" border=\"0\"><br>\r\n" + t);
    // With ConvertedLines the head and tail are left out. A stray "]" turns into ;"> even with no
    // tag open.
    EXPECT_EQ(tagforge::BuildPreviewPage("x]\ry", tagforge::PageParts::ConvertedLines),
              "x;\"><br>\r\ny<br>\r\n");
}

// The page assembled the plain way: split the whole text, convert each line
// through the export, join head, lines and tail with CR LF.
std::string AssembledPage(const std::string& text, tagforge::PageParts parts) {
    const bool whole = parts == tagforge::PageParts::Whole;
    std::string page;
    // One variable serves all the calls, each releasing the piece before it. With no lines and no
    // head it stays null, and freeing null does nothing.
    TfString piece{nullptr, 0};
    if (whole) {
        Shapka(nullptr, &piece);
        page += View(piece) + "\r\n";
    }
    for (const auto line : tagforge::SplitHardLines(text)) {
        // The <br> is added before the conversion, so the converter sees it as part of the line.
        const std::string withBreak = std::string(line) + "<br>";
        const TfString arg{const_cast<char*>(withBreak.data()), withBreak.size()};
        bbcode2html(&arg, &piece);
        page += View(piece) + "\r\n";
    }
    if (whole) {
        Hvost(nullptr, &piece);
        page += View(piece) + "\r\n";
    }
    std::free(piece.data);
    return page;
}

// Feeds the chunks to a writer whose sink accepts everything, so a false from Write or Finish is a
// failure of its own, apart from any difference in the page.
std::string Streamed(const std::vector<std::string_view>& chunks, tagforge::PageParts parts) {
    std::string page;
    tagforge::PageWriter writer(
        [&page](std::string_view piece) {
            page.append(piece);
            return true;
        },
        parts);
    for (const std::string_view chunk : chunks)
        EXPECT_TRUE(writer.Write(chunk));
    // A last line without a break is known to be complete only here, and so is a final CR, which
    // could have been the first half of a CR LF.
    EXPECT_TRUE(writer.Finish());
    return page;
}

// The streaming writer gets the message in pieces cut anywhere, a CR LF and
// a code included; the page is the same as for the whole text.
TEST(PageWriter, ChunksCutAnywhereGiveTheSamePage) {
    const std::string texts[] = {
        "[b]a:?:[/b]\r\nb\r\n\r\nc\rd\ne\n\rf\r",
        "\r\n\r\n:1:1:1\n",
        "x]\ry\r\n",
        "",
        "\r",
        "no break at the end :)",
    };
    for (const auto parts : {tagforge::PageParts::Whole, tagforge::PageParts::ConvertedLines}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(::testing::PrintToString(text));
            const std::string expected = AssembledPage(text, parts);
            EXPECT_EQ(tagforge::BuildPreviewPage(text, parts), expected);
            EXPECT_EQ(Streamed({text}, parts), expected);
            // The cut runs from 0 to size() inclusive, so an empty first chunk and an empty last
            // chunk are tried as well.
            for (std::size_t cut = 0; cut <= text.size(); ++cut) {
                const std::string_view all = text;
                EXPECT_EQ(Streamed({all.substr(0, cut), all.substr(cut)}, parts), expected)
                    << "cut at " << cut;
            }
            std::vector<std::string_view> bytes;
            // The view is needed: substr on the string itself would return temporaries, and the
            // stored views would outlive them. For the empty text the list stays empty and only
            // Finish runs.
            for (std::size_t k = 0; k < text.size(); ++k)
                bytes.push_back(std::string_view(text).substr(k, 1));
            EXPECT_EQ(Streamed(bytes, parts), expected) << "a byte at a time";
        }
    }
}

// A sink that fails (a full disk) stops the page: no piece is offered after
// the refused one, and every later call reports the failure.
TEST(PageWriter, ARefusedPieceStopsThePage) {
    std::size_t offered = 0;
    // The sink counts before it answers, so pieces 1 and 2 are accepted, piece 3 is refused, and a
    // fourth offer would show up in the count.
    tagforge::PageWriter writer([&offered](std::string_view) { return ++offered < 3; });
    EXPECT_FALSE(writer.Write("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(offered, 3u);  // head, its CR LF, then the first line was refused
    EXPECT_FALSE(writer.Write("d\r\n"));
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(offered, 3u);
    EXPECT_FALSE(tagforge::WritePreviewPage("a", [](std::string_view) { return false; }));
}

}  // namespace
