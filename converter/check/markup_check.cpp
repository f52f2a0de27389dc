/*
 * Finds the tags, links, pictures and smiley codes of a forum message that would stay plain text
 * or break the page, and offers an edit where it can. Checker::run splits the message into lines
 * and reads each one through the converter's passes, or takes its result from the LineCache;
 * either way the tokens and problems are placed from the line's start. Once they are moved to
 * their place in the message, pair() matches openings with closings across lines on a stack.
 * Reading a line must therefore depend on nothing but its text, and pairing must follow the last
 * line.
 */
#include "markup_check.h"

#include "markup.h"
#include "pass_table.h"
#include "tagforge_core.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tagforge::check {
namespace {

// One byte in Windows-1251. Standing before "[/list]", it makes the closing of a bulleted list;
// without it the closing is a numbered list's.
constexpr char kNoBreakSpace = '\xA0';

// What one pass of the table is to the pairing.
enum class Role : unsigned char {
    Other,          // "[]", the list item: nothing to pair
    Smiley,         // a picture
    Opening,        // a whole opening tag, "[b]", "[font=Arial]"
    Closing,        // "[/b]", the no-break space "[/list]"
    OpenBracket,    // "[color=", "[url=http://": the last stage ends its bracket
    BracketCloser,  // the last stage's "x]" and "]"
};

struct PassInfo {
    Role role = Role::Other;
    std::string_view name;             // "b", "list", "color"
    // Empty when no known tag form has this opening; pair() and closeAbove() then ask for no
    // closing.
    std::string_view expectedClosing;  // for an opening: the closing that ends its element
};

struct Table {
    std::array<PassInfo, kPassTable.size()> passes;
    // A name's position here is Token::nameIndex, which is one byte wide, so the list has to stay
    // below 256 names.
    std::vector<std::string_view> names;           // every tag name, table order
    std::vector<std::string_view> valueOnly;       // names never written without "="
    std::vector<std::string_view> fonts;           // the values of "[font=…]"
    std::vector<std::string_view> smileyInners;    // ":lol:" as "lol"
    // Once imgOpen is set, readImage uses imgClose without testing it, so the pass table has to
    // hold both passes or neither.
    std::optional<std::size_t> imgOpen, imgClose;  // passes
};

std::string_view NameOf(std::string_view pattern) {
    const std::size_t open = pattern.find('[');
    const std::size_t from = open + (pattern.substr(open, 2) == "[/" ? 2 : 1);
    const std::size_t end = pattern.find_first_of("=]", from);
    return pattern.substr(from, (end == std::string_view::npos ? pattern.size() : end) - from);
}

// Derives the roles and the word lists from the converter's own passes and known tag forms, so
// that the check and the conversion agree on what a tag is. The order of the tests in the second
// loop decides the role.
Table MakeTable() {
    Table t;
    for (std::size_t i = 0; i < kSmileyPassCount; ++i) {
        t.passes[i].role = Role::Smiley;
        const std::string_view code = kPassTable[i].pattern;
        // Codes such as ":)" have no word inside and stay out of the list that misspelt codes are
        // compared with.
        if (code.size() > 2 && code.front() == ':' && code.back() == ':')
            t.smileyInners.push_back(code.substr(1, code.size() - 2));
    }
    const std::size_t bracketStage = kStageStart[6];
    for (std::size_t i = kStageStart[1]; i < kPassTable.size(); ++i) {
        const auto& [pattern, replacement] = kPassTable[i];
        PassInfo& info = t.passes[i];
        // The comparison is strict: the pass that starts this stage is left to the tests below,
        // and the short patterns after it, "]" or one character and "]", are the closers.
        if (i > bracketStage && pattern.back() == ']' && pattern.size() <= 2) {
            info.role = Role::BracketCloser;
            continue;
        }
        const std::size_t open = pattern.find('[');
        // These passes keep Role::Other and an empty name, so the reader steps over them.
        if (open == std::string_view::npos || pattern == "[]" || replacement.starts_with("<li"))
            continue;
        info.name = NameOf(pattern);
        if (pattern.substr(open, 2) == "[/")
            info.role = Role::Closing;
        else if (pattern.back() != ']')
            info.role = Role::OpenBracket;
        else
            info.role = Role::Opening;
        if (info.role != Role::Closing) {
            // Openings are matched by their full pattern and not by name, because forms of one tag
            // can close differently: the kinds of list share a name but not a closing.
            for (const markup::TagForm& form : markup::KnownTags())
                if (form.opening == pattern)
                    info.expectedClosing = form.closing;
            // Cuts the 6 bytes of "[font=" and the final "]": "[font=Arial]" has 12 bytes, and 12
            // - 7 leaves the 5 of "Arial".
            if (info.name == "font")
                t.fonts.push_back(pattern.substr(6, pattern.size() - 7));
        }
        if (pattern == "[img]")
            t.imgOpen = i;
        if (pattern == "[/img]")
            t.imgClose = i;
        if (std::find(t.names.begin(), t.names.end(), info.name) == t.names.end())
            t.names.push_back(info.name);
    }
    // A name counts as needing a value when no pass is exactly "[name]". readBracketInText uses
    // this to choose between asking for a value and offering to drop one.
    for (std::string_view name : t.names) {
        const std::string bare = "[" + std::string(name) + "]";
        const bool written =
            std::any_of(kPassTable.begin() + std::ptrdiff_t(kStageStart[1]), kPassTable.end(),
                        [&](const Pass& p) { return p.pattern == bare; });
        if (!written)
            t.valueOnly.push_back(name);
    }
    return t;
}

const Table& TheTable() {
    // Built on the first call and shared afterwards; C++ makes the initialisation of a local
    // static happen once even with several threads calling.
    static const Table table = MakeTable();
    return table;
}

bool Contains(const std::vector<std::string_view>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Tests ASCII ranges by hand, so the answer does not depend on the locale and Windows-1251 letters
// do not count.
bool AsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Folds ASCII capitals alone; a Cyrillic byte comes back unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualFolded(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal takes its length from `a` and would
    // otherwise read past the end of a shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// Edits between two words, a swap of neighbours counting as one, letters
// compared without case.
std::size_t Distance(std::string_view a, std::string_view b) {
    // d[i][j] is the number of edits between the first i letters of `a` and the first j letters of
    // `b`. Row and column 0 are the distances to an empty word: the length of the other one.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // The last two letters of both prefixes are the same pair crossed over, so they cost
            // one edit on top of what precedes them. "qoute" against "quote" comes out as 1 here,
            // where two replacements would make 2.
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
                Lower(a[i - 2]) == Lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The known word `word` was most likely meant as: the same but for capitals,
// or (for words long enough that a slip is not a different word) one or two
// edits away.
std::optional<std::string_view> Resembled(std::string_view word,
                                          const std::vector<std::string_view>& known) {
    // Runs before the length test, so that short names match too: "B" finds "b".
    for (std::string_view k : known)
        if (EqualFolded(word, k))
            return k;
    // In a word under 4 letters a single edit easily gives a different word. The upper limit also
    // keeps Distance's table small, whatever stands in the message.
    if (word.size() < 4 || word.size() > 24)
        return std::nullopt;
    std::optional<std::string_view> best;
    std::size_t bestDistance = 0;
    for (std::string_view k : known) {
        if (k.size() < 3)
            continue;
        // The shorter word sets the allowance. "colour" against "color" has 5 as its smaller size,
        // so one edit is allowed, and one is what it takes.
        const std::size_t allowed = std::min(word.size(), k.size()) >= 6 ? 2 : 1;
        const std::size_t d = Distance(word, k);
        // A strict comparison: of two words equally near, the one earlier in the list wins, so the
        // order of the lists matters.
        if (d <= allowed && (!best || d < bestDistance)) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

// A value quoted for a reason, when it is plain ASCII (the reasons are UTF-8).
std::string Quoted(std::string_view value) {
    // Returns nothing for a value it cannot show. The space in front of the quote belongs to the
    // result, so the sentence around it reads well with the value or without it.
    if (value.empty() || value.size() > 40 || !std::all_of(value.begin(), value.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 && c < 0x7F;
        }))
        return {};
    return " «" + std::string(value) + "»";
}

std::string Bracketed(std::string_view name, bool closing = false) {
    return (closing ? "[/" : "[") + std::string(name) + "]";
}

// ---- one line ----

struct Piece {
    std::size_t start;
    std::size_t length;
    int pass;  // -1: the line's own text
};

class Pieces final : public PieceSink {
public:
    std::vector<Piece> list;
    // Where the next piece begins in the source line. This holds as long as the converter reports
    // the line's pieces from left to right and leaves none out.
    std::size_t at = 0;

    void Text(std::string_view bytes) override {
        list.push_back({at, bytes.size(), -1});
        at += bytes.size();
    }
    void Replacement(std::size_t pass) override {
        // Advances by the length of the pattern, not of its replacement, since positions refer to
        // the text as typed.
        const std::size_t length = kPassTable[pass].pattern.size();
        list.push_back({at, length, int(pass)});
        at += length;
    }
};

// A tag in the message, small: a large text holds millions.
struct Token {
    std::size_t start;  // in the message
    std::uint32_t length;
    std::uint32_t line;
    std::int16_t pass;       // -1 for text the converter leaves alone
    std::uint8_t nameIndex;  // in the table's names
    bool closing;
    // Phantoms still go on the stack and still match, so that the partner of a faulty tag is not
    // reported as well. One made by readOpenBracket keeps its pass; one made by readBracketInText
    // has -1.
    bool phantom;  // text the converter leaves alone, already reported

    std::string_view name() const { return TheTable().names[nameIndex]; }
    // As written, for a closing.
    std::string_view pattern() const {
        return pass < 0 ? std::string_view() : kPassTable[std::size_t(pass)].pattern;
    }
    // For an opening: the closing that ends its element.
    std::string_view expectedClosing() const {
        return pass < 0 ? std::string_view() : TheTable().passes[std::size_t(pass)].expectedClosing;
    }
};

// A name that is not in the table would give an index one past the end, which Token::name() must
// not be asked for. Callers pass names taken from the table.
std::uint8_t NameIndex(std::string_view name) {
    const auto& names = TheTable().names;
    return std::uint8_t(std::find(names.begin(), names.end(), name) - names.begin());
}

struct Line {
    std::string_view text;
    std::size_t start;
    std::size_t number;
};

class Checker {
public:
    Checker(std::string_view message, LineCache::Impl* cache)
        : message_(message), table_(TheTable()), cache_(cache) {}

    std::vector<Problem> run();

private:
    void readLine(const Line& line);
    void readOpenBracket(const Line& line, const std::vector<Piece>& pieces, std::size_t& i);
    void readImage(const Line& line, const std::vector<Piece>& pieces, std::size_t& i);
    void readPlainText(const Line& line, const std::vector<Piece>& pieces);
    void readBracketInText(const Line& line, std::size_t open, std::size_t close);
    void readColonInText(const Line& line, const std::vector<Piece>& pieces, std::size_t at);
    void pair();
    void closeAbove(std::vector<Token>& stack, std::size_t keep, std::size_t before);
    // An offset in the whole message, before the line break. It needs the line's number in the
    // message, so it works on tokens that run() has already placed.
    std::size_t lineEnd(std::size_t number) const {
        return lines_[number].start + lines_[number].text.size();
    }

    // The destination depends on reading_: while a line is read, problems are collected for its
    // cache entry; those found by pair() go straight to the result.
    void add(ProblemKind kind, std::size_t start, std::size_t length, std::size_t line,
             std::string reason, Fix fix = {}) {
        (reading_ ? lineProblems_ : problems_)
            .push_back({kind, start, length, line, std::move(reason), std::move(fix)});
    }
    // For pieces of the tag roles alone: the pass must be 0 or more and must have a name in the
    // table.
    Token token(const Line& line, const Piece& piece, bool closing, bool phantom = false) const {
        const PassInfo& info = table_.passes[std::size_t(piece.pass)];
        return {line.start + piece.start,
                std::uint32_t(piece.length),
                std::uint32_t(line.number),
                std::int16_t(piece.pass),
                NameIndex(info.name),
                closing,
                phantom};
    }

    std::string_view message_;
    const Table& table_;
    std::vector<Line> lines_;
    std::vector<Token> tokens_;
    std::vector<Token> lineTokens_;
    // Spans of the line inside an address or a value, read there already.
    std::vector<std::pair<std::size_t, std::size_t>> consumed_;
    std::vector<Problem> problems_;
    // While a line is read: its problems, placed from its start.
    bool reading_ = false;
    std::vector<Problem> lineProblems_;
    LineCache::Impl* cache_;
};

}  // namespace

struct LineCache::Impl {
    struct Entry {
        std::vector<Token> tokens;
        std::vector<Problem> problems;
        // The generation of the last check that met this line; run() drops entries left behind by
        // the current one.
        unsigned used = 0;
    };
    // Keyed by a copy of the line's text, so entries outlive the message they were read from.
    // Equal lines share one entry.
    std::unordered_map<std::string, Entry> lines;
    unsigned generation = 0;
    std::size_t tokens = 0;  // of the last check
};

namespace {

// Meant to be called once on a Checker: it fills the members from empty and moves the problems out
// at the end.
std::vector<Problem> Checker::run() {
    lines_.reserve(std::size_t(std::count(message_.begin(), message_.end(), '\n')) + 1);
    // CR LF, a lone CR and a lone LF each end a line, as the page splits them.
    for (std::size_t start = 0, number = 0;; ++number) {
        std::size_t end = start;
        while (end < message_.size() && message_[end] != '\n' && message_[end] != '\r')
            ++end;
        if (end == message_.size())
            end = std::string_view::npos;
        // The last line is added even when it is empty, so an empty message has one line and "a"
        // with a line break after it has two.
        if (end == std::string_view::npos) {
            lines_.push_back({message_.substr(start), start, number});
            break;
        }
        lines_.push_back({message_.substr(start, end - start), start, number});
        // CR LF is stepped over as one break. Taken as two, it would put an empty line between the
        // lines and shift the numbers of those that follow.
        start = end + (message_.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    // With a cache, the last check's count and an eighth more is a close guess for a message being
    // edited; without one, a tag for every 16 bytes is assumed. Either is a reservation, not a
    // limit.
    tokens_.reserve(cache_ != nullptr ? cache_->tokens + cache_->tokens / 8 : message_.size() / 16);
    using Entry = LineCache::Impl::Entry;
    const unsigned generation = cache_ != nullptr ? ++cache_->generation : 0;
    for (const Line& line : lines_) {
        Entry fresh;
        Entry* entry = nullptr;
        if (cache_ != nullptr) {
            const auto found = cache_->lines.find(std::string(line.text));
            if (found != cache_->lines.end())
                entry = &found->second;
        }
        if (entry == nullptr) {
            // Read from the line's own start; placed below.
            reading_ = true;
            lineProblems_.clear();
            // Start and number are 0 so that the result fits this text wherever it stands in a
            // message, which is what lets the cache reuse it.
            readLine({line.text, 0, 0});
            reading_ = false;
            fresh.tokens = std::move(lineTokens_);
            fresh.problems = std::move(lineProblems_);
            // A moved-from vector has no specified content, so both are cleared before the next
            // line uses them.
            lineTokens_.clear();
            lineProblems_.clear();
            // The pointer stays valid while later lines are added, because unordered_map does not
            // move its elements when it grows. Without a cache it points to `fresh`, which lives
            // to the end of this round.
            entry =
                cache_ != nullptr
                    ? &cache_->lines.emplace(std::string(line.text), std::move(fresh)).first->second
                    : &fresh;
        }
        entry->used = generation;
        // Works on copies: the entry has to keep its positions from the line's start for the next
        // line or check that uses it.
        for (Token token : entry->tokens) {
            token.start += line.start;
            token.line = line.number;
            tokens_.push_back(token);
        }
        for (Problem problem : entry->problems) {
            problem.start += line.start;
            problem.line = line.number;
            // The edits carry positions of their own. Left unshifted, a fix for a later line would
            // change the beginning of the message.
            for (Edit& edit : problem.fix.edits)
                edit.start += line.start;
            problems_.push_back(std::move(problem));
        }
    }
    if (cache_ != nullptr)
        cache_->tokens = tokens_.size();
    if (cache_ != nullptr)
        std::erase_if(cache_->lines,
                      [generation](const auto& e) { return e.second.used != generation; });
    // Its findings depend on more than one line, so they are worked out anew on each check and are
    // not cached.
    pair();
    // Problems from the lines were added before those from pairing; being stable, the sort keeps
    // that order where two begin at the same place.
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const Problem& a, const Problem& b) { return a.start < b.start; });
    return std::move(problems_);
}

void Checker::readLine(const Line& line) {
    Pieces pieces;
    ConvertLinePieces(line.text, pieces);
    const std::vector<Piece>& list = pieces.list;
    lineTokens_.clear();
    consumed_.clear();
    // readImage and readOpenBracket move `i` to the last piece they have dealt with, or past the
    // end, and the loop goes on after it. Tags inside an address or a value thus give no tokens.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Piece& piece = list[i];
        if (piece.pass < 0)
            continue;
        const PassInfo& info = table_.passes[std::size_t(piece.pass)];
        switch (info.role) {
            case Role::Opening:
                // A picture is settled within its line, so "[img]" gives no token and its "[/img]"
                // is stepped over. A "[/img]" met here has no opening before it and goes to pair()
                // as stray.
                if (table_.imgOpen && std::size_t(piece.pass) == *table_.imgOpen)
                    readImage(line, list, i);
                else
                    lineTokens_.push_back(token(line, piece, false));
                break;
            case Role::Closing:
                lineTokens_.push_back(token(line, piece, true));
                break;
            case Role::OpenBracket:
                readOpenBracket(line, list, i);
                break;
            default:
                break;
        }
    }
    // Has to come after the loop, which fills consumed_; otherwise words inside addresses and
    // values would be reported as tags or smileys.
    readPlainText(line, list);
    // readPlainText appends its phantoms behind the tokens of the loop, while pair() relies on the
    // order of the text.
    std::stable_sort(lineTokens_.begin(), lineTokens_.end(),
                     [](const Token& a, const Token& b) { return a.start < b.start; });
}

// What stands at a piece, for a reason: the code or tag as typed.
std::string PieceText(const Piece& piece) {
    std::string_view pattern = kPassTable[std::size_t(piece.pass)].pattern;
    // The reasons are UTF-8, where the single byte A0 would be invalid.
    if (!pattern.empty() && pattern.front() == kNoBreakSpace)
        pattern.remove_prefix(1);
    return std::string(pattern);
}

bool BadAddressCharacter(char c) {
    return c == '"' || c == '<' || c == '>' || c == ']' || c == ' ' || c == '\t' ||
           c == kNoBreakSpace;
}

void Checker::readImage(const Line& line, const std::vector<Piece>& pieces, std::size_t& i) {
    const Piece& open = pieces[i];
    const std::size_t addressStart = open.start + open.length;
    std::size_t j = i + 1;
    // A "]" does not stop the walk. It becomes part of the address, where BadAddressCharacter
    // finds it and the reason names it.
    while (j < pieces.size() &&
           (pieces[j].pass < 0 ||
            table_.passes[std::size_t(pieces[j].pass)].role == Role::BracketCloser))
        ++j;
    const auto isClose = [&](std::size_t k) {
        // A text piece has pass -1, which turns into the largest size_t and cannot equal a pass of
        // the table.
        return k < pieces.size() && std::size_t(pieces[k].pass) == *table_.imgClose;
    };
    if (isClose(j)) {
        const std::string_view address =
            line.text.substr(addressStart, pieces[j].start - addressStart);
        consumed_.push_back({addressStart, pieces[j].start});
        if (address.empty()) {
            add(ProblemKind::BadParameter, line.start + open.start,
                pieces[j].start + pieces[j].length - open.start, line.number,
                "Нет адреса картинки между [img] и [/img]");
        } else if (std::any_of(address.begin(), address.end(), BadAddressCharacter)) {
            add(ProblemKind::BadParameter, line.start + addressStart, address.size(), line.number,
                "В адресе картинки пробел, кавычка, «<», «>» или «]»: страница сломается");
        }
        i = j;
        return;
    }
    // Something other than text stands at `j`. The closing is looked for beyond it, to tell a
    // spoilt address from a picture left open.
    std::size_t k = j;
    while (k < pieces.size() && !isClose(k))
        ++k;
    if (k < pieces.size()) {
        // A tag or a smiley inside the address ends up inside the picture's src.
        add(ProblemKind::BadParameter, line.start + pieces[j].start, pieces[j].length, line.number,
            "Внутри адреса картинки стоит " + PieceText(pieces[j]) + ": страница сломается");
        consumed_.push_back({addressStart, pieces[k].start});
        i = k;
        return;
    }
    Fix fix{FixKind::Close, "Закрыть тег [img]", {{line.start + line.text.size(), 0, "[/img]"}}};
    add(ProblemKind::Unclosed, line.start + open.start, open.length, line.number,
        "Тег [img] не закрыт в этой строке: всё до конца строки уйдёт в адрес картинки",
        std::move(fix));
    consumed_.push_back({addressStart, line.text.size()});
    // Ends the caller's loop: the rest of the line belongs to the address, so its tags are not
    // read.
    i = pieces.size();
}

void Checker::readOpenBracket(const Line& line, const std::vector<Piece>& pieces, std::size_t& i) {
    const Piece& open = pieces[i];
    const PassInfo& info = table_.passes[std::size_t(open.pass)];
    const std::string_view pattern = kPassTable[std::size_t(open.pass)].pattern;
    const std::size_t nameLength = pattern.find('=') + 1;
    std::size_t j = i + 1;
    while (j < pieces.size() && pieces[j].pass < 0)
        ++j;
    Token opening = token(line, open, false);
    if (j == pieces.size() ||
        table_.passes[std::size_t(pieces[j].pass)].role != Role::BracketCloser) {
        // The tag is broken but goes on the stack, so that its closing further on is not called
        // stray.
        opening.phantom = true;
        lineTokens_.push_back(opening);
        if (j == pieces.size()) {
            add(ProblemKind::BadParameter, line.start + open.start, open.length, line.number,
                "У " + std::string(pattern) + " нет закрывающей «]» в этой строке");
            consumed_.push_back({open.start, line.text.size()});
            i = pieces.size();
            return;
        }
        add(ProblemKind::BadParameter, line.start + pieces[j].start, pieces[j].length, line.number,
            "Внутри параметра " + Bracketed(info.name) + " стоит " + PieceText(pieces[j]) +
                ": параметр сломается");
        // Skips to the "]" that ends the parameter, or to the end of the line, so that what stands
        // inside is neither paired nor reported again.
        std::size_t k = j;
        while (k < pieces.size() &&
               (pieces[k].pass < 0 ||
                table_.passes[std::size_t(pieces[k].pass)].role != Role::BracketCloser))
            ++k;
        consumed_.push_back({open.start, k < pieces.size() ? pieces[k].start + pieces[k].length
                                                           : line.text.size()});
        i = k;
        return;
    }
    const Piece& closer = pieces[j];
    const std::size_t valueStart = open.start + nameLength;
    const std::size_t bracket = closer.start + closer.length - 1;
    const std::string_view value = line.text.substr(valueStart, bracket - valueStart);
    consumed_.push_back({open.start, bracket + 1});
    i = j;
    // Pushed before the value is judged: a wrong colour still opens an element that needs its
    // closing.
    lineTokens_.push_back(opening);
    if (info.name == "color") {
        const auto& colours = PaletteColours();
        // Sizes 4 and 7 count the "#": three or six hex digits. The size test comes first, so an
        // empty value is not indexed.
        const bool hex = (value.size() == 4 || value.size() == 7) && value[0] == '#' &&
                         std::all_of(value.begin() + 1, value.end(), [](char c) {
                             return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                         });
        // The palette is compared with case, so "Red" is reported, and Resembled then offers "red"
        // for it.
        if (hex || Contains(colours, value))
            return;
        Fix fix;
        if (const auto near = Resembled(value, colours)) {
            fix = {FixKind::Replace,
                   "Заменить на [color=" + std::string(*near) + "]",
                   {{line.start + valueStart, value.size(), std::string(*near)}}};
        }
        add(ProblemKind::BadParameter, line.start + valueStart, value.size(), line.number,
            "Цвета" + Quoted(value) + " нет в палитре", std::move(fix));
        return;
    }
    // The link: what follows "http://".
    const std::string_view rest =
        line.text.substr(open.start + pattern.size(), bracket - open.start - pattern.size());
    if (rest.empty()) {
        add(ProblemKind::BadParameter, line.start + open.start, bracket + 1 - open.start,
            line.number, "В ссылке нет адреса");
    } else if (std::any_of(rest.begin(), rest.end(), BadAddressCharacter)) {
        add(ProblemKind::BadParameter, line.start + valueStart, value.size(), line.number,
            "В адресе ссылки пробел, кавычка, «<» или «>»: ссылка сломается");
    }
}

// Text the converter leaves alone: a bracketed word close to a tag, a tag
// with a value it does not take, a code like a smiley's.
void Checker::readPlainText(const Line& line, const std::vector<Piece>& pieces) {
    // A closer's "]" counts as text here, because it may be the one that ends an unknown tag such
    // as "[colr=red]".
    const auto isText = [&](const Piece& p) {
        return p.pass < 0 || table_.passes[std::size_t(p.pass)].role == Role::BracketCloser;
    };
    const auto isConsumed = [&](std::size_t at) {
        return std::any_of(consumed_.begin(), consumed_.end(),
                           [at](const auto& r) { return at >= r.first && at < r.second; });
    };
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (piece.pass >= 0)
            continue;
        for (std::size_t at = piece.start; at < piece.start + piece.length; ++at) {
            const char c = line.text[at];
            if (c == ':' && !isConsumed(at)) {
                readColonInText(line, pieces, at);
                continue;
            }
            if (c != '[' || isConsumed(at))
                continue;
            // The bracket it ends with, and nothing but text between.
            std::size_t k = i;
            std::size_t close = std::string_view::npos;
            // Stops at a tag or a smiley: a bracket with one inside is not taken for a misspelt
            // tag.
            while (k < pieces.size() && isText(pieces[k])) {
                const std::size_t from = k == i ? at + 1 : pieces[k].start;
                // Cutting the line at the end of the piece confines the search to it, while the
                // position found still counts from the line's start.
                const std::size_t found =
                    line.text.substr(0, pieces[k].start + pieces[k].length).find(']', from);
                if (found != std::string_view::npos) {
                    close = found;
                    break;
                }
                ++k;
            }
            // The scan goes on from the next byte and not from `close`. In "[[colr=red]" the first
            // bracket has no name after it and is passed over, and the second is then read.
            if (close != std::string_view::npos)
                readBracketInText(line, at, close);
        }
    }
}

void Checker::readBracketInText(const Line& line, std::size_t open, std::size_t close) {
    const std::string_view inside = line.text.substr(open + 1, close - open - 1);
    const bool closing = inside.starts_with('/');
    const std::size_t nameStart = closing ? 1 : 0;
    std::size_t nameEnd = nameStart;
    while (nameEnd < inside.size() && ((inside[nameEnd] >= 'a' && inside[nameEnd] <= 'z') ||
                                       (inside[nameEnd] >= 'A' && inside[nameEnd] <= 'Z')))
        ++nameEnd;
    // Ordinary text in brackets leaves here: "[1]" has no name, and "[see below]" has a space
    // where "=" or the end has to be.
    if (nameEnd == nameStart || (nameEnd < inside.size() && inside[nameEnd] != '='))
        return;
    const std::string_view name = inside.substr(nameStart, nameEnd - nameStart);
    const bool hasValue = nameEnd < inside.size();
    const std::string_view value = hasValue ? inside.substr(nameEnd + 1) : std::string_view();
    if (closing && hasValue)
        return;
    const std::size_t at = line.start + open;
    const std::size_t length = close + 1 - open;
    // In "[/qoute]" at the start of a line the name is at 2; in "[font=Arail]" the value is at 6.
    // valueAt has a meaning only when there is a value.
    const std::size_t nameAt = line.start + open + 1 + nameStart;
    const std::size_t valueAt = line.start + open + 1 + nameEnd + 1;
    auto phantom = [&](std::string_view known) {
        lineTokens_.push_back({at, std::uint32_t(length), std::uint32_t(line.number), -1,
                               NameIndex(known), closing, true});
    };
    // Compared with case: "[B]" is not known here and goes on to Resembled below, which offers
    // "b".
    if (Contains(table_.names, name)) {
        // The tag is known, the form is not: the converter leaves it as text.
        const auto known = *std::find(table_.names.begin(), table_.names.end(), name);
        phantom(known);
        if (closing)
            return;  // every known closing is a pass of its own
        const std::string tag = "[" + std::string(name) + "=…]";
        if (!hasValue) {
            add(ProblemKind::BadParameter, at, length, line.number,
                "Тегу " + Bracketed(name) + " нужно значение: без него он останется текстом");
        } else if (!Contains(table_.valueOnly, name) && name != "list" && name != "url") {
            Fix fix{FixKind::Replace,
                    "Заменить на " + Bracketed(name),
                    {{at, length, Bracketed(name)}}};
            add(ProblemKind::BadParameter, at, length, line.number,
                "Тег " + Bracketed(name) + " не принимает параметр: " + tag + " останется текстом",
                std::move(fix));
        } else if (name == "size") {
            add(ProblemKind::BadParameter, valueAt, value.size(), line.number,
                "Размера" + Quoted(value) + " нет: поле размера пишет 1–7");
        } else if (name == "font") {
            Fix fix;
            if (const auto near = Resembled(value, table_.fonts))
                fix = {FixKind::Replace,
                       "Заменить на [font=" + std::string(*near) + "]",
                       {{valueAt, value.size(), std::string(*near)}}};
            add(ProblemKind::BadParameter, valueAt, value.size(), line.number,
                "Шрифта" + Quoted(value) + " нет в списке шрифтов", std::move(fix));
        } else if (name == "list") {
            add(ProblemKind::BadParameter, at, length, line.number,
                "Список бывает только [list], [list=1] или [list=i]");
        } else if (name == "url") {
            add(ProblemKind::BadParameter, at, length, line.number,
                value.empty() ? std::string("В [url=] нет адреса")
                              : "Адрес" + Quoted(value) +
                                    " не станет ссылкой: ссылку делает только [url=http://…]");
        } else {
            add(ProblemKind::BadParameter, at, length, line.number,
                "Значения" + Quoted(value) + " у " + Bracketed(name) + " нет");
        }
        return;
    }
    // Without a near name nothing is reported, since the brackets may simply be part of the prose.
    const auto known = Resembled(name, table_.names);
    if (!known)
        return;
    // Takes part in pairing under the name it resembles: in "[qoute]text[/quote]" the closing
    // finds this opening and is not reported as stray.
    phantom(*known);
    // "[colour=red]": the caption shows the value when it can.
    const std::string shown = !hasValue               ? std::string()
                              : Quoted(value).empty() ? std::string("=…")
                                                      : "=" + std::string(value);
    // Replaces the letters of the name and leaves the slash, the value and the brackets as typed:
    // for "[/qoute]" the edit is 5 bytes at 2.
    Fix fix{FixKind::Replace,
            "Заменить на [" + std::string(closing ? "/" : "") + std::string(*known) + shown + "]",
            {{nameAt, name.size(), std::string(*known)}}};
    add(ProblemKind::UnknownTag, at, length, line.number,
        "Тега [" + std::string(closing ? "/" : "") + std::string(name) + (hasValue ? "=…" : "") +
            "] нет на форуме: он останется текстом",
        std::move(fix));
}

void Checker::readColonInText(const Line& line, const std::vector<Piece>& pieces, std::size_t at) {
    // A colon right after a letter or digit does not begin a code, which spares "http:" and times
    // such as "10:30:15".
    if (at > 0 && AsciiAlnum(static_cast<unsigned char>(line.text[at - 1])))
        return;
    std::size_t end = at + 1;
    bool letter = false;
    while (end < line.text.size()) {
        const auto c = static_cast<unsigned char>(line.text[end]);
        if (!(AsciiAlnum(c) || c == '_' || c == '!' || c == '-'))
            break;
        letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        ++end;
    }
    // Asks for a closing colon, at least two characters between and a letter among them, so ":a:"
    // and ":999:" pass without a report.
    if (end >= line.text.size() || line.text[end] != ':' || end - at - 1 < 2 || !letter)
        return;
    // The closing colon must be text too, not the start of a known code.
    const bool colonIsText = std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) {
        return p.pass < 0 && end >= p.start && end < p.start + p.length;
    });
    if (!colonIsText)
        return;
    const std::string_view inner = line.text.substr(at + 1, end - at - 1);
    Fix fix;
    // With no similar code the problem is still reported, but its fix stays empty.
    if (const auto near = Resembled(inner, table_.smileyInners))
        fix = {FixKind::Replace,
               "Заменить на :" + std::string(*near) + ":",
               {{line.start + at + 1, inner.size(), std::string(*near)}}};
    add(ProblemKind::UnknownSmiley, line.start + at, inner.size() + 2, line.number,
        "Смайлика :" + std::string(inner) + ": на форуме нет", std::move(fix));
}

std::string CloseCaption(std::string_view name) {
    return "Закрыть тег " + Bracketed(name);
}

// Takes everything above the first `keep` tokens off the stack, innermost first, and reports what
// was left open. `before` is the position the missing closing must not go beyond.
void Checker::closeAbove(std::vector<Token>& stack, std::size_t keep, std::size_t before) {
    while (stack.size() > keep) {
        const Token open = stack.back();
        stack.pop_back();
        if (open.phantom || open.expectedClosing().empty())
            continue;
        // The end of the opening's own line, unless the closing that forced this comes sooner. In
        // "[b][i]text[/b]" the line ends at 14 but "[/b]" starts at 10, so "[/i]" goes in at 10.
        const std::size_t where = std::min(lineEnd(open.line), before);
        add(ProblemKind::Unclosed, open.start, open.length, open.line,
            "Тег " + Bracketed(open.name()) + " открыт и не закрыт",
            {FixKind::Close,
             CloseCaption(open.name()),
             {{where, 0, std::string(open.expectedClosing())}}});
    }
}

// Walks the tokens in text order with the open tags on a stack. A closing looks for the nearest
// opening of its name; what lies above that opening is misnested or unclosed.
void Checker::pair() {
    std::vector<Token> stack;
    for (std::size_t t = 0; t < tokens_.size(); ++t) {
        const Token& token = tokens_[t];
        if (!token.closing) {
            stack.push_back(token);
            continue;
        }
        // Ends one past the opening found, so that 0 can mean there is none.
        std::size_t k = stack.size();
        while (k > 0 && stack[k - 1].nameIndex != token.nameIndex)
            --k;
        if (k == 0) {
            if (!token.phantom) {
                std::string_view written = token.pattern();
                // The no-break space is dropped from the wording alone; the fix below removes the
                // whole token, that byte included.
                if (written.front() == kNoBreakSpace)
                    written.remove_prefix(1);
                add(ProblemKind::StrayClosing, token.start, token.length, token.line,
                    "Закрывающий " + std::string(written) + " без открывающего",
                    {FixKind::RemoveStray,
                     "Удалить лишний " + std::string(written),
                     {{token.start, token.length, ""}}});
            }
            continue;
        }
        const std::size_t index = k - 1;
        if (index + 1 < stack.size()) {
            const Token& top = stack.back();
            // The later closing of the innermost open tag, to trade places with.
            std::size_t later = t + 1;
            while (later < tokens_.size() && !(tokens_[later].closing && !tokens_[later].phantom &&
                                               tokens_[later].name() == top.name()))
                ++later;
            // If the inner tag is closed further on, the two closings change places:
            // "[b][i]x[/b][/i]" becomes "[b][i]x[/i][/b]". With a phantom on either side, or no
            // such closing, the inner tags are treated as unclosed instead.
            if (later < tokens_.size() && !token.phantom && !top.phantom) {
                const Token& other = tokens_[later];
                add(ProblemKind::Misnested, token.start, token.length, token.line,
                    Bracketed(token.name(), true) + " закрывает " + Bracketed(token.name()) +
                        ", пока открыт " + Bracketed(top.name()) + ", открытый после него",
                    {FixKind::Swap,
                     "Поменять местами",
                     {{token.start, token.length, std::string(other.pattern())},
                      {other.start, other.length, std::string(token.pattern())}}});
                // Takes out the closed tag from the middle and leaves the inner one for its own
                // closing, so one crossing gives one problem.
                stack.erase(stack.begin() + std::ptrdiff_t(index));
                continue;
            }
            closeAbove(stack, index + 1, token.start);
        }
        // The matching opening is on top by now, whether it was there already or closeAbove() has
        // cleared what lay over it.
        const Token open = stack.back();
        stack.pop_back();
        if (open.phantom || token.phantom || open.expectedClosing().empty() ||
            open.expectedClosing() == token.pattern())
            continue;
        if (open.name() == "list") {
            // Here the closing is known to differ from the expected one, so the no-break space is
            // either missing, and is inserted, or is the token's first byte, and is deleted.
            const bool wantsSpace = open.expectedClosing().front() == kNoBreakSpace;
            Fix fix{FixKind::FixListClosing,
                    "Исправить закрытие списка",
                    {wantsSpace ? Edit{token.start, 0, std::string(1, kNoBreakSpace)}
                                : Edit{token.start, 1, ""}}};
            add(ProblemKind::WrongListClosing, token.start, token.length, token.line,
                wantsSpace ? "Маркированный список закрыт как нумерованный: перед [/list] нужен "
                             "неразрывный пробел"
                           : "Нумерованный список закрыт как маркированный: перед [/list] лишний "
                             "неразрывный пробел",
                std::move(fix));
        }
    }
    // `before` is the end of the message, so closings for the tags still open are offered at the
    // end of each opening's own line.
    closeAbove(stack, 0, message_.size());
}

}  // namespace

