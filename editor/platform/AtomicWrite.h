// Replaces a file's whole content through a new file that is renamed over
// the old one, so the old file stays whole when anything goes wrong.
#pragma once

#include <QByteArray>
#include <QString>

namespace atomicwrite {

// Raises FileError (Write) naming the file when it cannot.
void WriteWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace atomicwrite
