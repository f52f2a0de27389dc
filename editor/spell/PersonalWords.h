// The user's own word list, "Добавить в словарь": a text file beside the
// settings file, one word a line, UTF-8 (it holds Russian and English words
// alike), CR LF line ends as every text file the program writes.
#pragma once

#include <QString>
#include <QStringList>

namespace personalwords {

// The largest list: tens of thousands of words, far more than anyone adds
// by hand, while every word of it is held in memory for the whole run (a
// 100 MB list took a gigabyte and half a minute to free at exit).
constexpr qint64 kMaxFileSize = 1024 * 1024;

// The words; none when the file does not exist. Raises FileError when it
// exists and cannot be read, or is larger than kMaxFileSize (it is then not
// read at all).
QStringList Read(const QString& path);

// Adds the word to the file as it is now (another run may have added words
// since this one read it) and rewrites it whole through a new file, so a
// crash never leaves it cut short. Raises FileError and changes nothing when
// the file cannot be read or written, or when the word would take the file
// past kMaxFileSize.
void Add(const QString& path, const QString& word);

}  // namespace personalwords
