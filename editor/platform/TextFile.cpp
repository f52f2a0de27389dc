#include "platform/TextFile.h"

#include "platform/Cp1251.h"
#include "platform/WholeFile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace textfile {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

bool hasNonAscii(QByteArrayView bytes) {
    for (char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80)
            return true;
    }
    return false;
}

// The text when the bytes are valid in the encoding: the stateless decoder
// flags overlong forms, surrogates, code points past U+10FFFF, unpaired
// UTF-16 surrogates and a sequence cut short at the end.
std::optional<QString> decodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    const bool utf16 = encoding != QStringConverter::Utf8;
    // Qt's UTF-16 decoder lets a half unit at the end and unpaired
    // surrogates pass; they are checked here.
    if (utf16 && bytes.size() % 2 != 0)
        return std::nullopt;
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (utf16) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return std::nullopt;
        }
    }
    return text;
}

std::optional<QStringConverter::Encoding> utf16Mark(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// The share of letters among the characters outside ASCII.
double letterShare(QStringView text) {
    qsizetype letters = 0;
    qsizetype others = 0;
    for (QChar ch : text) {
        if (ch.unicode() < 0x80)
            continue;
        if (ch.isLetter() || ch.isMark())
            ++letters;
        else
            ++others;
    }
    return letters + others == 0 ? 0.0 : double(letters) / double(letters + others);
}

// Bytes without a mark are UTF-8 when they are valid UTF-8 beyond ASCII and
// read better so than as Windows-1251. Validity alone is not enough: short
// Windows-1251 texts can be valid UTF-8 too ("ВЁ" is C2 A8, "¨"). Such a
// text reads as letters in Windows-1251 but as symbols or C1 controls in
// UTF-8; real UTF-8 text reads as letters, or holds characters of three and
// four bytes, which Windows-1251 text would have to spell as a small letter
// followed by two rare signs.
bool looksLikeUtf8(QByteArrayView bytes) {
    if (!hasNonAscii(bytes))
        return false;
    const auto utf8 = decodeStrict(QStringConverter::Utf8, bytes);
    if (!utf8)
        return false;
    bool longSequence = false;
    for (QChar ch : *utf8) {
        if (ch.unicode() >= 0x80 && ch.unicode() < 0xA0)
            return false;  // C1 controls: not text
        if (ch.unicode() >= 0x800)
            longSequence = true;
    }
    return longSequence || letterShare(*utf8) > letterShare(cp1251::Decode(bytes));
}

QString normaliseBreaks(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'\r') {
            result += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            result += ch;
        }
    }
    return result;
}

// Calls emit(line) for every line and emitBreak() between lines, whatever
// break the text uses (CR LF, lone CR or lone LF).
template <typename Line, typename Break>
void forEachLine(QStringView text, Line emitLine, Break emitBreak) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch != u'\n' && ch != u'\r')
            continue;
        emitLine(text.sliced(start, i - start));
        emitBreak();
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    emitLine(text.sliced(start));
}

std::optional<QByteArray> encodeCp1251(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size() + text.count(u'\n'));
    bool complete = true;
    forEachLine(
        text,
        [&](QStringView line) {
            for (QChar ch : line) {
                const auto byte = cp1251::FromUnicode(ch);
                if (!byte) {
                    complete = false;
                    return;
                }
                bytes += *byte;
            }
        },
        [&] { bytes += "\r\n"; });
    if (!complete)
        return std::nullopt;
    return bytes;
}

QByteArray encodeUtf8WithBom(QStringView text) {
    QByteArray bytes(kBom);
    QStringEncoder encoder(QStringConverter::Utf8);
    forEachLine(
        text, [&](QStringView line) { bytes += encoder(line); }, [&] { bytes += "\r\n"; });
    return bytes;
}

}  // namespace

QString Decode(const QByteArray& bytes, Encoding* detected) {
    QString text;
    Encoding encoding = Encoding::Windows1251;
    QByteArrayView body(bytes);
    if (bytes.startsWith(kBom)) {
        body = body.sliced(3);
        // A body that is not UTF-8 after all is Windows-1251 after the mark:
        // no byte is replaced, so the next save keeps them.
        if (auto utf8 = decodeStrict(QStringConverter::Utf8, body)) {
            encoding = Encoding::Utf8;
            text = std::move(*utf8);
        }
    } else if (const auto utf16 = utf16Mark(bytes)) {
        body = body.sliced(2);
        if (auto decoded = decodeStrict(*utf16, body)) {
            encoding = Encoding::Utf16;
            text = std::move(*decoded);
        }
    } else if (looksLikeUtf8(body)) {
        encoding = Encoding::Utf8;
        text = *decodeStrict(QStringConverter::Utf8, body);
    }
    if (encoding == Encoding::Windows1251)
        text = cp1251::Decode(body);
    if (detected)
        *detected = encoding;
    return normaliseBreaks(text);
}

Encoded Encode(const QString& text) {
    // Windows-1251 bytes that would read back as UTF-8 go out as UTF-8 with
    // the mark, so that the file reads back as it was written.
    if (auto bytes = encodeCp1251(text); bytes && !looksLikeUtf8(*bytes))
        return {std::move(*bytes), Encoding::Windows1251};
    return {encodeUtf8WithBom(text), Encoding::Utf8};
}

QString Read(const QString& path, Encoding* detected) {
    return Decode(wholefile::Read(path), detected);
}

Encoding Write(const QString& path, const QString& text) {
    const Encoded encoded = Encode(text);
    wholefile::Write(path, encoded.bytes);
    return encoded.encoding;
}

QByteArray ToConverterBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() + text.count(u'\n'));
    forEachLine(
        text,
        [&](QStringView line) {
            for (qsizetype i = 0; i < line.size(); ++i) {
                const QChar ch = line[i];
                if (const auto byte = cp1251::FromUnicode(ch)) {
                    bytes += *byte;
                    continue;
                }
                char32_t codePoint = ch.unicode();
                if (ch.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate())
                    codePoint = QChar::surrogateToUcs4(ch, line[++i]);
                bytes += "&#" + QByteArray::number(static_cast<uint>(codePoint)) + ';';
            }
        },
        [&] { bytes += "\r\n"; });
    return bytes;
}

}  // namespace textfile
