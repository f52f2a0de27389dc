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

// Valid UTF-8: the stateless decoder flags overlong forms, surrogates, code
// points past U+10FFFF and a sequence cut short at the end.
std::optional<QString> decodeStrictUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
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
    if (bytes.startsWith(kBom)) {
        encoding = Encoding::Utf8;
        text = QStringDecoder(QStringConverter::Utf8,
                              QStringConverter::Flag::Stateless)(QByteArrayView(bytes).sliced(3));
    } else if (hasNonAscii(bytes)) {
        if (auto utf8 = decodeStrictUtf8(bytes)) {
            encoding = Encoding::Utf8;
            text = std::move(*utf8);
        }
    }
    if (encoding == Encoding::Windows1251)
        text = cp1251::Decode(bytes);
    if (detected)
        *detected = encoding;
    return normaliseBreaks(text);
}

Encoded Encode(const QString& text) {
    // Windows-1251 bytes that happen to form valid UTF-8 ("ВЁ" is C2 A8,
    // which is "¨") would read back as UTF-8; such a text goes out as UTF-8
    // with the mark so that it reads back as it was written.
    if (auto bytes = encodeCp1251(text);
        bytes && !(hasNonAscii(*bytes) && decodeStrictUtf8(*bytes)))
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
