/*
 * Counts characters and words line by line: CountText cuts a text at its breaks and sums CountLine
 * over the pieces, and the caption functions word the results. CountLine passes over a line twice,
 * because markup adds to the characters but not to the words.
 */
#include "counts/TextCounts.h"

#include "platform/Cp1251.h"
#include "widgets/MarkupInText.h"

#include <vector>

namespace {

qsizetype SentLength(char32_t codePoint) {
    if (codePoint < 0x10000 && cp1251::FromUnicode(QChar(char16_t(codePoint))).has_value())
        return 1;
    // "&#" digits ";"
    return 3 + QString::number(quint32(codePoint)).size();
}

bool JoinsWords(QChar c) {
    return c == u'\'' || c == u'\u2019' || c == u'-';
}

}  // namespace

TextCounts CountLine(QStringView line) {
    TextCounts counts;
    for (qsizetype i = 0; i < line.size(); ++i) {
        char32_t cp = line[i].unicode();
        // A pair is sent as one reference: U+1F600 is "&#128512;", 3 + 6 = 9 characters. A lone
        // surrogate counts by its own number.
        if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(line[i], line[i + 1]);
            ++i;
        }
        counts.characters += SentLength(cp);
    }

    // Markup is no word: mark its characters off.
    std::vector<bool> markup(size_t(line.size()), false);
    // Only a line with one of these characters is searched for markup; for others the mask stays
    // empty.
    bool hasBracketOrColon = false;
    for (QChar c : line)
        if (c == u'[' || c == u':' || c == u';' || c == u'8' || c == u'\u00A0') {
            hasBracketOrColon = true;
            break;
        }
    if (hasBracketOrColon)
        for (const auto& span : FindMarkupInText(line))
            for (size_t i = span.start; i < span.start + span.length; ++i)
                markup[i] = true;

    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const bool wordChar =
            !markup[size_t(i)] && (c.isLetterOrNumber() || c.isMark() || c.isSurrogate());
        if (wordChar) {
            if (!inWord)
                ++counts.words;
            inWord = true;
        } else if (inWord && JoinsWords(c) && i + 1 < line.size() && !markup[size_t(i + 1)] &&
                   line[i + 1].isLetterOrNumber()) {
            // stays in the word
        } else {
            // A joiner needs a letter or digit right after it: "don't" is one word, "a - b" two.
            inWord = false;
        }
    }
    return counts;
}

TextCounts CountText(QStringView text) {
    TextCounts counts;
    qsizetype start = 0;
    // Runs one step past the end to count the last line, even an empty one: "a\n" gives 1 + 2 + 0
    // = 3 characters.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n' || text[i] == u'\u2029') {
            counts += CountLine(text.sliced(start, i - start));
            if (i < text.size())
                counts.characters += 2;  // CR LF
            start = i + 1;
        }
    }
    return counts;
}

QString CountsCaption(const TextCounts& counts) {
    return u"Символов: %1  Слов: %2"_qs.arg(counts.characters).arg(counts.words);
}

QString OverLimitCaption(qsizetype characters, int limit) {
    if (limit <= 0 || characters <= limit)
        return {};
    return u"на %1 больше лимита"_qs.arg(characters - limit);
}
