/*
 * Turns HTML back into the BBCode that the converter would make it from. The rules are not written
 * out here: at first use make_rules runs short samples through the pass table and records which
 * element, attributes and value each opening tag yields. For a paste, TreeBuilder parses the HTML
 * into a tree of Nodes, Walker goes down it asking match_rule for the best rule at an element, and
 * Output collects tags and text while it settles white space and line breaks. Matches and the
 * cache of tried values hold pointers into the one shared rule set, which therefore must not
 * change once built.
 */
#include "html_to_bbcode.h"

#include "pass_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tagforge::reverse {
namespace {

// ---------------------------------------------------------------- text --

char lower_ascii(char c) {
    // Letters outside ASCII are left alone, so the bytes of a UTF-8 character cannot be damaged,
    // and the result does not depend on the locale.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = lower_ascii(c);
    return r;
}

// The no-break space is not counted as white space, so it survives trimming and collapsing as
// ordinary text.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && is_space(s[b]))
        ++b;
    while (e > b && is_space(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower_ascii(s[i]) != lower_ascii(prefix[i]))
            return false;
    return true;
}

// Zero, surrogates and numbers past 0x10FFFF become the replacement character U+FFFD, so the
// output stays valid UTF-8. For 0x2014 the third branch writes E2 80 94: the top 4 bits, the
// middle 6 and the low 6.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The table's literals are Windows-1251; the only byte above ASCII its tags
// hold is the no-break space.
std::string table_to_utf8(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) == 0xA0)
            out += "\xC2\xA0";
        else
            out += c;
    }
    return out;
}

struct NamedEntity {
    std::string_view name;
    std::uint32_t cp;
};
// Names are compared with their case. One that is not listed stays in the text as it was typed.
constexpr NamedEntity kEntities[] = {
    {"amp", '&'},       {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},     {"laquo", 0xAB},   {"raquo", 0xBB},   {"mdash", 0x2014}, {"ndash", 0x2013},
    {"hellip", 0x2026}, {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"ldquo", 0x201C},
    {"rdquo", 0x201D},  {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"bdquo", 0x201E}, {"bull", 0x2022},
    {"middot", 0xB7},   {"deg", 0xB0},     {"euro", 0x20AC},  {"times", 0xD7},   {"shy", 0xAD},
    {"sect", 0xA7},     {"para", 0xB6},    {"plusmn", 0xB1},
};

// Text with its character references made characters.
std::string decode_entities(std::string_view s) {
    // One pass, with no second look at what was decoded: "&amp;lt;" becomes "&lt;" and not "<". An
    // ampersand that starts no known reference is copied alone, and the scan goes on with the
    // character after it.
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t semi = s.find(';', i + 1);
        // A semicolon more than 12 bytes away is taken to belong to the text, as in "a & b, and
        // later on; c".
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        const std::string_view body = s.substr(i + 1, semi - i - 1);
        std::optional<std::uint32_t> cp;
        if (body.size() > 1 && body[0] == '#') {
            std::uint32_t v = 0;
            bool ok = true;
            const bool hex = body[1] == 'x' || body[1] == 'X';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            // "&#x;" has no digits and stays text.
            ok = !digits.empty();
            for (char c : digits) {
                int d = -1;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                // The limit is tested before the multiplication, so v is at most 0x10FFFF when it
                // grows and 32 bits are enough. A number that passes the limit with its last digit
                // still counts as read, and append_utf8 makes it U+FFFD; with more digits to come
                // it is left as text.
                if (d < 0 || v > 0x10FFFF) {
                    ok = false;
                    break;
                }
                v = v * (hex ? 16 : 10) + std::uint32_t(d);
            }
            if (ok)
                cp = v;
        } else {
            for (const NamedEntity& e : kEntities)
                if (e.name == body)
                    cp = e.cp;
        }
        if (!cp) {
            out += '&';
            continue;
        }
        append_utf8(out, *cp);
        i = semi;
    }
    return out;
}

// ------------------------------------------------------------ the tree --

struct Attribute {
    std::string name;  // lower case
    std::string value;
};

// An element or a run of text. Children are owned by their parent, while the parent pointer is a
// plain way back up, used by the builder to close elements.
struct Node {
    std::string tag;  // empty for text
    std::vector<Attribute> attributes;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;

    // The pointer leads into this node and is null when the attribute is absent. Names are stored
    // in lower case, so ask for them in lower case.
    const std::string* attribute(std::string_view name) const {
        for (const Attribute& a : attributes)
            if (a.name == name)
                return &a.value;
        return nullptr;
    }
};

// These have no end tag, so the builder does not make them the current element: what follows
// "<br>" becomes its sibling, not its child.
bool is_void(std::string_view tag) {
    static constexpr std::string_view kVoid[] = {"br",    "img",    "input", "hr",    "meta",
                                                 "link",  "wbr",    "col",   "area",  "base",
                                                 "embed", "source", "track", "param", "keygen"};
    return std::find(std::begin(kVoid), std::end(kVoid), tag) != std::end(kVoid);
}

// Elements whose content is no text of the page: dropped with it.
bool is_dropped(std::string_view tag) {
    static constexpr std::string_view kDropped[] = {
        "script",   "style",   "head",     "title",  "template", "noscript", "iframe", "object",
        "embed",    "svg",     "math",     "select", "textarea", "button",   "input",  "frame",
        "frameset", "noembed", "noframes", "xmp",    "applet",   "canvas",   "audio",  "video"};
    return std::find(std::begin(kDropped), std::end(kDropped), tag) != std::end(kDropped);
}

// Elements read to their end tag without markup inside.
bool is_raw_text(std::string_view tag) {
    // All of these are in is_dropped too, so their text, which is stored without decoding its
    // character references, does not reach the output. They are still parsed as raw text because a
    // "<" inside a script must not open elements that swallow the page after it.
    static constexpr std::string_view kRaw[] = {"script",   "style",   "textarea", "title",
                                                "xmp",      "iframe",  "noembed",  "noframes",
                                                "noscript", "template"};
    return std::find(std::begin(kRaw), std::end(kRaw), tag) != std::end(kRaw);
}

