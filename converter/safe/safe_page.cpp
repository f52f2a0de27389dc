#include "safe_page.h"

#include "pass_table.h"
#include "tagforge_core.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

bool IsElementAllowed(std::string_view name) {
    for (const std::string_view allowed : kAllowedElements)
        if (allowed == name)
            return true;
    return false;
}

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

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// digits followed by `unit`
bool IsAmount(std::string_view value, std::string_view unit) {
    if (value.size() <= unit.size() || value.substr(value.size() - unit.size()) != unit)
        return false;
    for (const char c : value.substr(0, value.size() - unit.size()))
        if (!IsDigit(c))
            return false;
    return true;
}

bool IsDeclarationAllowed(std::string_view property, std::string_view value) {
    if (value.empty())
        return false;
    if (property == "color") {
        for (std::size_t i = value[0] == '#' ? 1 : 0; i < value.size(); ++i)
            if (!IsAlnum(value[i]))
                return false;
        return value != "#";
    }
    if (property == "font-family") {
        for (const char c : value)
            if (!IsAlnum(c) && c != ' ')
                return false;
        return true;
    }
    if (property == "font-size")
        return IsAmount(value, "pt");
    if (property == "line-height")
        return IsAmount(value, "%");
    if (property == "height")
        return IsAmount(value, "px");
    return (property == "display" && value == "none") ||
           (property == "overflow" && value == "auto") ||
           (property == "white-space" && value == "pre");
}

// "color: red;" and the like: declarations of the table's properties with
// plain values. No quotes, brackets, slashes or backslashes can pass, so no
// url(), comment, string or escape does.
bool IsAllowedStyle(std::string_view style) {
    bool any = false;
    while (!style.empty()) {
        const std::size_t semicolon = style.find(';');
        const std::string_view declaration = Trim(style.substr(0, semicolon));
        style =
            semicolon == std::string_view::npos ? std::string_view{} : style.substr(semicolon + 1);
        if (declaration.empty())
            continue;
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos ||
            !IsDeclarationAllowed(Trim(declaration.substr(0, colon)),
                                  Trim(declaration.substr(colon + 1))))
            return false;
        any = true;
    }
    return any;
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
        while (p != end) {
            if (state_ == State::Data) {
                p = CopyText(p, end);
            } else if (state_ == State::ValueInQuotes && !discard_) {
                p = CopyValue(p, end);
            } else {
                Feed(*p, true);
                ++p;
            }
        }
    }

    // A pass's replacement.
    void Replacement(std::size_t pass) override;

    // The end of the line: a tag still open is closed here, then the break.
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
        out_ += "<br>";
    }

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

    // Message text up to the next byte that needs escaping, then that byte.
    const char* CopyText(const char* p, const char* end) {
        const char* run = p;
        while (run != end && *run != '<' && *run != '>' && *run != '&')
            ++run;
        out_.append(p, static_cast<std::size_t>(run - p));
        if (run == end)
            return end;
        AppendEscaped(out_, *run);
        return run + 1;
    }

    // An attribute value up to its closing quote.
    const char* CopyValue(const char* p, const char* end) {
        const char* run = p;
        while (run != end && *run != quote_)
            ++run;
        attributes_[attributeCount_ - 1].value.append(p, static_cast<std::size_t>(run - p));
        if (run == end)
            return end;
        state_ = State::AfterQuotedValue;
        return run + 1;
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

    void WriteTag() {
        if (state_ == State::AttributeName)
            EndAttributeName();
        state_ = State::Data;
        if (!IsElementAllowed(name_))
            return;
        out_ += endTag_ ? "</" : "<";
        out_ += name_;
        for (std::size_t k = 0; k < attributeCount_; ++k) {
            const Attribute& attribute = attributes_[k];
            if (!IsValueAllowed(*attribute.allowed, attribute.value))
                continue;
            out_ += ' ';
            out_ += attribute.allowed->name;
            out_ += "=\"";
            for (const char c : attribute.value)
                AppendEscaped(out_, c);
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
                if (c == quote_)
                    state_ = State::AfterQuotedValue;
                else
                    AddToValue(c);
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
    State state_ = State::Data;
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
};

const SafeForms& Forms() {
    static const SafeForms forms = [] {
        SafeForms made;
        for (std::size_t p = 0; p < kPassTable.size(); ++p) {
            SafeLineWriter reader(made.text[p]);
            made.complete[p] = reader.FeedMarkup(kPassTable[p].replacement);
        }
        return made;
    }();
    return forms;
}

void SafeLineWriter::Replacement(std::size_t pass) {
    if (state_ == State::Data && forms_->complete[pass])
        out_ += forms_->text[pass];
    else
        FeedMarkup(kPassTable[pass].replacement);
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

void AppendSafeLine(std::string_view line, std::string& out) {
    SafeLineWriter writer(out, &Forms());
    ConvertLinePieces(line, writer);
    writer.Finish();
}

std::string_view SafePageMaker::Head() {
    made_ = SafePageHead();
    return made_;
}

std::string_view SafePageMaker::Line(std::string& line) {
    made_.clear();
    AppendSafeLine(line, made_);
    return made_;
}

std::string_view SafePageMaker::Tail() {
    return PageTail();
}

}  // namespace tagforge
