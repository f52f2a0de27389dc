#include "safe_line.h"

#include "pass_table.h"
#include "tagforge_core.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tagforge {

namespace {

// ---- The allow-list: what the pass table writes, and nothing else. ----

// How an attribute's value is checked.
enum class Check : std::uint8_t {
    Choice,          // one of the listed words, exactly
    LinkAddress,     // http, https, mailto or relative
    PictureAddress,  // http, https or relative
    Style,           // the table's properties with plain values
    Text,            // any text (escaped when written)
};

struct AllowedAttribute {
    std::string_view element;
    std::string_view name;
    Check check;
    std::string_view choices;  // words separated by one space
};

constexpr std::string_view kAllowedElements[] = {
    "a", "b", "blockquote", "div", "i", "img", "input", "li", "ol", "span", "strike", "u", "ul"};

// The offtopic button's onclick is the one attribute of the table's left
// out: no event handler reaches the safe page, whoever wrote it.
constexpr AllowedAttribute kAllowedAttributes[] = {
    {"a", "href", Check::LinkAddress, {}},
    {"div", "class", Check::Choice, "quotetop quotemain codetop codemain hidetop hidemain"},
    {"div", "align", Check::Choice, "left center right"},
    {"div", "style", Check::Style, {}},
    {"img", "src", Check::PictureAddress, {}},
    {"img", "border", Check::Choice, "0"},
    {"input", "value", Check::Text, {}},
    {"input", "class", Check::Choice, "bginput"},
    {"input", "type", Check::Choice, "submit"},
    {"ol", "type", Check::Choice, "1 i"},
    {"span", "style", Check::Style, {}},
};

// A tag keeps at most this many attributes: the allowed ones of its element.
constexpr std::size_t MostAttributes() {
    std::size_t most = 0;
    for (const AllowedAttribute& a : kAllowedAttributes) {
        std::size_t count = 0;
        for (const AllowedAttribute& b : kAllowedAttributes)
            count += a.element == b.element ? 1 : 0;
        most = count > most ? count : most;
    }
    return most;
}

constexpr std::size_t kNoElement = std::size(kAllowedElements);

// The element's place in kAllowedElements, kNoElement when it is not there.
std::size_t ElementIndex(std::string_view name) {
    for (std::size_t k = 0; k < std::size(kAllowedElements); ++k)
        if (kAllowedElements[k] == name)
            return k;
    return kNoElement;
}

// Elements without content, never closed.
bool IsVoid(std::size_t element) {
    return kAllowedElements[element] == "img" || kAllowedElements[element] == "input";
}

// C0 control bytes but the tab: dropped from the page. Some encodings read
// one as the start of a sequence that swallows the markup after it (ESC in
// iso-2022-jp eats a quote).
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t';
}

// A tag the writer wrote, as the element stack sees it.
struct TagEvent {
    bool end;
    std::uint8_t element;
};

// A piece of a pass's safe form: text (void tags included), or a tag that
// opens or closes an element, with where its bytes lie in the form.
struct FormPiece {
    enum class Kind : std::uint8_t { Text, Open, Close };
    Kind kind;
    std::uint8_t element;
    std::uint32_t from;
    std::uint32_t to;
};

const AllowedAttribute* FindAttribute(std::string_view element, std::string_view name) {
    for (const AllowedAttribute& allowed : kAllowedAttributes)
        if (allowed.element == element && allowed.name == name)
            return &allowed;
    return nullptr;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAlnum(char c) {
    return IsDigit(c) || IsLetter(c);
}

bool IsChoice(std::string_view value, std::string_view choices) {
    while (!choices.empty()) {
        const std::size_t space = choices.find(' ');
        if (choices.substr(0, space) == value)
            return true;
        choices = space == std::string_view::npos ? std::string_view{} : choices.substr(space + 1);
    }
    return false;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != lower[i])
            return false;
    }
    return true;
}

// An address with no scheme is relative to the page; one with a scheme must
// name one of the allowed ones exactly. Whatever the browser would strip or
// decode first (spaces, tabs, entities) makes the scheme fail the match, so
// "java\tscript:" and "&#106;avascript:" never pass as a scheme.
bool IsAllowedAddress(std::string_view value, bool mailto) {
    const std::size_t end = value.find_first_of(":/?#");
    if (end == std::string_view::npos || value[end] != ':')
        return true;
    const std::string_view scheme = value.substr(0, end);
    return EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https") ||
           (mailto && EqualsIgnoringCase(scheme, "mailto"));
}

