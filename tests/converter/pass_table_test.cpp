// Properties of the pass table that the converter's behaviour, and the fast
// single-scan form of it, rely on. A future edit of the table that breaks one
// of them fails here.
#include "pass_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace tagforge {
namespace {

// The whole of `right` may match but the whole of `left` may not, so a `left` that opens `right`
// is not seen here; callers pair this with find() to cover containment. Overlaps("ab", "bc") is
// true at k = 1, while Overlaps("bc", "ab") is false, so both directions have to be asked.
bool Overlaps(std::string_view left, std::string_view right) {
    // Some non-empty proper end piece of `left` is a beginning of `right`.
    for (std::size_t k = 1; k < left.size() && k <= right.size(); ++k)
        if (left.substr(left.size() - k) == right.substr(0, k))
            return true;
    return false;
}

TEST(PassTable, HasSevenStagesOfTheRightSizes) {
    ASSERT_EQ(kPassTable.size(), 382u);
    const std::size_t sizes[] = {247, 39, 18, 6, 1, 7, 64};
    for (std::size_t stage = 0; stage < 7; ++stage)
        EXPECT_EQ(kStageStart[stage + 1] - kStageStart[stage], sizes[stage])
            << "stage " << stage + 1;
    // The seven sizes add up to 382, so pinning the last boundary as well forces the first stage
    // to start at index 0.
    EXPECT_EQ(kStageStart.back(), kPassTable.size());
}

TEST(PassTable, NoPassCanMatchTextItInserted) {
    for (std::size_t i = 0; i < kPassTable.size(); ++i) {
        const auto& [pattern, replacement] = kPassTable[i];
        SCOPED_TRACE("pass " + std::to_string(i + 1) + " " + std::string(pattern));
        EXPECT_FALSE(pattern.empty());
        EXPECT_FALSE(replacement.empty());
        // With the pattern inside its own replacement, the rescanning form of replace-all would
        // find a new match after each step and never end.
        EXPECT_EQ(replacement.find(pattern), std::string_view::npos);
        // A replacement inside the pattern can complete a match from both sides: with "abc"
        // becoming "b", the text "aabcc" turns into "abc" and matches again.
        EXPECT_EQ(pattern.find(replacement), std::string_view::npos);
        // Here the match would begin in the text before the insertion: with "ab" becoming "bc",
        // "aab" turns into "abc". The next check covers a match that begins in the insertion and
        // runs into the text after it.
        EXPECT_FALSE(Overlaps(pattern, replacement));
        EXPECT_FALSE(Overlaps(replacement, pattern));
    }
}

// The single-scan converter finds every match in the input line: no pattern
// may ever match inside, across or around the text an earlier pass inserted.
TEST(PassTable, NoLaterPassCanMatchTextAnEarlierPassInserted) {
    for (std::size_t i = 0; i < kPassTable.size(); ++i) {
        const std::string_view inserted = kPassTable[i].replacement;
        // Passes run in table order, so only a later pattern can meet inserted text; j starts
        // after i because the test above covers a pass against itself.
        for (std::size_t j = i + 1; j < kPassTable.size(); ++j) {
            const std::string_view later = kPassTable[j].pattern;
            SCOPED_TRACE("pass " + std::to_string(i + 1) + " then " + std::to_string(j + 1));
            EXPECT_EQ(inserted.find(later), std::string_view::npos);
            EXPECT_EQ(later.find(inserted), std::string_view::npos);
            EXPECT_FALSE(Overlaps(inserted, later));
            EXPECT_FALSE(Overlaps(later, inserted));
        }
    }
}

// An earlier code inside a later one would be replaced first, and the longer code could never
// match. The other direction is allowed: ":offt:" contains ":o" and therefore has to come before
// it.
TEST(SmileyTable, NoCodeContainsAnEarlierCode) {
    for (std::size_t later = 0; later < kSmileyPassCount; ++later)
        for (std::size_t earlier = 0; earlier < later; ++earlier)
            EXPECT_EQ(kPassTable[later].pattern.find(kPassTable[earlier].pattern),
                      std::string_view::npos)
                << kPassTable[later].pattern << " contains " << kPassTable[earlier].pattern;
}

TEST(SmileyTable, CodesAreDistinctAndHoldAPunctuationMark) {
    std::set<std::string_view> codes;
    for (std::size_t i = 0; i < kSmileyPassCount; ++i) {
        const std::string_view code = kPassTable[i].pattern;
        EXPECT_TRUE(codes.insert(code).second) << code;
        EXPECT_NE(code.find_first_of(":;)"), std::string_view::npos) << code;
    }
}

TEST(SmileyTable, PicturesAreImageElementsInTwoFolders) {
    std::map<std::string, int> perFolder;
    std::map<std::string, int> perExtension;
    std::set<std::string> files;
    const std::string_view head = "<img src=\"../";
    const std::string_view tail = "\" border=\"0\">";
    for (std::size_t i = 0; i < kSmileyPassCount; ++i) {
        const std::string_view element = kPassTable[i].replacement;
        // Stops the test before the size subtraction below can wrap around on a short element. For
        // the first pass the cut leaves "smilies/shades.png", counted under "smilies" and ".png".
        ASSERT_TRUE(element.starts_with(head) && element.ends_with(tail)) << element;
        const std::string_view path =
            element.substr(head.size(), element.size() - head.size() - tail.size());
        const std::size_t slash = path.find('/');
        ASSERT_NE(slash, std::string_view::npos);
        ++perFolder[std::string(path.substr(0, slash))];
        ++perExtension[std::string(path.substr(path.rfind('.')))];
        EXPECT_TRUE(files.insert(std::string(path)).second) << path;
        // An element must hold nothing a later smiley or tag pass could match.
        EXPECT_EQ(element.find_first_of(":;)[]"), std::string_view::npos) << element;
    }
    // 42 + 205 and 229 + 18 both make 247, the size of the first stage, so a picture in a third
    // folder or with a third extension leaves one of these counts short.
    EXPECT_EQ(perFolder["smilies"], 42);
    EXPECT_EQ(perFolder["allsmilies"], 205);
    EXPECT_EQ(perExtension[".gif"], 229);
    EXPECT_EQ(perExtension[".png"], 18);
    EXPECT_EQ(kPassTable[0].replacement, "<img src=\"../smilies/shades.png\" border=\"0\">");
}

TEST(SmileyTable, NumberedCodesAreOneTo143Except6And138) {
    std::set<std::string_view> codes;
    for (std::size_t i = 0; i < kSmileyPassCount; ++i)
        codes.insert(kPassTable[i].pattern);
    for (int n = 1; n <= 143; ++n) {
        const std::string code = ":" + std::to_string(n) + ":";
        // The two gaps are checked too: adding ":6:" or ":138:" fails just as losing another
        // number does.
        EXPECT_EQ(codes.count(code), (n == 6 || n == 138) ? 0u : 1u) << code;
    }
}

TEST(TagTables, CyrillicCaptionsAreWindows1251) {
    auto replacementOf = [](std::string_view pattern) {
        const auto* pass = std::find_if(kPassTable.begin(), kPassTable.end(),
                                        [&](const Pass& p) { return p.pattern == pattern; });
        // An unknown pattern yields an empty view, so the searches below fail their expectation
        // instead of reading past the table.
        return pass == kPassTable.end() ? std::string_view{} : pass->replacement;
    };
    EXPECT_NE(replacementOf("[/offtopic]").find("value=\"\xCE\xF4\xF4\xF2\xEE\xEF\""),
              std::string_view::npos);
    EXPECT_NE(replacementOf("[hide]").find(">\xD1\xEA\xF0\xFB\xF2\xFB\xE9 \xF2\xE5\xEA\xF1\xF2<"),
              std::string_view::npos);
    EXPECT_NE(replacementOf("[code]").find(">\xCA\xEE\xE4<"), std::string_view::npos);
    EXPECT_NE(replacementOf("[quote]").find(">\xD6\xE8\xF2\xE0\xF2\xE0<"), std::string_view::npos);
    EXPECT_EQ(replacementOf("\xA0[/list]"), "</ul>");
}

TEST(TagTables, UnorderedListCloseRunsBeforeOrderedListClose) {
    const auto at = [](std::string_view pattern) {
        return std::find_if(kPassTable.begin(), kPassTable.end(),
                            [&](const Pass& p) { return p.pattern == pattern; }) -
               kPassTable.begin();
    };
    // The first pattern contains the second; in the other order "[/list]" would be taken out of it
    // and the \xA0 byte left behind.
    EXPECT_LT(at("\xA0[/list]"), at("[/list]"));
    // "[color=" opens the last stage, whose "r]" pass would otherwise match the end of "[/color]".
    EXPECT_LT(at("[/color]"), at("[color="));
    EXPECT_EQ(at("]"), 381);
}

// The stage is "[color=" at 318, 62 closers at 319 to 380 and "]" at 381. In "[color=red]" the
// first pass writes the open style attribute, then "d]", 22nd in the order counted from 0 and so
// pass index 341, turns the end into "d;\">" and closes it.
TEST(TagTables, BracketClosingCoversEveryAsciiLetterAndDigitInKeyboardOrder) {
    const std::string_view order = "0123456789qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM";
    ASSERT_EQ(order.size(), 62u);
    EXPECT_EQ(kPassTable[318].pattern, "[color=");
    EXPECT_EQ(kPassTable[318].replacement, "<span style=\"color: ");
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::string c(1, order[k]);
        EXPECT_EQ(kPassTable[319 + k].pattern, c + "]");
        EXPECT_EQ(kPassTable[319 + k].replacement, c + ";\">");
    }
}

}  // namespace
}  // namespace tagforge
