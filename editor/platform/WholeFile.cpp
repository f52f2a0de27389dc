#include "platform/WholeFile.h"

#include "platform/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace wholefile {
namespace {

// The system's reason for the last failed call, in the user's language where
// the C library has it; Qt's own text is often only "Unknown error".
QString SystemReason(int error, const QString& fallback) {
    if (error == 0)
        return fallback;
    return QString::fromLocal8Bit(std::strerror(error));
}

QString SizeInMegabytes(qint64 bytes) {
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

[[noreturn]] void ThrowWriteError(const QString& path, int error, const QString& qtReason) {
    // Qt keeps the system's reason for opening; for a failed write it may
    // have only a generic text, while errno still tells what happened.
    const bool generic = qtReason.isEmpty() || qtReason == QLatin1String("Unknown error");
    throw FileError(FileError::Operation::Write, path,
                    generic ? SystemReason(error, qtReason) : qtReason);
}

// QSaveFile always waits for the disk; this is its rename without the wait.
void WriteInPlace(const QString& path, const std::function<bool(QIODevice& file)>& produce) {
    const QFileInfo target(path);
    QTemporaryFile file(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    errno = 0;
    if (!file.open() || !produce(file) || !file.flush()) {
        const int error = errno;
        ThrowWriteError(path, error, file.errorString());
    }
    // A temporary file is its owner's only; the new file gets the old one's
    // mode, or a new file's usual one.
    file.setPermissions(target.exists() ? target.permissions()
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ThrowWriteError(path, error, QString());
    }
    file.setAutoRemove(false);  // it is the page now; a failure above removes it
}

}  // namespace

QByteArray Read(const QString& path) {
    // Checked before opening: opening a pipe for reading waits for a writer.
    const QFileInfo info(path);
    if (info.exists() && !info.isDir() && !info.isFile())
        throw FileError(FileError::Operation::Read, path,
                        u"Это не обычный файл (канал или устройство)."_qs);
    if (info.isFile() && info.size() > kMaxReadSize)
        throw FileError(FileError::Operation::Read, path,
                        u"Файл слишком велик: %1 МБ, наибольший размер — %2 МБ."_qs.arg(
                            SizeInMegabytes(info.size()), SizeInMegabytes(kMaxReadSize)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Operation::Read, path, file.errorString());
    // Read to one byte past the limit: a file that grew since the check is
    // refused all the same.
    QByteArray bytes = file.read(kMaxReadSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileError(FileError::Operation::Read, path, file.errorString());
    if (bytes.size() > kMaxReadSize)
        throw FileError(FileError::Operation::Read, path,
                        u"Файл слишком велик: наибольший размер — %1 МБ."_qs.arg(
                            SizeInMegabytes(kMaxReadSize)));
    return bytes;
}

void Write(const QString& path, const QByteArray& bytes) {
    Write(path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

void Write(const QString& path, const std::function<bool(QIODevice& file)>& produce,
           Durability durability) {
    // A file-size limit (ulimit -f) sends SIGXFSZ, which ends the process
    // with the user's text; ignored, the write fails with EFBIG instead and
    // is reported like any other. Set at every write: nothing else in the
    // program wants the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    if (durability == Durability::InPlace) {
        WriteInPlace(path, produce);
        return;
    }

    QSaveFile file(path);
    errno = 0;
    // flush() is called on its own: QSaveFile::commit() does not notice a
    // buffered write that fails while the file is closed (a full disk), and
    // would put the cut-short file in place of the old one.
    if (!file.open(QIODevice::WriteOnly) || !produce(file) || !file.flush() || !file.commit()) {
        const int error = errno;
        ThrowWriteError(path, error, file.errorString());
    }
    // Leaving without commit() removes the new file.
}

}  // namespace wholefile
