/*
 * Turns the editor's text into bytes for the markup check and finds places among the problems it
 * returns. All offsets are shared between the two sides, because each UTF-16 unit becomes exactly
 * one byte. The searches rely on the problems being sorted by start.
 */
#include "markupcheck/CheckedText.h"

#include <algorithm>

namespace markupcheck {

std::string CheckedBytes(QStringView raw) {
    // The size is fixed here and never changes, so a character outside the basic plane, two units
    // long, gives two 0xFF bytes and the offsets after it still agree.
    std::string bytes(std::size_t(raw.size()), '\0');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i].unicode();
        char b;
        if (c < 0x80)
            b = char(c);
        else if (c == 0x00A0)
            b = '\xA0';
        else if (c == 0x2029 || c == 0x2028)
            b = '\n';
        else
            b = '\xFF';
        bytes[std::size_t(i)] = b;
    }
    return bytes;
}

// The cache is handed on to be changed by the check, so no two checks may use one cache at the
// same time.
std::vector<Problem> CheckRaw(QStringView raw, tagforge::check::LineCache* cache) {
    const std::string bytes = CheckedBytes(raw);
    return cache != nullptr ? tagforge::check::CheckMessage(bytes, *cache)
                            : tagforge::check::CheckMessage(bytes);
}

QString EditText(const std::string& bytes) {
    QString text;
    text.reserve(qsizetype(bytes.size()));
    // The cast to unsigned char matters where char is signed: without it 0xA0 would widen to
    // U+FFA0 instead of the no-break space U+00A0.
    for (char b : bytes)
        text += QChar(char16_t(static_cast<unsigned char>(b)));
    return text;
}

std::optional<std::size_t> NextProblem(const std::vector<Problem>& problems, int position) {
    if (problems.empty())
        return std::nullopt;
    // Strictly after: with starts 3, 10 and 20, position 10 gives index 2, and position 20 wraps
    // round to 0. A negative position counts as 0, since the cast would make it huge.
    const auto after =
        std::upper_bound(problems.begin(), problems.end(), std::size_t(std::max(position, 0)),
                         [](std::size_t at, const Problem& p) { return at < p.start; });
    return after == problems.end() ? 0 : std::size_t(after - problems.begin());
}

std::optional<std::size_t> PreviousProblem(const std::vector<Problem>& problems, int position) {
    if (problems.empty())
        return std::nullopt;
    // Strictly before: with starts 3, 10 and 20, position 10 gives index 0, and position 3 wraps
    // round to 2.
    const auto from =
        std::lower_bound(problems.begin(), problems.end(), std::size_t(std::max(position, 0)),
                         [](const Problem& p, std::size_t at) { return p.start < at; });
    return from == problems.begin() ? problems.size() - 1
                                    : std::size_t(from - problems.begin()) - 1;
}

std::optional<std::size_t> ProblemAt(const std::vector<Problem>& problems, int position) {
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const Problem& p = problems[i];
        if (p.start > std::size_t(position))
            break;
        // Start 3 and length 4 match positions 3 to 7. Where two problems touch, the earlier one
        // is found.
        if (std::size_t(position) <= p.start + p.length)
            return i;
    }
    return std::nullopt;
}

Fix FixFor(const Problem& problem, int selectionStart, int selectionEnd) {
    Fix fix = problem.fix;
    // The selection must start at or after the tag's start and reach at least its end. With a tag
    // at 0 of length 3 and a selection from 0 to 8, the closing is inserted at 8.
    if (fix.kind == FixKind::Close && fix.edits.size() == 1 && selectionEnd > selectionStart &&
        std::size_t(selectionStart) >= problem.start &&
        std::size_t(selectionEnd) >= problem.start + problem.length)
        fix.edits.front().start = std::size_t(selectionEnd);
    return fix;
}

QString CountText(std::size_t count) {
    return count == 0 ? QString() : u"Ошибок разметки: "_qs + QString::number(count);
}

}  // namespace markupcheck