class TreeBuilder {
public:
    // Text is not copied as it is met: text_start marks where the pending run began, and
    // flush_text adds it when markup or the end is reached. In "a<b>c" the run "a" is flushed at
    // index 1, the tag is read up to index 4, and "c" is flushed after the loop. Use a fresh
    // builder for each call, since depth_ is not reset here.
    std::unique_ptr<Node> build(std::string_view html) {
        auto root = std::make_unique<Node>();
        root->tag = "#root";
        current_ = root.get();
        std::size_t i = 0;
        std::size_t text_start = 0;
        const auto flush_text = [&](std::size_t end) {
            if (end > text_start)
                add_text(decode_entities(html.substr(text_start, end - text_start)));
        };
        while (i < html.size()) {
            if (html[i] != '<') {
                ++i;
                continue;
            }
            const std::string_view rest = html.substr(i);
            if (rest.starts_with("<!--")) {
                flush_text(i);
                // A comment that is not closed takes the rest of the input with it.
                const std::size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                text_start = i;
            } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
                flush_text(i);
                const std::size_t end = html.find('>', i);
                i = end == std::string_view::npos ? html.size() : end + 1;
                text_start = i;
            } else if (rest.size() > 2 && rest[1] == '/' &&
                       std::isalpha(static_cast<unsigned char>(rest[2]))) {
                // The pending text must go in before close moves current_, or it would land
                // outside the element it stands in.
                flush_text(i);
                std::size_t j = i + 2;
                while (j < html.size() && !is_space(html[j]) && html[j] != '>' && html[j] != '/')
                    ++j;
                const std::string tag = lower(html.substr(i + 2, j - i - 2));
                const std::size_t end = html.find('>', j);
                i = end == std::string_view::npos ? html.size() : end + 1;
                text_start = i;
                close(tag);
            } else if (rest.size() > 1 && std::isalpha(static_cast<unsigned char>(rest[1]))) {
                flush_text(i);
                i = read_start_tag(html, i);
                text_start = i;
            } else {
                ++i;  // a '<' that opens nothing is text
            }
        }
        flush_text(html.size());
        return root;
    }

private:
    void add_text(std::string text) {
        if (text.empty())
            return;
        // Text split by a comment or by an ignored end tag is joined into one node, so "a<!-- x
        // -->b" is a single "ab" to the walk.
        if (!current_->children.empty() && current_->children.back()->tag.empty()) {
            current_->children.back()->text += text;
            return;
        }
        auto node = std::make_unique<Node>();
        node->text = std::move(text);
        node->parent = current_;
        current_->children.push_back(std::move(node));
    }

    // Reads the start tag whose "<" is at `at`, adds its element to the tree and returns the index
    // at which scanning goes on. The caller has checked that a letter follows the "<". For a raw
    // text element that index lies past its end tag as well.
    std::size_t read_start_tag(std::string_view html, std::size_t at) {
        std::size_t j = at + 1;
        while (j < html.size() && !is_space(html[j]) && html[j] != '>' && html[j] != '/')
            ++j;
        auto node = std::make_unique<Node>();
        node->tag = lower(html.substr(at + 1, j - at - 1));
        // Attributes, as browsers read them: quoted or bare values.
        while (j < html.size() && html[j] != '>') {
            if (is_space(html[j]) || html[j] == '/') {
                ++j;
                continue;
            }
            // A stray "=" gives an empty name. Its value is read all the same, which keeps the
            // scan moving, and the attribute is then thrown away for want of a name.
            std::size_t name_end = j;
            while (name_end < html.size() && !is_space(html[name_end]) && html[name_end] != '=' &&
                   html[name_end] != '>' && (html[name_end] != '/' || name_end == j))
                ++name_end;
            Attribute attribute{lower(html.substr(j, name_end - j)), {}};
            j = name_end;
            while (j < html.size() && is_space(html[j]))
                ++j;
            if (j < html.size() && html[j] == '=') {
                ++j;
                while (j < html.size() && is_space(html[j]))
                    ++j;
                if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
                    const char quote = html[j];
                    const std::size_t end = html.find(quote, j + 1);
                    // An unclosed quote runs to the end of the input, so the loop ends there
                    // instead of reading the value's words as further attributes.
                    const std::size_t stop = end == std::string_view::npos ? html.size() : end;
                    attribute.value = decode_entities(html.substr(j + 1, stop - j - 1));
                    j = stop == html.size() ? stop : stop + 1;
                } else {
                    std::size_t end = j;
                    while (end < html.size() && !is_space(html[end]) && html[end] != '>')
                        ++end;
                    attribute.value = decode_entities(html.substr(j, end - j));
                    j = end;
                }
            }
            // Of two attributes with the same name the first counts, as in browsers.
            if (!attribute.name.empty() && node->attribute(attribute.name) == nullptr)
                node->attributes.push_back(std::move(attribute));
        }
        j = j < html.size() ? j + 1 : j;

        const std::string tag = node->tag;
        // A new item or paragraph ends the one still open.
        if (tag == "li")
            close_open("li", {"ul", "ol"});
        else if (tag == "p")
            close_open("p", {"div", "td", "li", "blockquote"});
        // The parent is taken only now, because close_open may have moved current_ up: in
        // "<li>a<li>b" the second item has to join the list, not the first item.
        node->parent = current_;
        // Moving the unique_ptr into the list does not move the node, so this pointer stays good.
        Node* added = node.get();
        current_->children.push_back(std::move(node));
        if (is_raw_text(tag)) {
            // Its content up to its end tag is no markup.
            const std::string end_tag = "</" + tag;
            // Looks for the element's own end tag without regard to case, stepping over a "</"
            // that belongs to something else. If there is none, the element takes the rest of the
            // input. Since the end tag is consumed here, the element is not made current and needs
            // no closing.
            std::size_t end = j;
            while (true) {
                end = html.find("</", end);
                if (end == std::string_view::npos || starts_with_nocase(html.substr(end), end_tag))
                    break;
                end += 2;
            }
            const std::size_t stop = end == std::string_view::npos ? html.size() : end;
            if (stop > j) {
                auto text = std::make_unique<Node>();
                text->text = std::string(html.substr(j, stop - j));
                text->parent = added;
                added->children.push_back(std::move(text));
            }
            if (stop == html.size())
                return stop;
            const std::size_t gt = html.find('>', stop);
            return gt == std::string_view::npos ? html.size() : gt + 1;
        }
        // Past a depth no page needs, elements stay empty, their content
        // going to the element above: the walk recurses once per level.
        if (!is_void(tag) && depth_ < kMaxDepth) {
            // depth_ counts the open elements below the root. It goes up here alone and comes down
            // in leave, so changes to current_ have to pass through one of the two.
            current_ = added;
            ++depth_;
        }
        return j;
    }

    // Ends n together with whatever is still open inside it. n must be current_ or one of its
    // ancestors, or the climb would run past the root. With div, p and b open, leaving p lowers
    // depth_ from 3 to 1 and makes div current.
    void leave(Node* n) {
        for (Node* up = current_; up != n->parent; up = up->parent)
            --depth_;
        current_ = n->parent;
    }

    // Closes `tag` if it is open inside the nearest of `scopes`.
    void close_open(std::string_view tag, std::initializer_list<std::string_view> scopes) {
        // The scopes keep nested structures apart: in "<ul><li>a<ul><li>b" the inner list is
        // reached first, so the outer item stays open.
        for (Node* n = current_; n != nullptr && n->tag != "#root"; n = n->parent) {
            if (n->tag == tag) {
                leave(n);
                return;
            }
            if (std::find(scopes.begin(), scopes.end(), n->tag) != scopes.end())
                return;
        }
    }

    void close(const std::string& tag) {
        // The nearest open element of that name is the one to end, along with those left open
        // inside it: after "<b><i>x</b>y" the "y" stands outside both.
        for (Node* n = current_; n != nullptr && n->tag != "#root"; n = n->parent)
            if (n->tag == tag) {
                leave(n);
                return;
            }
        // An end tag with nothing open to end is left out.
    }

    // Bounds the recursion of Walker::walk, and that of Node's destructor too, since the children
    // are destroyed through their parent.
    static constexpr int kMaxDepth = 256;
    Node* current_ = nullptr;
    int depth_ = 0;
};

