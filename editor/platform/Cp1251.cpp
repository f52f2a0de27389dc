#include "platform/Cp1251.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <vector>

namespace cp1251 {
namespace {

struct Table {
    std::array<char16_t, 256> toUnicode{};
    // Encoding is on the way of every preview refresh: a character's byte in
    // two steps, by the high byte's page (0: none of its characters has one)
    // and the low byte; -1 for a character the code page lacks.
    std::array<std::uint8_t, 256> pageOf{};
    std::vector<std::array<std::int16_t, 256>> pages;

    std::int16_t byteFor(char16_t ch) const {
        return ch < 0x80 ? std::int16_t(ch) : pages[pageOf[ch >> 8]][ch & 0xFF];
    }

    Table() {
        pages.emplace_back().fill(-1);
        QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            char16_t ch = static_cast<char16_t>(b);
            if (b >= 0x80 && decoder.isValid()) {
                const QString decoded = decoder(QByteArrayView(&byte, 1));
                if (!decoder.hasError() && decoded.size() == 1 &&
                    decoded[0] != QChar::ReplacementCharacter)
                    ch = decoded[0].unicode();
                decoder.resetState();
            }
            toUnicode[b] = ch;
            if (b < 0x80)
                continue;
            std::uint8_t& page = pageOf[ch >> 8];
            if (page == 0) {
                page = std::uint8_t(pages.size());
                pages.emplace_back().fill(-1);
            }
            std::int16_t& entry = pages[page][ch & 0xFF];
            if (entry < 0)  // the first byte for a character wins
                entry = std::int16_t(b);
        }
    }
};

const Table& TheTable() {
    static const Table instance;
    return instance;
}

}  // namespace

QChar ToUnicode(unsigned char byte) {
    return QChar(TheTable().toUnicode[byte]);
}

std::optional<char> FromUnicode(QChar ch) {
    const std::int16_t byte = TheTable().byteFor(ch.unicode());
    if (byte < 0)
        return std::nullopt;
    return static_cast<char>(byte);
}

qsizetype EncodePrefix(QStringView text, char* out) {
    const Table& t = TheTable();
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::int16_t byte = t.byteFor(in[i]);
        if (byte < 0)
            return i;
        out[i] = static_cast<char>(byte);
    }
    return text.size();
}

QString Decode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char b : bytes)
        *out++ = ToUnicode(static_cast<unsigned char>(b));
    return text;
}

QByteArray EncodeLossy(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A pair of surrogates is one character and so one '?'.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes.append(FromUnicode(ch).value_or('?'));
    }
    return bytes;
}

}  // namespace cp1251
