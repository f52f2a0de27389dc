#include "platform/Cp1251.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace cp1251 {
namespace {

struct Table {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;

    Table() {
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
            if (b >= 0x80 && !fromUnicode.contains(ch))
                fromUnicode.insert(ch, byte);
        }
    }
};

const Table& table() {
    static const Table instance;
    return instance;
}

}  // namespace

QChar ToUnicode(unsigned char byte) {
    return QChar(table().toUnicode[byte]);
}

std::optional<char> FromUnicode(QChar ch) {
    if (ch.unicode() < 0x80)
        return static_cast<char>(ch.unicode());
    const auto& map = table().fromUnicode;
    const auto it = map.constFind(ch.unicode());
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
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