// -------------------------------------------------------------- styles --

struct Declaration {
    std::string property;  // lower case
    std::string value;     // trimmed, spaces collapsed
};

// " Color : Dark  Red ;" yields the property "color" and the value "Dark Red": the case of a value
// is kept for the caller to judge. The first colon splits an item, so later ones stay in the
// value, and an item with no colon or no property is passed over.
std::vector<Declaration> parse_style(std::string_view style) {
    std::vector<Declaration> result;
    std::size_t start = 0;
    // The comparison lets an empty last item through, and start then moves past the size, which
    // ends the loop even when no semicolon closes the style.
    while (start <= style.size()) {
        std::size_t end = style.find(';', start);
        if (end == std::string_view::npos)
            end = style.size();
        const std::string_view item = style.substr(start, end - start);
        const std::size_t colon = item.find(':');
        if (colon != std::string_view::npos) {
            Declaration d{lower(trim(item.substr(0, colon))), {}};
            const std::string raw = trim(item.substr(colon + 1));
            for (char c : raw) {
                if (is_space(c)) {
                    if (!d.value.empty() && d.value.back() != ' ')
                        d.value += ' ';
                } else {
                    d.value += c;
                }
            }
            if (!d.property.empty())
                result.push_back(std::move(d));
        }
        start = end + 1;
    }
    return result;
}

// Attributes as compared: names and values, the style split into its
// declarations ("style:color" = "red").
using Signature = std::vector<std::pair<std::string, std::string>>;

// Sorted, so two elements compare equal whatever order their attributes and declarations were
// written in. A div with align=left and style="color: red" gives ("align", "left") and
// ("style:color", "red").
Signature signature_of(const Node& node) {
    Signature s;
    for (const Attribute& a : node.attributes) {
        if (a.name == "style") {
            for (const Declaration& d : parse_style(a.value))
                s.emplace_back("style:" + d.property, d.value);
        } else {
            s.emplace_back(a.name, a.value);
        }
    }
    std::sort(s.begin(), s.end());
    return s;
}

// Returns null when the name is absent. The pointer leads into the signature, so that must outlive
// it.
const std::string* find_in(const Signature& s, std::string_view name) {
    for (const auto& [n, v] : s)
        if (n == name)
            return &v;
    return nullptr;
}

// ------------------------------------------------------------ the rules --

struct Decoration {
    // An element told by its tag and its exact attributes. It serves for the wrappers around a
    // rule's own element and for the finished elements the converter puts before a tag's text.
    std::string tag;
    Signature attributes;
};

struct Rule {
    // Elements the tag opens around its own ([offtopic]'s bare <div>), outermost first.
    std::vector<Decoration> outer;
    // The innermost element around the tag's text, by which match_rule finds this rule.
    std::string tag;
    Signature attributes;         // every one must be there, with its value
    std::string value_attribute;  // the attribute (or "style:…") that carries a value
    std::string value_prefix;     // around the value in HTML
    std::string value_suffix;
    bool value_is_content = false;  // [img]: the value stands between the tags
    std::string opening;            // BBCode, UTF-8; with a value, what goes before it
    std::string opening_after_value;
    std::string closing;
    std::size_t table_order = 0;
};

struct Smiley {
    std::string picture;  // "smilies/smile.gif", the address's end
    std::string code;
};

struct Rules {
    // Match and the cache in converter_takes point at elements of this vector, so it may grow only
    // while make_rules is running.
    std::vector<Rule> rules;
    std::vector<Decoration> decorations;
    std::vector<Smiley> smileys;
};

// Markers to look for in converted samples. The pass table must leave both unchanged, and the
// value must not contain the text, or add_rule_for could not tell where each of them went. The
// value ends in a letter because an open-ended tag may need that for its closing sequence to
// apply.
constexpr std::string_view kSampleText = "zq";
constexpr std::string_view kSampleValue = "qzv";

struct Token {
    enum Kind { Start, End, Text } kind;
    std::unique_ptr<Node> node;  // Start: the element, no children
    std::string text;            // Text; End: the tag
};

// A fragment of HTML as a flat list of tokens (the converter's replacements
// are fragments: a start tag with no end, an end tag with no start).
std::vector<Token> tokenize(std::string_view html) {
    // TreeBuilder cannot be used on a fragment as a whole: it leaves out an end tag with nothing
    // open, and that end tag is just what add_rule_for needs to see.
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] == '<' && i + 1 < html.size() && html[i + 1] == '/') {
            const std::size_t end = html.find('>', i);
            const std::size_t stop = end == std::string_view::npos ? html.size() : end;
            tokens.push_back({Token::End, nullptr, lower(trim(html.substr(i + 2, stop - i - 2)))});
            i = stop + 1;
        } else if (html[i] == '<') {
            std::size_t end = i + 1;
            // A bare value may hold a quote; only '>' outside quotes ends the tag.
            char quote = 0;
            for (; end < html.size(); ++end) {
                const char c = html[end];
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if ((c == '"' || c == '\'') && end > 0 && html[end - 1] == '=') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // The builder is lent a single tag, for the sake of its attribute parsing. What comes
            // back as no element, such as a comment or a stray "<", yields no token.
            const std::string_view tag_text = html.substr(i, std::min(end + 1, html.size()) - i);
            auto root = TreeBuilder().build(tag_text);
            if (!root->children.empty() && !root->children[0]->tag.empty()) {
                auto node = std::move(root->children[0]);
                node->children.clear();
                tokens.push_back({Token::Start, std::move(node), {}});
            }
            i = end + 1;
        } else {
            const std::size_t end = html.find('<', i);
            const std::size_t stop = end == std::string_view::npos ? html.size() : end;
            tokens.push_back({Token::Text, nullptr, std::string(html.substr(i, stop - i))});
            i = stop;
        }
    }
    return tokens;
}

