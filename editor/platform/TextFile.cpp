#include "platform/TextFile.h"

#include "platform/Cp1251.h"
#include "platform/WholeFile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace textfile {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

bool HasNonAscii(QByteArrayView bytes) {
    for (char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80)
            return true;
    }
    return false;
}

// The text when the bytes are valid in the encoding: the stateless decoder
// flags overlong forms, surrogates, code points past U+10FFFF, unpaired
// UTF-16 surrogates and a sequence cut short at the end.
std::optional<QString> DecodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes) {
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

std::optional<QStringConverter::Encoding> Utf16Mark(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// Bytes without a mark are UTF-8 when they are valid UTF-8 beyond ASCII and
// the UTF-8 reading is text. Validity alone is not enough: short
// Windows-1251 texts can be valid UTF-8 too, a capital letter followed by a
// sign ("ВЁ" is C2 A8, "¨"; "Я…" is DF 85, an N'Ko digit). Such a text
// reads in UTF-8 as Latin-1 signs, C1 controls or other non-letters; real
// UTF-8 text reads as letters (Cyrillic, accented Latin, any other), or
// holds characters of three and four bytes, which Windows-1251 text would
// have to spell as a small letter followed by two rare signs.
bool ReadsAsUtf8(QByteArrayView bytes) {
    if (!HasNonAscii(bytes))
        return false;
    const auto utf8 = DecodeStrict(QStringConverter::Utf8, bytes);
    if (!utf8)
        return false;
    bool text = false;
    for (QChar ch : *utf8) {
        const char16_t code = ch.unicode();
        if (code < 0x80)
            continue;
        if (code < 0xA0 || ch.category() == QChar::Other_NotAssigned)
            return false;  // C1 controls and unassigned code points: not text
        if (code < 0xC0 || code == 0xD7 || code == 0xF7)
            continue;  // a Latin-1 sign: as likely a Windows-1251 capital and a sign
        if (code >= 0x800 || ch.isLetter() || ch.isMark())
            text = true;
    }
    return text;
}

QString NormaliseBreaks(const QString& text) {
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
void ForEachLine(QStringView text, Line emitLine, Break emitBreak) {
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

// Bytes written at a running end, the room grown as needed.
class ByteWriter {
public:
    explicit ByteWriter(qsizetype expected) : bytes_(expected, Qt::Uninitialized) {}
    char* room(qsizetype size) {
        if (end_ + size > bytes_.size())
            bytes_.resize(std::max(end_ + size, bytes_.size() * 2));
        return bytes_.data() + end_;
    }
    void advance(qsizetype size) { end_ += size; }
    void append(QByteArrayView piece) {
        std::memcpy(room(piece.size()), piece.data(), size_t(piece.size()));
        advance(piece.size());
    }
    QByteArray take() {
        bytes_.truncate(end_);
        return std::move(bytes_);
    }

private:
    QByteArray bytes_;
    qsizetype end_ = 0;
};

// Encodes a line's characters that have a byte; the rest of the line, from
// the first that has none.
QStringView EncodeLineStart(QStringView line, ByteWriter& out) {
    const qsizetype done = cp1251::EncodePrefix(line, out.room(line.size()));
    out.advance(done);
    return line.sliced(done);
}

std::optional<QByteArray> EncodeCp1251(QStringView text) {
    ByteWriter out(text.size() + text.count(u'\n'));
    bool complete = true;
    ForEachLine(
        text,
        [&](QStringView line) {
            if (complete && !EncodeLineStart(line, out).isEmpty())
                complete = false;
        },
        [&] { out.append("\r\n"); });
    if (!complete)
        return std::nullopt;
    return out.take();
}

QByteArray EncodeUnicode(QStringView text, QStringConverter::Encoding encoding) {
    QByteArray bytes;
    QStringEncoder encoder(encoding);
    const QByteArray lineBreak = encoder(u"\r\n");
    ForEachLine(
        text, [&](QStringView line) { bytes += encoder(line); }, [&] { bytes += lineBreak; });
    return bytes;
}

}  // namespace

QString Decode(const QByteArray& bytes, Format* detected) {
    QString text;
    Format format;
    QByteArrayView body(bytes);
    if (bytes.startsWith(kBom)) {
        body = body.sliced(3);
        // A body that is not UTF-8 after all is Windows-1251 after the mark:
        // no byte is replaced, so the next save keeps them.
        if (auto utf8 = DecodeStrict(QStringConverter::Utf8, body)) {
            format = {Encoding::Utf8, true};
            text = std::move(*utf8);
        }
    } else if (const auto utf16 = Utf16Mark(bytes)) {
        body = body.sliced(2);
        if (auto decoded = DecodeStrict(*utf16, body)) {
            format = {Encoding::Utf16, true, *utf16 == QStringConverter::Utf16BE};
            text = std::move(*decoded);
        }
    } else if (ReadsAsUtf8(body)) {
        format = {Encoding::Utf8, false};
        text = *DecodeStrict(QStringConverter::Utf8, body);
    }
    if (format.encoding == Encoding::Windows1251)
        text = cp1251::Decode(body);
    if (detected)
        *detected = format;
    return NormaliseBreaks(text);
}

QString Decode(const QByteArray& bytes, Encoding* detected) {
    Format format;
    QString text = Decode(bytes, &format);
    if (detected)
        *detected = format.encoding;
    return text;
}

Encoded Encode(const QString& text, Format preferred) {
    switch (preferred.encoding) {
        case Encoding::Utf16: {
            const auto order =
                preferred.bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
            return {EncodeUnicode(u"\uFEFF", order) + EncodeUnicode(text, order),
                    {Encoding::Utf16, true, preferred.bigEndian}};
        }
        case Encoding::Utf8: {
            QByteArray body = EncodeUnicode(text, QStringConverter::Utf8);
            // Without the mark, text of Latin-1 signs alone would read back as
            // Windows-1251.
            const bool mark = preferred.byteOrderMark || (HasNonAscii(body) && !ReadsAsUtf8(body));
            return {mark ? kBom + body : std::move(body), {Encoding::Utf8, mark}};
        }
        case Encoding::Windows1251:
            break;
    }
    // Windows-1251 bytes that would read back as UTF-8 go out as UTF-8 with
    // the mark, so that the file reads back as it was written.
    if (auto bytes = EncodeCp1251(text); bytes && !ReadsAsUtf8(*bytes))
        return {std::move(*bytes), {}};
    return {kBom + EncodeUnicode(text, QStringConverter::Utf8), {Encoding::Utf8, true}};
}

QString Read(const QString& path, Format* detected) {
    return Decode(wholefile::Read(path), detected);
}

QString Read(const QString& path, Encoding* detected) {
    return Decode(wholefile::Read(path), detected);
}

Format Write(const QString& path, const QString& text, Format preferred) {
    const Encoded encoded = Encode(text, preferred);
    wholefile::Write(path, encoded.bytes);
    return encoded.format;
}

Encoding Write(const QString& path, const QString& text) {
    return Write(path, text, Format{}).encoding;
}

QByteArray ToConverterBytes(const QString& text) {
    ByteWriter out(text.size() + text.count(u'\n'));
    ForEachLine(
        text,
        [&](QStringView line) {
            while (!(line = EncodeLineStart(line, out)).isEmpty()) {
                char32_t codePoint = line[0].unicode();
                qsizetype used = 1;
                if (line[0].isHighSurrogate() && line.size() > 1 && line[1].isLowSurrogate()) {
                    codePoint = QChar::surrogateToUcs4(line[0], line[1]);
                    used = 2;
                }
                out.append("&#" + QByteArray::number(static_cast<uint>(codePoint)) + ';');
                line = line.sliced(used);
            }
        },
        [&] { out.append("\r\n"); });
    return out.take();
}

}  // namespace textfile