// The palette's colours, the names the colour tags are written with.
constexpr std::string_view kPaletteColours[] = {
    "black",   "dimgray",   "gray",      "silver",   "white",     "maroon",    "darkred", "red",
    "crimson", "deeppink",  "pink",      "brown",    "chocolate", "orangered", "orange",  "gold",
    "yellow",  "olive",     "darkgreen", "green",    "seagreen",  "lime",      "teal",    "cyan",
    "skyblue", "royalblue", "blue",      "darkblue", "navy",      "indigo",    "purple",  "violet"};

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A palette name (in any case) or #rrggbb: what a reader can see. No
// "transparent", no colour of the text's own making.
bool IsColour(std::string_view value) {
    if (value.size() == 7 && value[0] == '#') {
        for (const char c : value.substr(1))
            if (!IsHexDigit(c))
                return false;
        return true;
    }
    for (const std::string_view name : kPaletteColours)
        if (EqualsIgnoringCase(value, name))
            return true;
    return false;
}

bool ConsumePrefix(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Exactly the style forms the tags write: a colour, a font, one of the size
// box's sizes, the offtopic's hidden part, the code box. A colour tag's value
// is the message's own, so only its colour is free; whatever else it carries
// ("transparent", "display:none", "font-size:3000pt") fails the match. No
// quote, bracket, slash or backslash can pass, so no url(), comment, string
// or escape does.
bool IsAllowedStyle(std::string_view style) {
    if (ConsumePrefix(style, "color: ")) {
        if (!style.empty() && style.back() == ';')
            style.remove_suffix(1);  // a value cut short by a quote has none
        return IsColour(style);
    }
    if (ConsumePrefix(style, "font-family: ")) {
        if (style.empty() || style.back() != ';')
            return false;
        style.remove_suffix(1);
        if (style.empty())
            return false;
        for (const char c : style)
            if (!IsAlnum(c) && c != ' ')
                return false;
        return true;
    }
    if (ConsumePrefix(style, "font-size: ")) {
        for (const std::string_view size : {"8", "10", "12", "14", "18", "24", "36"})
            if (style.substr(0, size.size()) == size &&
                style.substr(size.size()) == "pt; line-height: 100%;")
                return true;
        return false;
    }
    return style == "display: none;" || style == "overflow: auto; height: 200px; white-space: pre;";
}

bool IsValueAllowed(const AllowedAttribute& allowed, std::string_view value) {
    switch (allowed.check) {
        case Check::Choice:
            return IsChoice(value, allowed.choices);
        case Check::LinkAddress:
            return IsAllowedAddress(value, true);
        case Check::PictureAddress:
            return IsAllowedAddress(value, false);
        case Check::Style:
            return IsAllowedStyle(value);
        case Check::Text:
            return true;
    }
    return false;
}

// ---- Reading the converted line as a browser reads the normal page. ----

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

void AppendEscaped(std::string& out, char c) {
    switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
    }
}

struct SafeForms;

std::atomic<bool> shortcuts{true};

// The bytes message text stops at: the ones escaped and the ones dropped.
constexpr std::array<bool, 256> kSpecialInText = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 0x20; ++c)
        special[c] = c != '\t';
    special['<'] = special['>'] = special['&'] = true;
    return special;
}();

// The first byte of [p, end) that message text stops at, or end. Text runs
// hundreds of bytes between two tags and mostly holds none of them, so it is
// searched sixteen bytes at a time.
const char* FindSpecialInText(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i amp = _mm_set1_epi8('&');
    const auto stops = [&](const char* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // v <= 0x1F, unsigned: the minimum of the two is v itself.
        const __m128i control = _mm_andnot_si128(_mm_cmpeq_epi8(v, tab),
                                                 _mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v));
        const __m128i markup = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)), _mm_cmpeq_epi8(v, amp));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, markup)));
    };
    if (end - p >= 16) {
        for (; end - p >= 16; p += 16)
            if (const unsigned mask = stops(p); mask != 0)
                return p + __builtin_ctz(mask);
        // The last bytes in a block that ends with the run, the bytes
        // already searched masked out.
        const auto searched = static_cast<unsigned>(16 - (end - p));
        if (const unsigned mask = stops(end - 16) >> searched; mask != 0)
            return p + __builtin_ctz(mask);
        return end;
    }
