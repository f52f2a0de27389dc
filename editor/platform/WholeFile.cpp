#include "platform/WholeFile.h"

#include "platform/FileError.h"

#include <QFile>
#include <QSaveFile>

namespace wholefile {

QByteArray Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Operation::Read, path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(FileError::Operation::Read, path, file.errorString());
    return bytes;
}

void Write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // flush() is called on its own: QSaveFile::commit() does not notice a
    // buffered write that fails while the file is closed (a full disk), and
    // would put the cut-short file in place of the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        throw FileError(FileError::Operation::Write, path, file.errorString());
    // Leaving without commit() removes the new file.
}

}  // namespace wholefile
