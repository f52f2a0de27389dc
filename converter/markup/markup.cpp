/*
 * Finds the smileys and tags of one line and reports them as spans, with every rule derived from
 * the pass table instead of a list of its own. MakeRules sorts the table's passes into smiley
 * codes, tags of fixed text and tags whose value runs to the next bracket. FindMarkup lets the
 * smileys claim their bytes in a shared map first, then scans from the left for tags that touch no
 * claimed byte. KnownTags separately pairs the opening forms with their closings. Both tables are
 * built on first use and only read afterwards.
 */
#include "markup.h"

#include "pass_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace tagforge::markup {
namespace {

constexpr std::size_t kTagStagesStart = kStageStart[1];
constexpr std::size_t kBracketStage = 6;  // the last stage closes every "]" left

// A tag whose pattern includes its own "]", so it is matched as fixed text, value and all.
// valueStart counts from the start of the pattern, not of the line, and valueLength 0 means there
// is no value to report.
struct WholeTag {
    std::string_view pattern;
    std::size_t valueStart = 0;  // the parameter, when the tag has one
    std::size_t valueLength = 0;
    Kind kind = Kind::OpeningTag;
};

// A tag whose pattern stops before the "]"; the value is whatever the line holds up to the next
// one.
struct OpenTag {
    std::string_view pattern;
    std::size_t nameLength = 0;  // up to and with "="; the rest of the pattern is value
    bool needsClosingSequence = false;
};

struct Rules {
    // Smiley passes by first byte, each bucket in pass order.
    std::array<std::vector<std::size_t>, 256> smileysByFirstByte;
    std::vector<WholeTag> wholeTags;
    std::vector<OpenTag> openTags;
    // The bytes after which the last stage writes its closing sequence.
    std::array<bool, 256> closesQuote{};
};

// An odd number of double quotes means the HTML ends inside an attribute value that something
// later must close.
bool OpensQuote(std::string_view html) {
    return std::count(html.begin(), html.end(), '"') % 2 == 1;
}

Rules MakeRules() {
    Rules r;
    // The cast matters: where char is signed, a byte above 0x7F would otherwise become a huge
    // index.
    for (std::size_t i = 0; i < kSmileyPassCount; ++i)
        r.smileysByFirstByte[static_cast<unsigned char>(kPassTable[i].pattern[0])].push_back(i);

    const std::size_t bracketStart = kStageStart[kBracketStage];
    for (std::size_t i = bracketStart; i < kStageStart.back(); ++i) {
        const auto& [pattern, replacement] = kPassTable[i];
        // Collects the bytes x for which the pair "x]" has a pass that writes a quote, and so can
        // end an attribute left open.
        if (pattern.size() == 2 && pattern[1] == ']' &&
            replacement.find('"') != std::string_view::npos)
            r.closesQuote[static_cast<unsigned char>(pattern[0])] = true;
    }

    for (std::size_t i = kTagStagesStart; i < kStageStart.back(); ++i) {
        const auto& [pattern, replacement] = kPassTable[i];
        const std::size_t open = pattern.find('[');
        if (open == std::string_view::npos)
            continue;
        const std::size_t close = pattern.find(']', open);
        if (close == pattern.size() - 1) {
            if (close == open + 1)
                continue;  // "[]" is an empty bracket, not a tag
            WholeTag tag{pattern};
            if (pattern.substr(open, 2) == "[/")
                tag.kind = Kind::ClosingTag;
            else if (replacement.starts_with("<li"))
                tag.kind = Kind::ListItem;
            const std::size_t equals = pattern.find('=', open);
            if (equals != std::string_view::npos) {
                // For a pattern "[x=12]", equals is 2 and close is 5, so the value starts at 3 and
                // is 2 bytes long.
                tag.valueStart = equals + 1;
                tag.valueLength = close - tag.valueStart;
            }
            r.wholeTags.push_back(tag);
        } else if (close == std::string_view::npos && open == 0) {
            // A bracket the table opens and the last stage closes.
            const std::size_t equals = pattern.find('=');
            if (equals == std::string_view::npos)
                continue;
            // The pattern may go on after "=": for "[x=#" the name part is 3 bytes long, and the
            // "#" counts as the start of the value.
            r.openTags.push_back({pattern, equals + 1, OpensQuote(replacement)});
        }
    }
    return r;
}

const Rules& TheRules() {
    static const Rules rules = MakeRules();
    return rules;
}

// The range must lie inside the map; callers ensure this by first finding the text in the line.
bool Free(const std::vector<bool>& taken, std::size_t from, std::size_t length) {
    return std::none_of(taken.begin() + std::ptrdiff_t(from),
                        taken.begin() + std::ptrdiff_t(from + length), [](bool t) { return t; });
}

void Take(std::vector<bool>& taken, std::size_t from, std::size_t length) {
    std::fill(taken.begin() + std::ptrdiff_t(from), taken.begin() + std::ptrdiff_t(from + length),
              true);
}

void FindSmileys(std::string_view line, const Rules& rules, std::vector<bool>& taken,
                 std::vector<Span>& spans) {
    struct Candidate {
        std::size_t pass;
        std::size_t start;
    };
    std::vector<Candidate> candidates;
    for (std::size_t at = 0; at < line.size(); ++at)
        for (std::size_t pass : rules.smileysByFirstByte[static_cast<unsigned char>(line[at])])
            if (line.substr(at).starts_with(kPassTable[pass].pattern))
                candidates.push_back({pass, at});
    if (candidates.empty())
        return;
    // The converter runs the codes one after the other over the whole line:
    // an earlier code keeps the characters it shares with a later one.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        // Within one pass the leftmost match goes first, so a code "aa" in "aaa" takes bytes 0 and
        // 1 and the match at 1 is dropped.
        return a.pass != b.pass ? a.pass < b.pass : a.start < b.start;
    });
    for (const Candidate& c : candidates) {
        const std::size_t length = kPassTable[c.pass].pattern.size();
        if (!Free(taken, c.start, length))
            continue;
        Take(taken, c.start, length);
        spans.push_back({c.start, length, Kind::Smiley});
    }
}

