// What the forum counts of a message: its characters as the browser sends
// them from the forum's Windows-1251 page, and the words a reader sees.
//  - A character the code page has counts one; any other is sent as a
//    numeric reference "&#N;" and counts as that many characters.
//  - A line break is sent as CR LF and counts two.
//  - Words are runs of letters and digits, joined by an apostrophe or a
//    hyphen between two letters ("из-за", "don't"); the converter's markup
//    (tags, their parameters, smiley codes, list items) is no word, though
//    its characters count.
#pragma once

#include <QString>
#include <QStringView>

struct TextCounts {
    qsizetype characters = 0;
    qsizetype words = 0;

    TextCounts& operator+=(const TextCounts& other) {
        characters += other.characters;
        words += other.words;
        return *this;
    }
    friend bool operator==(const TextCounts&, const TextCounts&) = default;
};

// One line, without its line break.
TextCounts CountLine(QStringView line);
// A text whose lines are separated by '\n' (or U+2029, as a selection holds them).
TextCounts CountText(QStringView text);

// The status bar's words: "Символов: N  Слов: M".
QString CountsCaption(const TextCounts& counts);
// Past the limit (0 = none): "на N больше лимита"; empty within it.
QString OverLimitCaption(qsizetype characters, int limit);
