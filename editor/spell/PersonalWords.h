// The user's own word list, "Добавить в словарь": a text file beside the
// settings file, one word a line, UTF-8 (it holds Russian and English words
// alike), CR LF line ends as every text file the program writes.
#pragma once

#include <QString>
#include <QStringList>

namespace personalwords {

// The words; none when the file does not exist. Raises FileError when it
// exists and cannot be read.
QStringList Read(const QString& path);

// Adds the word to the file as it is now (another run may have added words
// since this one read it) and rewrites it whole through a new file, so a
// crash never leaves it cut short. Raises FileError and changes nothing when
// the file cannot be read or written.
void Add(const QString& path, const QString& word);

}  // namespace personalwords