// The length of a whole tag at `at`, its spans added; 0 when none stands there.
std::size_t MatchWholeTag(std::string_view line, std::size_t at, const Rules& rules,
                          const std::vector<bool>& taken, std::vector<Span>& spans) {
    for (const WholeTag& tag : rules.wholeTags) {
        // A pattern that overlaps a smiley is passed over and the next one tried; the first that
        // fits wins, so table order counts.
        if (!line.substr(at).starts_with(tag.pattern) || !Free(taken, at, tag.pattern.size()))
            continue;
        if (tag.valueLength == 0) {
            spans.push_back({at, tag.pattern.size(), tag.kind});
        } else {
            // Three adjacent spans cover the tag: "[x=12]" found at 10 gives 10 to 12 for the
            // name, 13 and 14 for the value, and 15 for the bracket.
            spans.push_back({at, tag.valueStart, tag.kind});
            spans.push_back({at + tag.valueStart, tag.valueLength, Kind::Parameter});
            spans.push_back({at + tag.valueStart + tag.valueLength, 1, tag.kind});
        }
        return tag.pattern.size();
    }
    return 0;
}

// Returns the length of the tag at this place, or 0. The first pattern that matches decides: if
// its value fails a check, no later pattern is tried.
std::size_t MatchOpenTag(std::string_view line, std::size_t at, const Rules& rules,
                         const std::vector<bool>& taken, std::vector<Span>& spans) {
    for (const OpenTag& tag : rules.openTags) {
        if (!line.substr(at).starts_with(tag.pattern))
            continue;
        const std::size_t close = line.find(']', at + tag.pattern.size());
        if (close == std::string_view::npos)
            return 0;
        const std::size_t valueStart = at + tag.nameLength;
        const std::string_view value = line.substr(valueStart, close - valueStart);
        // A "[" inside the value, or a smiley anywhere from the opening bracket to the closing
        // one, leaves the whole piece as text.
        if (value.find('[') != std::string_view::npos || !Free(taken, at, close + 1 - at))
            return 0;
        // The test for an empty value must come first, since back() needs at least one byte.
        if (tag.needsClosingSequence &&
            (value.empty() || !rules.closesQuote[static_cast<unsigned char>(value.back())]))
            return 0;
        spans.push_back({at, tag.nameLength, Kind::OpeningTag});
        // An empty value gets no span; a zero-length one would share its start with the bracket's
        // span and make their sorted order uncertain.
        if (!value.empty())
            spans.push_back({valueStart, value.size(), Kind::Parameter});
        spans.push_back({close, 1, Kind::OpeningTag});
        return close + 1 - at;
    }
    return 0;
}

