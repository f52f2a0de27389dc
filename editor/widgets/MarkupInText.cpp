#include "widgets/MarkupInText.h"

#include <string>

std::vector<tagforge::markup::Span> FindMarkupInText(QStringView line) {
    // The converter's patterns are ASCII and the no-break space; every other
    // character stands as a byte no pattern holds, one byte per UTF-16 unit
    // so that positions carry over.
    std::string bytes(std::size_t(line.size()), '\xFF');
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c < 0x80 || c == 0xA0)
            bytes[std::size_t(i)] = char(c);
    }
    return tagforge::markup::FindMarkup(bytes);
}