// A sample line through the table, pass after pass, as the converter's
// definition reads (its fast form gives the same bytes; the samples are short).
std::string convert_sample(std::string_view line) {
    // Within one pass the search goes on after the matched text, so a replacement is not scanned
    // again by the pass that wrote it, though later passes do see it. The order of the table is
    // thus part of the result.
    std::string text(line);
    for (const Pass& pass : kPassTable) {
        std::string out;
        std::size_t from = 0;
        for (std::size_t at = text.find(pass.pattern); at != std::string::npos;
             at = text.find(pass.pattern, from)) {
            out.append(text, from, at - from);
            out += pass.replacement;
            from = at + pass.pattern.size();
        }
        out.append(text, from);
        text = std::move(out);
    }
    return text;
}

void add_rule_for(std::string_view pattern, std::size_t order, Rules& rules) {
    // "[font=Arial]" and "[color=" give the names "font" and "color". The pattern must start with
    // a bracket. One that does not end in "]" leaves its value to the writer.
    const std::size_t name_end = pattern.find_first_of("=]");
    const std::string name(pattern.substr(1, name_end - 1));
    const bool open_ended = pattern.back() != ']';

    // Its closing tags as the table has them ("[/list]" and the one after a
    // no-break space); a tag without one (the list item) stands alone.
    std::vector<std::string_view> closings;
    for (std::size_t i = kStageStart[1]; i < kStageStart.back(); ++i) {
        const std::string_view p = kPassTable[i].pattern;
        if (p.ends_with("[/" + name + "]"))
            closings.push_back(p);
    }
    // An empty closing lets the loop below run once for a tag that stands alone.
    if (closings.empty())
        closings.push_back({});

    for (std::string_view closing : closings) {
        // For "[color=" the sample is "[color=qzv]zq[/color]", for "[b]" it is "[b]zq[/b]". The
        // rule is then read off the place where the two markers come out in the HTML.
        std::string sample(pattern);
        if (open_ended)
            sample += std::string(kSampleValue) + "]";
        sample += kSampleText;
        sample += closing;
        const std::vector<Token> tokens = tokenize(convert_sample(sample));

        // The elements open where the sample text stands, and what came before.
        std::vector<const Token*> open;
        std::vector<Decoration> decorations;
        std::size_t text_at = tokens.size();
        std::vector<const Token*> finished;
        for (std::size_t t = 0; t < tokens.size(); ++t) {
            const Token& token = tokens[t];
            if (token.kind == Token::Start) {
                if (is_void(token.node->tag))
                    finished.push_back(&token);
                else
                    open.push_back(&token);
            } else if (token.kind == Token::End) {
                // An end tag that does not fit the innermost open element is ignored. An element
                // that closes at the outermost level before the text is decoration the converter
                // adds by itself. Those nested in it are not recorded, because the walk leaves out
                // a decoration with its whole content.
                if (!open.empty() && open.back()->node->tag == token.text) {
                    if (open.size() == 1)
                        decorations.push_back(
                            {open.back()->node->tag, signature_of(*open.back()->node)});
                    open.pop_back();
                }
            } else if (token.text.find(kSampleText) != std::string::npos &&
                       token.text.find(kSampleValue) == std::string::npos) {
                text_at = t;
                break;
            }
        }

        Rule rule;
        rule.table_order = order;
        const Node* key = nullptr;
        // No text token held the sample text. If an attribute has it, the parts before and after
        // it become the prefix and suffix, and a later match reads the address from that
        // attribute. If none has it, the next closing tag is tried.
        if (text_at == tokens.size()) {
            // The text went into an attribute: [img]'s address.
            for (const Token& token : tokens)
                if (token.kind == Token::Start)
                    for (const Attribute& a : token.node->attributes)
                        if (const std::size_t at = a.value.find(kSampleText);
                            at != std::string::npos) {
                            key = token.node.get();
                            rule.value_attribute = a.name;
                            rule.value_prefix = a.value.substr(0, at);
                            rule.value_suffix = a.value.substr(at + kSampleText.size());
                            rule.value_is_content = true;
                        }
            if (key == nullptr)
                continue;
            rule.opening = table_to_utf8(pattern);
            rule.closing = table_to_utf8(closing);
        } else {
            if (open.empty())
                continue;
            // The innermost open element speaks for the tag, and those around it are kept as outer
            // so that the walk can pass over them without adding anything.
            key = open.back()->node.get();
            for (std::size_t o = 0; o + 1 < open.size(); ++o)
                rule.outer.push_back({open[o]->node->tag, signature_of(*open[o]->node)});
            // After the text, the closing must end the same element.
            if (!closing.empty()) {
                // The closing tag is converted alone to see which element it ends. One that ends
                // another element does not belong to this opening, and the loop goes on to the
                // next: this is how lists that share a name but not a closing tag are told apart.
                const std::vector<Token> after = tokenize(convert_sample(closing));
                if (after.empty() || after[0].kind != Token::End || after[0].text != key->tag)
                    continue;
            }
            rule.opening = table_to_utf8(pattern);
            rule.closing = table_to_utf8(closing);
            if (open_ended) {
                // Where the value went: an attribute or a style declaration.
                const Signature s = signature_of(*key);
                for (const auto& [n, v] : s)
                    if (const std::size_t at = v.find(kSampleValue); at != std::string::npos) {
                        rule.value_attribute = n;
                        rule.value_prefix = v.substr(0, at);
                        rule.value_suffix = v.substr(at + kSampleValue.size());
                    }
                if (rule.value_attribute.empty())
                    continue;
                rule.opening_after_value = "]";
                // The value part of the pattern ("http://") stands before the value in HTML too.
                const std::string in_pattern(pattern.substr(pattern.find('=') + 1));
                if (!rule.value_prefix.ends_with(in_pattern))
                    continue;
            }
        }
        rule.tag = key->tag;
        // The value's attribute is left out, since it differs from one element to the next; what
        // remains must be there for the rule to match.
        for (const auto& entry : signature_of(*key))
            if (entry.first != rule.value_attribute)
                rule.attributes.push_back(entry);
        // Decorations are taken over only once the rule has passed its checks. Several tags may
        // share one, hence the search for an equal entry.
        for (Decoration& d : decorations)
            if (std::none_of(rules.decorations.begin(), rules.decorations.end(),
                             [&](const Decoration& k) {
                                 return k.tag == d.tag && k.attributes == d.attributes;
                             }))
                rules.decorations.push_back(std::move(d));
        rules.rules.push_back(std::move(rule));
        break;  // the first closing that fits
    }
}