// The element an opening's HTML leaves open last: the one its closing ends.
std::string_view LastOpenedElement(std::string_view html) {
    std::string_view last;
    for (std::size_t at = html.find('<'); at != std::string_view::npos;
         at = html.find('<', at + 1)) {
        if (at + 1 < html.size() && html[at + 1] != '/') {
            const std::size_t end = html.find_first_of(" >", at + 1);
            last =
                html.substr(at + 1, (end == std::string_view::npos ? html.size() : end) - at - 1);
        }
    }
    return last;
}

std::vector<TagForm> MakeKnownTags() {
    std::vector<TagForm> tags;
    for (std::size_t i = kTagStagesStart; i < kStageStart.back(); ++i) {
        const auto& [pattern, replacement] = kPassTable[i];
        if (!pattern.starts_with('[') || pattern.starts_with("[/") || pattern == "[]")
            continue;
        const std::size_t nameEnd = pattern.find_first_of("=]");
        // Both "[x]" and "[x=12]" give "[/x]", as the name stops at the first "=" or "]".
        const std::string closingTag = "[/" + std::string(pattern.substr(1, nameEnd - 1)) + "]";
        TagForm tag{pattern, {}, pattern.back() != ']'};
        // Of the closings ("[/list]", the no-break space one), the one that
        // ends the element the opening leaves open.
        const std::string_view element = LastOpenedElement(replacement);
        for (std::size_t j = kTagStagesStart; j < kStageStart.back(); ++j) {
            const auto& [closing, closingHtml] = kPassTable[j];
            // Comparing only the end also accepts a closing with a byte in front, such as the
            // no-break space.
            if (!closing.ends_with(closingTag))
                continue;
            const bool ends = closingHtml.starts_with("</" + std::string(element) + ">") ||
                              closingHtml.starts_with("</" + std::string(element));
            // The first closing of that name is kept provisionally; one whose HTML ends the opened
            // element replaces it and stops the search. With no such closing the first stays, and
            // with none of that name the field stays empty.
            if (tag.closing.empty() || (ends && !element.empty()))
                tag.closing = closing;
            if (ends)
                break;
        }
        tags.push_back(tag);
    }
    return tags;
}

}  // namespace

const std::vector<TagForm>& KnownTags() {
    static const std::vector<TagForm> tags = MakeKnownTags();
    return tags;
}

std::vector<Span> FindMarkup(std::string_view line) {
    const Rules& rules = TheRules();
    std::vector<Span> spans;
    std::vector<bool> taken(line.size(), false);
    // Must run before the tag scan, which reads the map but never marks it.
    FindSmileys(line, rules, taken, spans);

    // Tags never overlap one another, so one scan from the left finds them.
    for (std::size_t at = 0; at < line.size();) {
        const char c = line[at];
        std::size_t length = 0;
        // The no-break space can begin only a whole tag, because the open tags collected all start
        // with "[".
        if (c == '[' || static_cast<unsigned char>(c) == 0xA0) {
            length = MatchWholeTag(line, at, rules, taken, spans);
            if (length == 0 && c == '[')
                length = MatchOpenTag(line, at, rules, taken, spans);
        }
        // Where nothing matches, the scan moves one byte, so a tag may still start right after a
        // stray "[".
        at += length == 0 ? 1 : length;
    }
    // Smileys were added in pass order and ahead of the tags. No two spans share a start, so the
    // order is fully determined.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    return spans;
}

}  // namespace tagforge::markup
