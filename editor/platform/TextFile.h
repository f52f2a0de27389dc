// Text files of the program: Windows-1251 as the forum uses it, with a way
// out for text Windows-1251 cannot hold; a file opened in UTF-8 or UTF-16
// can be written back in the form it came in.
//
// In memory, line breaks are '\n' (as QPlainTextEdit gives them). In files
// they are CR LF, with nothing added after the last line.
#pragma once

#include <QByteArray>
#include <QString>

namespace textfile {

enum class Encoding { Windows1251, Utf8, Utf16 };

// The form of a text file's bytes, so that a file can be written back in
// the form it was read in.
struct Format {
    Encoding encoding = Encoding::Windows1251;
    // Whether the file starts with a byte-order mark. UTF-16 always has one
    // (it tells the byte order); Windows-1251 never has one.
    bool byteOrderMark = false;
    // UTF-16 only: big-endian (FE FF) rather than little-endian (FF FE).
    bool bigEndian = false;

    bool operator==(const Format&) const = default;
};

// Reading: a UTF-8 or UTF-16 byte-order mark followed by a body valid in
// that encoding means that encoding; the mark is dropped. Bytes without a
// mark are UTF-8 when they are valid UTF-8 and read so as text (see
// readsAsUtf8 in the source): any letter, Cyrillic or other, or any
// character past U+00FF makes them UTF-8, while bytes whose UTF-8 reading
// holds only Latin-1 signs (such as U+00A8, Windows-1251 "ВЁ") or C1
// controls are Windows-1251. Everything else is Windows-1251, a body after
// a mark included, so that no byte is ever replaced. CR LF, lone CR and
// lone LF all become '\n'.
QString Decode(const QByteArray& bytes, Format* detected);
QString Decode(const QByteArray& bytes, Encoding* detected = nullptr);

struct Encoded {
    QByteArray bytes;
    Format format;
};

// Writing: in `preferred` when the text can be written in it and reads back
// the same; otherwise by the rule below. In UTF-16 the byte-order mark is
// always written. UTF-8 without a mark whose bytes would read back as
// Windows-1251 (only Latin-1 signs beyond ASCII) gets the mark. Windows-1251
// is given up when a character has no byte there, or when the bytes would
// read back as UTF-8.
//
// Without a preferred format (the program's own files, such as the
// autosave): Windows-1251 when every character has a byte there, otherwise
// UTF-8 with a byte-order mark. The rare text whose Windows-1251 bytes
// Decode would take for UTF-8 is written as UTF-8 with the mark too.
//
// '\n' becomes CR LF (so do CR LF and a lone CR, should the text hold them).
Encoded Encode(const QString& text, Format preferred = {});

// Reads a whole file. Raises FileError naming the file when it cannot.
// `detected` receives the file's format, to be given to Write as the
// preferred one when the text goes back into the file.
QString Read(const QString& path, Format* detected);
QString Read(const QString& path, Encoding* detected = nullptr);

// Writes the whole text, creating or replacing the file so that a crash or a
// full disk never leaves it cut short, in `preferred` where Encode keeps it.
// Returns the format written, which differs from `preferred` when the text
// could not be written in it. Raises FileError naming the file when it
// cannot; the old file is then left as it was.
Format Write(const QString& path, const QString& text, Format preferred);
// The same in the program's own format: Windows-1251, else UTF-8 with a
// byte-order mark. Returns the encoding written.
Encoding Write(const QString& path, const QString& text);

// The text as the converter gets it: Windows-1251 bytes, and every character
// Windows-1251 has no byte for as an HTML numeric character reference
// ("&#NNNN;", the code point in decimal), the way a browser sends it in a
// Windows-1251 form. '\n' becomes CR LF.
QByteArray ToConverterBytes(const QString& text);

}  // namespace textfile