Rules make_rules() {
    Rules rules;
    for (std::size_t i = 0; i < kSmileyPassCount; ++i) {
        const std::vector<Token> tokens = tokenize(kPassTable[i].replacement);
        // A smiley is recognised by its picture, so a replacement that does not begin with an
        // element carrying a src is passed over.
        if (tokens.empty() || tokens[0].kind != Token::Start)
            continue;
        const std::string* src = tokens[0].node->attribute("src");
        if (src == nullptr)
            continue;
        std::string picture = *src;
        // The way up is cut off, which leaves an ending that also fits the picture's full address
        // on a page.
        while (picture.starts_with("../"))
            picture = picture.substr(3);
        // Where several codes show the same picture, the one earliest in the table is written
        // back.
        if (std::none_of(rules.smileys.begin(), rules.smileys.end(),
                         [&](const Smiley& k) { return k.picture == picture; }))
            rules.smileys.push_back({picture, table_to_utf8(kPassTable[i].pattern)});
    }
    for (std::size_t i = kStageStart[1]; i < kStageStart.back(); ++i) {
        const std::string_view p = kPassTable[i].pattern;
        // Openings alone make rules. Closing tags are looked up by add_rule_for, and "[]" is no
        // tag.
        if (!p.starts_with("[") || p.starts_with("[/") || p == "[]")
            continue;
        add_rule_for(p, i, rules);
    }
    return rules;
}

const Rules& the_rules() {
    // Built on the first call and only once, even if several threads arrive together. It lives
    // until the program ends, which is what lets matches keep pointers into it.
    static const Rules rules = make_rules();
    return rules;
}

// ---------------------------------------------------------- the output --

class Output {
public:
    // White space is not written when it is met but remembered as one pending space, so "a  \n b"
    // comes out as "a b". Preformatted text keeps its spaces and line feeds, and drops CR so that
    // CR LF is one break.
    void text(std::string_view t, bool preformatted) {
        for (char c : t) {
            if (preformatted) {
                if (c == '\r')
                    continue;
                flush();
                out_ += c;
            } else if (is_space(c)) {
                space_ = true;
            } else {
                // flush comes before the space is looked at, because breaks it writes cancel a
                // pending space.
                flush();
                if (space_ && !at_line_start())
                    out_ += ' ';
                space_ = false;
                out_ += c;
            }
        }
    }
    void markup(std::string_view m) {
        // The list item has an empty closing tag. Returning here keeps it from setting off the
        // pending breaks.
        if (m.empty())
            return;
        flush();
        // A space read before a closing tag is written inside it: "<b>a </b>b" gives "[b]a [/b]b".
        if (space_ && !at_line_start())
            out_ += ' ';
        space_ = false;
        out_ += m;
    }
    void line_break() {
        space_ = false;
        // After "<div>a</div><br>b" one break is owed. flush writes it, trailing_breaks then finds
        // 1, and the result is "a" and "b" on neighbouring lines, with no empty line between them.
        if (need_ > 0) {
            // The break stands for the block's own.
            flush();
            if (trailing_breaks() == 0)
                out_ += '\n';
            return;
        }
        out_ += '\n';
    }
    // At least `lines` line breaks before what comes next (1 a block, 2 a paragraph).
    void block(int lines) { need_ = std::max(need_, lines); }
    // Asks for a space without writing it, so requests in a row make one space and those at a line
    // start or at the end make none.
    void space() { space_ = true; }

    // Breaks and spaces still pending are dropped, and so are those at the end of the text. The
    // string is moved out, so the object is used up afterwards.
    std::string finish() {
        while (!out_.empty() && (out_.back() == '\n' || out_.back() == ' '))
            out_.pop_back();
        return std::move(out_);
    }

private:
    bool at_line_start() const { return out_.empty() || out_.back() == '\n'; }
    int trailing_breaks() const {
        int n = 0;
        for (auto it = out_.rbegin(); it != out_.rend() && *it == '\n'; ++it)
            ++n;
        return n;
    }
    void flush() {
        // Breaks already in place count towards the need: with one there and two owed, one is
        // added. At the very start none are written, so the result does not begin with empty
        // lines, and the need is cleared all the same.
        if (need_ > 0 && !out_.empty()) {
            space_ = false;
            for (int n = trailing_breaks(); n < need_; ++n)
                out_ += '\n';
        }
        need_ = 0;
    }

    std::string out_;
    bool space_ = false;
    // Line breaks owed before the next character or tag. The greatest request wins, so nested
    // blocks that close together do not pile up empty lines.
    int need_ = 0;
};

// ------------------------------------------------------------- the walk --

bool is_block(std::string_view tag) {
    // Table cells are absent on purpose of layout: a row is one line, and the walk parts its cells
    // with a space.
    static constexpr std::string_view kBlocks[] = {
        "div",        "p",       "h1",      "h2",      "h3",         "h4",    "h5",       "h6",
        "ul",         "ol",      "li",      "table",   "tr",         "dl",    "dt",       "dd",
        "section",    "article", "header",  "footer",  "nav",        "aside", "main",     "figure",
        "figcaption", "address", "hr",      "pre",     "blockquote", "form",  "fieldset", "center",
        "body",       "html",    "caption", "details", "summary"};
    return std::find(std::begin(kBlocks), std::end(kBlocks), tag) != std::end(kBlocks);
}

