// Windows-1251 as one table, shared by the settings file and text files.
// Qt's encoder would put a substitute byte in place of a character the code
// page lacks and only say so afterwards; a table answers per character.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace cp1251 {

// The character a byte stands for. Bytes the code page leaves undefined
// stand for the C1 control of the same number, as Windows reads them, so
// that every byte reads and writes back unchanged.
QChar ToUnicode(unsigned char byte);

// The byte for a character, if the code page has one.
std::optional<char> FromUnicode(QChar ch);
// Encodes text from its start into out, which has room for text.size()
// bytes, up to the first character without a byte; how many it encoded.
qsizetype EncodePrefix(QStringView text, char* out);

QString Decode(QByteArrayView bytes);

// Every character without a byte becomes '?', as the Windows ANSI
// functions write it.
QByteArray EncodeLossy(QStringView text);

}  // namespace cp1251