#endif
    while (p != end && !kSpecialInText[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// A tokenizer after the HTML standard's tag states, with one difference: a
// "<" opens a tag only where a pass wrote it. Every tag it reads is written
// again through the allow-list; text is written escaped. Only the allowed
// attributes' values are kept while a tag is read (the first of each name,
// as a browser keeps), so a tag of a million attributes costs no more than
// its bytes.
class SafeLineWriter : public PieceSink {
public:
    explicit SafeLineWriter(std::string& out, const SafeForms* forms = nullptr)
        : out_(out), forms_(forms) {}

    // The message's own bytes.
    void Text(std::string_view bytes) override {
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        if (!shortcuts_) {
            for (; p != end; ++p) {
                if (state_ == State::Data && !kSpecialInText[static_cast<unsigned char>(*p)])
                    out_ += *p;  // a quote in text stays as it is
                else if (!IsControl(*p))
                    Feed(*p, true);
            }
            return;
        }
        while (p != end) {
            if (state_ == State::Data) {
                p = CopyText(p, end);
            } else if (state_ == State::ValueInQuotes && !discard_) {
                p = CopyValue(p, end);
            } else if (state_ == State::ValueUnquoted && !IsSpace(*p) && *p != '>') {
                p = CopyUnquoted(p, end);
            } else {
                if (!IsControl(*p))
                    Feed(*p, true);
                ++p;
            }
        }
    }

    // A pass's replacement.
    void Replacement(std::size_t pass) override;

    // The end of the line: a tag still open is closed here, then every
    // element the line opened, then the break.
    void Finish() {
        switch (state_) {
            case State::Data:
                break;
            case State::TagOpen:
                out_ += "&lt;";
                break;
            case State::EndTagOpen:
                out_ += "&lt;/";
                break;
            default:
                WriteTag();
        }
        state_ = State::Data;
        while (!open_.empty()) {
            WriteEndTag(open_.back());
            open_.pop_back();
        }
        out_ += "<br>";
    }

    // The tags written so far, while the forms are made.
    std::vector<TagEvent>& Events() { return events_; }
    // The same with the text around them, as pieces of what was written.
    std::vector<FormPiece>& Pieces() { return pieces_; }
    // The pass's form is complete: the text after its last tag is a piece.
    void EndPieces() { NotePiece(out_.size()); }

    // A complete pass's form where its tags do not fit the elements open:
    // what reading it byte by byte gives, piece by piece. A closing tag
    // closes the innermost element of its name, or is left out.
    void WritePieces(std::string_view form, const std::vector<FormPiece>& pieces) {
        for (const FormPiece& piece : pieces) {
            switch (piece.kind) {
                case FormPiece::Kind::Open:
                    open_.push_back(piece.element);
                    [[fallthrough]];
                case FormPiece::Kind::Text:
                    out_.append(form.substr(piece.from, piece.to - piece.from));
                    break;
                case FormPiece::Kind::Close:
                    CloseElement(piece.element);
                    break;
            }
        }
    }

    // Whether a pass's tags fit the elements open now (its closing tags
    // close the innermost ones); if so, the stack takes them.
    bool TakeIfBalanced(const std::vector<TagEvent>& events) {
        std::size_t depth = open_.size();
        std::array<std::uint8_t, 8> opened{};
        std::size_t openedCount = 0;
        for (const TagEvent& event : events) {
            if (!event.end) {
                if (openedCount == opened.size())
                    return false;
                opened[openedCount++] = event.element;
            } else if (openedCount > 0) {
                if (opened[--openedCount] != event.element)
                    return false;
            } else {
                if (depth == 0 || open_[depth - 1] != event.element)
                    return false;
                --depth;
            }
        }
        open_.resize(depth);
        open_.insert(open_.end(), opened.begin(), opened.begin() + openedCount);
        return true;
    }

    bool InQuotedValue() const { return state_ == State::ValueInQuotes; }

    // Feeds a pass's bytes one by one. True when the reader ends in text.
    bool FeedMarkup(std::string_view markup) {
        for (const char c : markup)
            Feed(c, false);
        return state_ == State::Data;
    }

private:
    enum class State : std::uint8_t {
        Data,
        TagOpen,
        EndTagOpen,
        TagName,
        BeforeAttributeName,
        AttributeName,
        AfterAttributeName,
        BeforeAttributeValue,
        ValueInQuotes,
        ValueUnquoted,
        AfterQuotedValue,
        SelfClosing,
    };

    struct Attribute {
        const AllowedAttribute* allowed;
        std::string value;
    };

    // Message text up to the next byte that needs escaping or dropping, then
    // that byte.
    const char* CopyText(const char* p, const char* end) {
        const char* const run = FindSpecialInText(p, end);
        out_.append(p, static_cast<std::size_t>(run - p));
        if (run == end)
            return end;
        if (!IsControl(*run))
            AppendEscaped(out_, *run);
        return run + 1;
    }

    // An attribute value up to its closing quote.
    const char* CopyValue(const char* p, const char* end) {
        const char* run = p;
        std::string& value = attributes_[attributeCount_ - 1].value;
        while (run != end) {
            const char c = *run;
            if (c == quote_) {
                value.append(p, static_cast<std::size_t>(run - p));
                Feed(c, true);
                return run + 1;
            }
            if (IsControl(c)) {
                value.append(p, static_cast<std::size_t>(run - p));
                p = run + 1;
            }
            ++run;
        }
        value.append(p, static_cast<std::size_t>(run - p));
        return end;
    }

    // An unquoted attribute value up to the byte that ends it, which is left
    // for Feed; control bytes are dropped.
    const char* CopyUnquoted(const char* p, const char* end) {
        const char* run = p;
        while (run != end) {
            const char c = *run;
            if (IsControl(c)) {
                AddRun(p, run);
                p = run + 1;
            } else if (IsSpace(c) || c == '>') {
                break;
            }
            ++run;
        }
        AddRun(p, run);
        return run;
    }

    void AddRun(const char* from, const char* to) {
        if (!discard_ && from != to)
            attributes_[attributeCount_ - 1].value.append(from,
                                                          static_cast<std::size_t>(to - from));
    }

    void StartTag(bool end, char first) {
        endTag_ = end;
        name_.assign(1, Lower(first));
        attributeCount_ = 0;
        state_ = State::TagName;
    }

    void StartAttribute(char first) {
        attributeName_.assign(1, Lower(first));
        state_ = State::AttributeName;
    }

    // The name is complete: keep the attribute only if it is allowed here
    // and the first of its name.
    void EndAttributeName() {
        discard_ = true;
        if (endTag_)
            return;
        const AllowedAttribute* allowed = FindAttribute(name_, attributeName_);
        if (allowed == nullptr)
            return;
        for (std::size_t k = 0; k < attributeCount_; ++k)
            if (attributes_[k].allowed == allowed)
                return;
        attributes_[attributeCount_].allowed = allowed;
        attributes_[attributeCount_].value.clear();
        ++attributeCount_;
        discard_ = false;
    }

    void AddToValue(char c) {
        if (!discard_)
            attributes_[attributeCount_ - 1].value += c;
    }

    void WriteEndTag(std::size_t element) {
        out_ += "</";
        out_ += kAllowedElements[element];
        out_ += '>';
    }

    void WriteTag() {
        if (state_ == State::AttributeName)
            EndAttributeName();
        state_ = State::Data;
        bracketEnds_ = false;
        const std::size_t element = ElementIndex(name_);
        if (element == kNoElement)
            return;
        const std::size_t tagFrom = out_.size();
        if (forms_ == nullptr) {
            // Making the forms: the pass's tags as written, noted for the stack.
            if (!IsVoid(element))
                events_.push_back({endTag_, static_cast<std::uint8_t>(element)});
            NotePiece(tagFrom);
            if (!IsVoid(element))
                pieces_.push_back({endTag_ ? FormPiece::Kind::Close : FormPiece::Kind::Open,
                                   static_cast<std::uint8_t>(element), 0, 0});
        } else if (endTag_) {
            CloseElement(element);
            return;
        } else if (!IsVoid(element)) {
            open_.push_back(static_cast<std::uint8_t>(element));
        }
        WriteTagBytes();
        if (forms_ == nullptr && !IsVoid(element)) {
            pieces_.back().from = static_cast<std::uint32_t>(tagFrom);
            pieces_.back().to = static_cast<std::uint32_t>(out_.size());
            notedTo_ = out_.size();
        }
    }

    // Closes the innermost element of its name and everything inside it;
    // one that is not open is left out.
    void CloseElement(std::size_t element) {
        std::size_t depth = open_.size();
        while (depth > 0 && open_[depth - 1] != element)
            --depth;
        if (depth == 0)
            return;
        while (open_.size() >= depth) {
            WriteEndTag(open_.back());
            open_.pop_back();
        }
    }

    // Making the forms: what was written since the last tag noted is text.
    void NotePiece(std::size_t upTo) {
        if (upTo > notedTo_)
            pieces_.push_back({FormPiece::Kind::Text, 0, static_cast<std::uint32_t>(notedTo_),
                               static_cast<std::uint32_t>(upTo)});
        notedTo_ = upTo;
    }

    // A value escaped, in runs between the bytes that need it.
    void AppendEscapedValue(std::string_view value) {
        std::size_t from = 0;
        for (std::size_t k = 0; k < value.size(); ++k) {
            const char c = value[k];
            if (c == '<' || c == '>' || c == '&' || c == '"') {
                out_.append(value.substr(from, k - from));
                AppendEscaped(out_, c);
                from = k + 1;
            }
        }
        out_.append(value.substr(from));
    }

    void WriteTagBytes() {
        out_ += endTag_ ? "</" : "<";
        out_ += name_;
        for (std::size_t k = 0; k < attributeCount_; ++k) {
            const Attribute& attribute = attributes_[k];
            if (!IsValueAllowed(*attribute.allowed, attribute.value))
                continue;
            out_ += ' ';
            out_ += attribute.allowed->name;
            out_ += "=\"";
            AppendEscapedValue(attribute.value);
            out_ += '"';
        }
        out_ += '>';
    }

    // One byte; `fromMessage` tells the message's own bytes from a pass's.
    void Feed(char c, bool fromMessage) {
        switch (state_) {
            case State::Data:
                if (c == '<' && !fromMessage)
                    state_ = State::TagOpen;
                else
                    AppendEscaped(out_, c);
                return;
            case State::TagOpen:
                if (IsLetter(c)) {
                    StartTag(false, c);
                } else if (c == '/') {
                    state_ = State::EndTagOpen;
                } else {
                    out_ += "&lt;";
                    state_ = State::Data;
                    Feed(c, fromMessage);
                }
                return;
            case State::EndTagOpen:
                if (IsLetter(c)) {
                    StartTag(true, c);
                } else if (c == '>') {
                    state_ = State::Data;
                } else {
                    out_ += "&lt;/";
                    state_ = State::Data;
                    Feed(c, fromMessage);
                }
                return;
            case State::TagName:
                if (IsSpace(c))
                    state_ = State::BeforeAttributeName;
                else if (c == '/')
                    state_ = State::SelfClosing;
                else if (c == '>')
                    WriteTag();
                else
                    name_ += Lower(c);
                return;
            case State::BeforeAttributeName:
                if (IsSpace(c))
                    return;
                if (c == '/' || c == '>') {
                    state_ = State::AfterAttributeName;
                    Feed(c, fromMessage);
                } else {
                    StartAttribute(c);
                }
                return;
            case State::AttributeName:
                if (IsSpace(c) || c == '/' || c == '>') {
                    EndAttributeName();
                    state_ = State::AfterAttributeName;
                    Feed(c, fromMessage);
                } else if (c == '=') {
                    EndAttributeName();
                    state_ = State::BeforeAttributeValue;
                } else {
                    attributeName_ += Lower(c);
                }
                return;
            case State::AfterAttributeName:
                if (IsSpace(c))
                    return;
                if (c == '/')
                    state_ = State::SelfClosing;
                else if (c == '=')
                    state_ = State::BeforeAttributeValue;
                else if (c == '>')
                    WriteTag();
                else
                    StartAttribute(c);
                return;
            case State::BeforeAttributeValue:
                if (IsSpace(c))
                    return;
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::ValueInQuotes;
                } else if (c == '>') {
                    WriteTag();
                } else {
                    state_ = State::ValueUnquoted;
                    Feed(c, fromMessage);
                }
                return;
            case State::ValueInQuotes:
                if (c == quote_) {
                    state_ = State::AfterQuotedValue;
                    bracketEnds_ = false;
                } else {
                    AddToValue(c);
                }
                return;
            case State::ValueUnquoted:
                if (IsSpace(c))
                    state_ = State::BeforeAttributeName;
                else if (c == '>')
                    WriteTag();
                else
                    AddToValue(c);
                return;
            case State::AfterQuotedValue:
                if (IsSpace(c)) {
                    state_ = State::BeforeAttributeName;
                } else if (c == '/') {
                    state_ = State::SelfClosing;
                } else if (c == '>') {
                    WriteTag();
                } else {
                    state_ = State::BeforeAttributeName;
                    Feed(c, fromMessage);
                }
                return;
            case State::SelfClosing:
                if (c == '>') {
                    WriteTag();
                } else {
                    state_ = State::BeforeAttributeName;
                    Feed(c, fromMessage);
                }
                return;
        }
    }

    std::string& out_;
    const SafeForms* forms_;  // null while the forms themselves are made
    const bool shortcuts_ = shortcuts.load(std::memory_order_relaxed);
    State state_ = State::Data;
    // In a colour's value, which a lone "]" ends (a colour the passes know
    // ends with one of the passes that close the value).
    bool bracketEnds_ = false;
    std::vector<std::uint8_t> open_;  // elements open, innermost last
    std::vector<TagEvent> events_;    // while the forms are made
    std::vector<FormPiece> pieces_;   // the same
    std::size_t notedTo_ = 0;         // the end of the last piece noted
    bool endTag_ = false;
    bool discard_ = true;  // the value being read belongs to no kept attribute
    char quote_ = '"';
    std::string name_;
    std::string attributeName_;
    std::array<Attribute, MostAttributes()> attributes_{};
    std::size_t attributeCount_ = 0;
};

// What each pass's replacement becomes when it stands in text, and whether
// it leaves the reader in text again (every pass but the few that open a tag
// for the message to fill). Those are written at once, without reading.
struct SafeForms {
    std::array<std::string, kPassTable.size()> text;
    std::array<bool, kPassTable.size()> complete{};
    std::array<std::vector<TagEvent>, kPassTable.size()> events;
    std::array<std::vector<FormPiece>, kPassTable.size()> pieces;
    // Whose replacement opens a value the message fills up to its "]".
    std::array<bool, kPassTable.size()> valueEndsAtBracket{};
    std::size_t bracketPass = kPassTable.size();  // the lone "]"
};

const SafeForms& Forms() {
    static const SafeForms forms = [] {
        SafeForms made;
        for (std::size_t p = 0; p < kPassTable.size(); ++p) {
            SafeLineWriter reader(made.text[p]);
            made.complete[p] = reader.FeedMarkup(kPassTable[p].replacement);
            reader.EndPieces();
            made.events[p] = std::move(reader.Events());
            made.pieces[p] = std::move(reader.Pieces());
            const std::string_view pattern = kPassTable[p].pattern;
            made.valueEndsAtBracket[p] =
                !made.complete[p] && pattern.back() == '=' && reader.InQuotedValue();
            if (pattern == "]")
                made.bracketPass = p;
        }
        return made;
    }();
    return forms;
}

void SafeLineWriter::Replacement(std::size_t pass) {
    if (bracketEnds_ && pass == forms_->bracketPass && state_ == State::ValueInQuotes) {
        // The colour tag ended without a pass to close its value: the value
        // is dropped, the tag and the text after it stay.
        if (!discard_)
            --attributeCount_;
        WriteTag();
        return;
    }
    if (state_ == State::Data && forms_->complete[pass] && shortcuts_) {
        if (TakeIfBalanced(forms_->events[pass]))
            out_ += forms_->text[pass];
        else
            WritePieces(forms_->text[pass], forms_->pieces[pass]);
        return;
    }
    FeedMarkup(kPassTable[pass].replacement);
    if (forms_->valueEndsAtBracket[pass] && state_ == State::ValueInQuotes)
        bracketEnds_ = true;
}

}  // namespace

std::string SafePageHead() {
    const std::string_view head = PageHead();
    const std::size_t firstLine = head.find("\r\n") + 2;
    std::string safe(head.substr(0, firstLine));
    safe += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    safe += kSafePagePolicy;
    safe += "\">\r\n";
    safe += head.substr(firstLine);
    return safe;
}

void UseSafeLineShortcutsForTesting(bool use) {
    shortcuts.store(use, std::memory_order_relaxed);
}

void AppendSafeLine(std::string_view line, std::string& out) {
    SafeLineWriter writer(out, &Forms());
    ConvertLinePieces(line, writer);
    writer.Finish();
}

}  // namespace tagforge