bool is_paragraph(std::string_view tag) {
    return tag == "p" || (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6');
}

// An address that runs code or hides content, whatever its spelling.
bool is_hostile_address(std::string_view address) {
    // Spaces and control characters are removed and letters lowered before the comparison, so
    // "Java\tScript:x" is seen as "javascript:x". The unsigned cast keeps bytes above 127, which a
    // signed char would count as less than a space.
    std::string plain;
    for (char c : address)
        if (static_cast<unsigned char>(c) > ' ')
            plain += lower_ascii(c);
    return plain.starts_with("javascript:") || plain.starts_with("vbscript:") ||
           plain.starts_with("data:") || plain.starts_with("livescript:");
}

// Relies on the lower-case attribute names that the parser stores. An element that answers true is
// not thrown away: walk goes on with it in plain mode, which keeps the words and drops tags, links
// and pictures.
bool is_hostile(const Node& node) {
    for (const Attribute& a : node.attributes) {
        if (a.name.starts_with("on"))
            return true;
        if ((a.name == "href" || a.name == "src" || a.name == "action" || a.name == "formaction" ||
             a.name == "xlink:href") &&
            is_hostile_address(a.value))
            return true;
        if (a.name == "style") {
            const std::string value = lower(a.value);
            if (value.find("expression(") != std::string::npos ||
                value.find("javascript:") != std::string::npos ||
                value.find("url(") != std::string::npos)
                return true;
        }
    }
    return false;
}

// The same look written another way, as the table's own element.
std::string_view equivalent_tag(std::string_view tag) {
    // A tag without an equivalent comes back unchanged, and the walk compares the two to know
    // whether a second lookup is worthwhile.
    if (tag == "strong")
        return "b";
    if (tag == "em" || tag == "cite" || tag == "dfn" || tag == "var")
        return "i";
    if (tag == "ins")
        return "u";
    if (tag == "s" || tag == "del")
        return "strike";
    return tag;
}

// An address as the paste writes it: the bytes that would end or break the
// converter's attribute (a quote, angle brackets, white space, line breaks)
// percent-encoded, so "x.png&quot; onerror=..." stays one address.
std::string encode_address(std::string_view address) {
    // A space becomes "%20" and a double quote "%22". The percent sign itself is left alone, so an
    // address that is already encoded does not change.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(address.size());
    for (const char c : address) {
        if (c == '"' || c == '<' || c == '>' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            out += '%';
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool is_address_attribute(std::string_view name) {
    return name == "href" || name == "src";
}

struct Match {
    // Null when no rule fits; the other members mean nothing then.
    const Rule* rule = nullptr;
    std::string opening;  // with its value, if it has one
    bool has_content = false;
    std::string content;  // stands in for the element's own content
};

std::optional<std::string> take_value(const Rule& rule, const std::string& value) {
    if (!value.starts_with(rule.value_prefix))
        return std::nullopt;
    std::string core = value.substr(rule.value_prefix.size());
    // The converter's own output carries the closing sequence; other pages do not.
    if (!rule.value_suffix.empty() && core.ends_with(rule.value_suffix))
        core.resize(core.size() - rule.value_suffix.size());
    if (core.empty() || core.find_first_of("[]\n\r") != std::string::npos)
        return std::nullopt;
    return core;
}

bool converter_takes_now(const Rule& rule, const std::string& value);

// Whether the converter reads the value back as it stands: a colour must end
// in a letter or a digit, say, or its style attribute is left open.
bool converter_takes(const Rule& rule, const std::string& value) {
    // A page repeats its few colours and addresses' forms; each is tried once.
    thread_local std::map<std::pair<const Rule*, std::string>, bool> known;
    // The rule's address can serve as a key because the rules stay where they are. The cache
    // belongs to the thread, so it needs no lock.
    const auto key = std::make_pair(&rule, value);
    if (const auto it = known.find(key); it != known.end())
        return it->second;
    // Emptying the cache keeps its size bounded; a value that was forgotten is simply tried again.
    if (known.size() > 10'000)
        known.clear();
    return known[key] = converter_takes_now(rule, value);
}

// A round trip: the tag is written with the value, converted, and the resulting attribute compared
// with prefix, value and suffix. A value that some pass would alter, for instance because it
// contains a smiley code, comes back different and is refused. The first element with the rule's
// tag decides.
bool converter_takes_now(const Rule& rule, const std::string& value) {
    const std::string line = rule.opening + value + rule.opening_after_value + "zq" + rule.closing;
    for (const Token& token : tokenize(convert_sample(line))) {
        if (token.kind != Token::Start || token.node->tag != rule.tag)
            continue;
        const Signature s = signature_of(*token.node);
        const std::string* have = find_in(s, rule.value_attribute);
        return have != nullptr && *have == rule.value_prefix + value + rule.value_suffix;
    }
    return false;
}

// The most particular rule the element answers to.
Match match_rule(std::string_view tag, const Signature& s) {
    Match best;
    std::size_t best_size = 0;
    for (const Rule& rule : the_rules().rules) {
        if (rule.tag != tag)
            continue;
        // The element must have what the rule names, compared without case. Whatever else it
        // carries is ignored, so a b with a class is still a "[b]".
        bool all = true;
        for (const auto& [n, v] : rule.attributes) {
            const std::string* have = find_in(s, n);
            if (have == nullptr || lower(*have) != lower(v)) {
                all = false;
                break;
            }
        }
        if (!all)
            continue;
        std::string value;
        // A rule whose value stands between the tags is matched by its fixed attributes alone;
        // emit_rule reads the address later.
        if (!rule.value_attribute.empty() && !rule.value_is_content) {
            const std::string* have = find_in(s, rule.value_attribute);
            if (have == nullptr)
                continue;
            // Encoding comes before the trial, so that the converter is tried with the very
            // characters that will be written.
            std::optional<std::string> v = take_value(rule, *have);
            if (v && is_address_attribute(rule.value_attribute))
                v = encode_address(*v);
            if (!v || !converter_takes(rule, *v))
                continue;
            value = *v;
        }
        // The value counts as one more matched attribute. Between rules of equal size the earlier
        // in the table stays, because the comparison is strict. A rule with no attributes has size
        // 0, which is why the first match is accepted by the null test.
        const std::size_t size = rule.attributes.size() + (rule.value_attribute.empty() ? 0 : 1);
        if (best.rule == nullptr || size > best_size) {
            best = {&rule, rule.opening + value + rule.opening_after_value, false, {}};
            best_size = size;
        }
    }
    return best;
}

// The attributes must be equal in full, unlike in match_rule: an element with one attribute more
// is ordinary content and is kept.
bool is_decoration(const Node& node) {
    const Signature s = signature_of(node);
    for (const Decoration& d : the_rules().decorations)
        if (d.tag == node.tag && d.attributes == s)
            return true;
    return false;
}

// Values that do not begin with "rgb" are returned as they are. An empty result means the colour
// could not be put in hex and is to be dropped.
std::string hex_colour(std::string_view value) {
    // rgb(255, 0, 0) -> #ff0000; the converter needs a value ending in a letter or digit.
    const std::string v = lower(value);
    if (!v.starts_with("rgb"))
        return std::string(value);
    const std::size_t open = v.find('(');
    const std::size_t close = v.find(')');
    if (open == std::string::npos || close == std::string::npos)
        return {};
    std::string out = "#";
    int parts = 0;
    std::string number;
    const auto add = [&] {
        // The empty test makes a comma followed by a space count as one separator. In "rgb(255, 0,
        // 0)" the parts come out as ff, 00 and 00. A fourth part, the alpha of rgba, is ignored
        // when it is a whole number, while a fraction or a percent sign gives up the colour.
        if (parts >= 3 || number.empty())
            return;
        const int n = std::clamp(std::atoi(number.c_str()), 0, 255);
        static constexpr char kHex[] = "0123456789abcdef";
        out += kHex[n / 16];
        out += kHex[n % 16];
        ++parts;
        number.clear();
    };
    for (std::size_t i = open + 1; i < close; ++i) {
        if (std::isdigit(static_cast<unsigned char>(v[i])))
            number += v[i];
        else if (v[i] == ',' || v[i] == ' ')
            add();
        else if (v[i] == '.' || v[i] == '%')
            return {};
    }
    // The last number has no separator after it, so it is added here.
    add();
    return parts == 3 ? out : std::string();
}

// The look another page gives by style, as the table's elements: each a
// one-declaration element matched against the rules.
std::vector<std::pair<std::string, std::string>> wrappers_from_style(const Node& node, bool block) {
    // Pairs of opening and closing tags, outermost first; the caller has to write the closings in
    // reverse order. A look the table has no tag for adds nothing.
    std::vector<std::pair<std::string, std::string>> wrappers;
    const std::string* style = node.attribute("style");
    std::vector<Declaration> declarations =
        style ? parse_style(*style) : std::vector<Declaration>{};
    // The old font attributes are turned into declarations, so they pass through the same cases as
    // a style.
    if (node.tag == "font") {
        if (const std::string* colour = node.attribute("color"))
            declarations.push_back({"color", *colour});
        if (const std::string* face = node.attribute("face"))
            declarations.push_back({"font-family", *face});
    }
    if (const std::string* align = node.attribute("align"); align && block)
        declarations.push_back({"text-align", lower(*align)});
    const auto wrap_as = [&](std::string_view tag, const Signature& s) {
        // The same lookup as for real elements, so a colour gained from a style is also tried on
        // the converter before it is used.
        const Match m = match_rule(tag, s);
        if (m.rule == nullptr)
            return;
        if (m.rule->value_is_content)
            return;
        wrappers.emplace_back(m.opening, m.rule->closing);
    };
    for (const Declaration& d : declarations) {
        const std::string value = lower(d.value);
        if (d.property == "font-weight") {
            // Names other than the two give 0 from atoi and fail the test, while "700" passes it.
            if (value == "bold" || value == "bolder" || std::atoi(value.c_str()) >= 600)
                wrap_as("b", {});
        } else if (d.property == "font-style") {
            if (value == "italic" || value == "oblique")
                wrap_as("i", {});
        } else if (d.property == "text-decoration" || d.property == "text-decoration-line") {
            // Two separate tests, since one declaration may ask for both lines.
            if (value.find("underline") != std::string::npos)
                wrap_as("u", {});
            if (value.find("line-through") != std::string::npos)
                wrap_as("strike", {});
        } else if (d.property == "color") {
            const std::string colour = hex_colour(trim(d.value));
            if (!colour.empty())
                wrap_as("span", {{"style:color", colour}});
        } else if (d.property == "font-family") {
            // The first family named, if the table has it.
            std::string first = d.value.substr(0, d.value.find(','));
            first.erase(std::remove_if(first.begin(), first.end(),
                                       [](char c) { return c == '"' || c == '\''; }),
                        first.end());
            first = trim(first);
            for (const Rule& rule : the_rules().rules) {
                const std::string* family = find_in(rule.attributes, "style:font-family");
                if (rule.tag == "span" && family && lower(*family) == lower(first)) {
                    wrappers.emplace_back(rule.opening, rule.closing);
                    break;
                }
            }
        } else if (d.property == "font-size") {
            // Points as the table gives them; pixels are three quarters of a point.
            double points = 0;
            if (value.ends_with("pt"))
                points = std::atof(value.c_str());
            else if (value.ends_with("px"))
                points = std::atof(value.c_str()) * 0.75;
            // 16px gives 12 points. The small tolerance allows for rounding in the parsed numbers.
            // Other units leave points at 0, and the size is ignored.
            if (points > 0)
                for (const Rule& rule : the_rules().rules) {
                    const std::string* size = find_in(rule.attributes, "style:font-size");
                    if (rule.tag == "span" && size &&
                        std::abs(std::atof(size->c_str()) - points) < 0.01) {
                        wrappers.emplace_back(rule.opening, rule.closing);
                        break;
                    }
                }
        } else if (d.property == "text-align" && block) {
            wrap_as("div", {{"align", value}});
        }
    }
    return wrappers;
}

class Walker {
public:
    // Writes one node and what is below it. `plain` gives up markup for the whole subtree and is
    // handed down as true from then on; `preformatted` likewise stays on inside a pre. The tests
    // run from what drops or replaces an element, through the rules, to the general case.
    void walk(const Node& node, bool plain, bool preformatted) {
        if (node.tag.empty()) {
            out_.text(node.text, preformatted);
            return;
        }
        const std::string& tag = node.tag;
        if (is_dropped(tag))
            return;
        if (tag == "br") {
            out_.line_break();
            return;
        }
        // Hostile markup: its text only, and nothing inside it is followed.
        if (!plain && is_hostile(node))
            plain = true;
        if (plain) {
            if (tag == "img")
                return;
            const bool block = is_block(tag);
            if (block)
                out_.block(is_paragraph(tag) ? 2 : 1);
            for (const auto& child : node.children)
                walk(*child, true, preformatted || tag == "pre");
            if (block)
                out_.block(is_paragraph(tag) ? 2 : 1);
            return;
        }
        // Left out with its content, because the converter will produce it again from the BBCode
        // tag.
        if (is_decoration(node))
            return;

        // Comes before the rules, since a smiley's picture is an img too and could be written as a
        // picture's address.
        if (tag == "img" && emit_smiley(node))
            return;
        // The exact element is tried first, and the looser readings only while nothing has
        // matched, so a form the table knows keeps its own tag. The looser lookups put fixed
        // attributes in place of the element's own.
        const Signature s = signature_of(node);
        Match m = match_rule(tag, s);
        if (m.rule == nullptr && equivalent_tag(tag) != tag)
            m = match_rule(equivalent_tag(tag), {});
        if (m.rule == nullptr && tag == "ol")
            m = match_rule("ol", {{"type", "1"}});
        if (m.rule == nullptr && tag == "pre")
            m = match_rule("div", {{"class", "codemain"}});
        if (m.rule == nullptr && tag == "a")
            m = web_link(node);

        if (m.rule != nullptr) {
            emit_rule(node, m, preformatted || tag == "pre");
            return;
        }
        if (tag == "img")
            return;  // a picture the table cannot name has no text

        if (wraps_a_tag(node, s)) {
            for (const auto& child : node.children)
                walk(*child, false, preformatted);
            return;
        }

        // An element no rule knows still shapes the text: it gives its line breaks, the tags its
        // style amounts to, and its children.
        const bool block = is_block(tag);
        const int lines = is_paragraph(tag) ? 2 : 1;
        // Asked for before the wrappers are written, so the break falls in front of the opening
        // tag and not inside it.
        if (block)
            out_.block(lines);
        if (tag == "td" || tag == "th")
            out_.space();
        const auto wrappers = wrappers_from_style(node, block);
        for (const auto& w : wrappers)
            out_.markup(w.first);
        for (const auto& child : node.children)
            walk(*child, false, preformatted);
        for (auto it = wrappers.rbegin(); it != wrappers.rend(); ++it)
            out_.markup(it->second);
        if (tag == "td" || tag == "th")
            out_.space();
        if (block)
            out_.block(lines);
    }

    std::string finish() { return out_.finish(); }

private:
    // A link of another page the table's own form does not take: a mail
    // address as [email]address[/email], an http or https address as
    // [url=…].
    static Match web_link(const Node& node) {
        const std::string* href = node.attribute("href");
        if (href == nullptr)
            return {};
        const std::string address = encode_address(trim(*href));
        if (address.find_first_of("[]") != std::string::npos)
            return {};
        if (starts_with_nocase(address, "mailto:")) {
            Match m = match_rule("a", {{"href", "mailto:?"}});
            // 7 is the length of "mailto:". The part from the question mark on is cut, so
            // "mailto:name?subject=x" leaves "name". That becomes the content of the tag in place
            // of the link's own text.
            std::string mail = address.substr(7);
            mail = mail.substr(0, mail.find('?'));
            if (m.rule == nullptr || mail.empty())
                return {};
            m.has_content = true;
            m.content = mail;
            return m;
        }
        if (starts_with_nocase(address, "https://") || starts_with_nocase(address, "http://")) {
            for (const Rule& rule : the_rules().rules)
                if (rule.tag == "a" && rule.value_attribute == "href" && !rule.value_is_content) {
                    const std::string name = rule.opening.substr(0, rule.opening.find('=') + 1);
                    return {&rule, name + address + rule.opening_after_value, false, {}};
                }
        }
        return {};
    }

    // An element a tag opens around its own one ([offtopic]'s <div>): it
    // adds nothing, not even a line break, when that element comes first in it.
    static bool wraps_a_tag(const Node& node, const Signature& s) {
        // White space between the wrapper and the element is skipped, as pages are often indented.
        // Other text coming first means this is no wrapper.
        const Node* first = nullptr;
        for (const auto& child : node.children) {
            if (child->tag.empty() && trim(child->text).empty())
                continue;
            first = child.get();
            break;
        }
        if (first == nullptr || first->tag.empty())
            return false;
        for (const Rule& rule : the_rules().rules) {
            if (rule.outer.size() != 1 || rule.outer[0].tag != node.tag ||
                rule.outer[0].attributes != s)
                continue;
            // It is not enough that the inner element matches some rule: it must be the very rule
            // that has this wrapper around it.
            if (match_rule(first->tag, signature_of(*first)).rule == &rule)
                return true;
        }
        return false;
    }

    // A picture of the forum's smileys is its code again.
    bool emit_smiley(const Node& node) {
        const std::string* src = node.attribute("src");
        if (src == nullptr)
            return false;
        for (const Smiley& smiley : the_rules().smileys) {
            // The picture must be the whole address or follow a slash. "a/smilies/smile.gif" fits
            // "smilies/smile.gif", and "mysmilies/smile.gif" does not.
            if (src->ends_with(smiley.picture) &&
                (src->size() == smiley.picture.size() ||
                 (*src)[src->size() - smiley.picture.size() - 1] == '/')) {
                out_.markup(smiley.code);
                return true;
            }
        }
        return false;
    }

    void emit_rule(const Node& node, const Match& m, bool preformatted) {
        const Rule& rule = *m.rule;
        if (rule.value_is_content) {
            // The address is read from the attribute and written between the tags. One that is
            // empty, has brackets the converter could read as tags, or lacks the rule's prefix
            // writes nothing at all.
            const std::string* v = node.attribute(rule.value_attribute);
            if (v == nullptr || v->empty() || v->find_first_of("[]") != std::string::npos)
                return;
            std::string address = trim(*v);
            if (!address.starts_with(rule.value_prefix))
                return;
            address = encode_address(address.substr(rule.value_prefix.size()));
            out_.markup(rule.opening + address + rule.closing);
            return;
        }
        if (m.has_content) {
            out_.markup(m.opening + m.content + rule.closing);
            return;
        }
        // Items start on lines of their own, and so does the closing tag of a list, with a break
        // after it. The breaks are only requested, so an item's end and the list's end together
        // make one.
        const bool list = node.tag == "ul" || node.tag == "ol";
        if (node.tag == "li")
            out_.block(1);
        out_.markup(m.opening);
        // The children go back through walk, so tags inside this one are matched in their turn and
        // the closing tag comes after them.
        for (const auto& child : node.children)
            walk(*child, false, preformatted);
        if (list)
            out_.block(1);
        out_.markup(rule.closing);
        if (list)
            out_.block(1);
    }

    // Shared by the whole walk, so spaces and breaks are settled across element borders. finish
    // empties it, which makes a Walker good for one tree.
    Output out_;
};

}  // namespace

std::string html_to_bbcode(std::string_view html) {
    // A clipboard's HTML may mark the part copied.
    constexpr std::string_view kStart = "<!--StartFragment-->";
    constexpr std::string_view kEnd = "<!--EndFragment-->";
    // Only what lies between the two marks is converted, without the page a clipboard may wrap
    // around it. If the end mark is missing, the rest of the input counts; without a start mark
    // all of it does.
    if (const std::size_t start = html.find(kStart); start != std::string_view::npos) {
        const std::size_t end = html.find(kEnd, start);
        html = html.substr(start + kStart.size(), end == std::string_view::npos
                                                      ? std::string_view::npos
                                                      : end - start - kStart.size());
    }
    const std::unique_ptr<Node> root = TreeBuilder().build(html);
    Walker walker;
    // The root is only a holder named "#root", so the walk begins with its children. One Walker
    // takes them all, which keeps the breaks between them right.
    for (const auto& child : root->children)
        walker.walk(*child, false, false);
    return walker.finish();
}

}  // namespace tagforge::reverse
