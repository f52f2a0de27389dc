// Text files of the program: Windows-1251 as the forum uses it, with a way
// out for text Windows-1251 cannot hold.
//
// In memory, line breaks are '\n' (as QPlainTextEdit gives them). In files
// they are CR LF, with nothing added after the last line.
#pragma once

#include <QByteArray>
#include <QString>

namespace textfile {

enum class Encoding { Windows1251, Utf8, Utf16 };

// Reading: a UTF-8 or UTF-16 byte-order mark followed by a body valid in
// that encoding, or bytes without a mark that are valid UTF-8 and read as
// UTF-8 text (see looksLikeUtf8), mean that encoding; the mark is dropped.
// Everything else is Windows-1251, a body after a mark included, so that no
// byte is ever replaced. CR LF, lone CR and lone LF all become '\n'.
QString Decode(const QByteArray& bytes, Encoding* detected = nullptr);

struct Encoded {
    QByteArray bytes;
    Encoding encoding;
};

// Writing: Windows-1251 when every character has a byte there, otherwise
// UTF-8 with a byte-order mark. '\n' becomes CR LF (so do CR LF and a lone
// CR, should the text hold them). The rare text whose Windows-1251 bytes
// Decode would take for UTF-8 is written as UTF-8 too, so that Decode gives
// back what was written.
Encoded Encode(const QString& text);

// Reads a whole file. Raises FileError naming the file when it cannot.
QString Read(const QString& path, Encoding* detected = nullptr);

// Writes the whole text, creating or replacing the file so that a crash or a
// full disk never leaves it cut short. Raises FileError naming the file when
// it cannot; the old file is then left as it was.
Encoding Write(const QString& path, const QString& text);

// The text as the converter gets it: Windows-1251 bytes, and every character
// Windows-1251 has no byte for as an HTML numeric character reference
// ("&#NNNN;", the code point in decimal), the way a browser sends it in a
// Windows-1251 form. '\n' becomes CR LF.
QByteArray ToConverterBytes(const QString& text);

}  // namespace textfile