const std::vector<std::string_view>& PaletteColours() {
    // Lower-case names, compared exactly by readOpenBracket. When a misspelt colour is equally
    // near to two of them, the earlier one is offered.
    static const std::vector<std::string_view> colours = {
        "black",  "dimgray", "gray",     "silver",  "white",     "maroon",    "darkred",
        "red",    "crimson", "deeppink", "pink",    "brown",     "chocolate", "orangered",
        "orange", "gold",    "yellow",   "olive",   "darkgreen", "green",     "seagreen",
        "lime",   "teal",    "cyan",     "skyblue", "royalblue", "blue",      "darkblue",
        "navy",   "indigo",  "purple",   "violet"};
    return colours;
}

// Constructor and destructor are defined here, where Impl is complete, because unique_ptr needs
// the full type to destroy it.
LineCache::LineCache() : impl(std::make_unique<Impl>()) {}
LineCache::~LineCache() = default;

std::vector<Problem> CheckMessage(std::string_view message) {
    return Checker(message, nullptr).run();
}

// Gives the same problems as the call without a cache, but reads only lines the previous check did
// not have. The call changes the cache, so two threads must not use one at the same time.
std::vector<Problem> CheckMessage(std::string_view message, LineCache& cache) {
    return Checker(message, cache.impl.get()).run();
}

// The positions belong to the message that was checked; after any change to the text, check it
// again before applying another fix.
std::string ApplyFix(std::string_view message, const Fix& fix) {
    std::vector<Edit> edits = fix.edits;
    // Applied from the last edit to the first, so that a replacement of another length does not
    // move the places still to be edited. The edits of a fix must not overlap.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.start > b.start; });
    std::string out(message);
    for (const Edit& e : edits)
        out.replace(e.start, e.length, e.text);
    return out;
}

}  // namespace tagforge::check
