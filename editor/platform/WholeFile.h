// Whole files as bytes: every file the program reads or writes in one piece
// goes through here, so each rule about files is kept in one place.
#pragma once

#include <QByteArray>
#include <QString>

namespace wholefile {

// The whole file. Raises FileError (Read) naming the file and the system's
// reason (missing, a folder, no permission, a failed read).
QByteArray Read(const QString& path);

// Replaces the file's whole content through a new file that is renamed over
// the old one, so the old file stays whole when anything goes wrong (a full
// disk, a crash). Raises FileError (Write) naming the file when it cannot.
void Write(const QString& path, const QByteArray& bytes);

}  // namespace wholefile
