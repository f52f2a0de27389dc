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

QString SizeInMegabytes(qint64 bytes) {
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// Runs one step of a write and raises FileError (Write) when it fails. The
// reason comes from errno, which the failing call set (errno is cleared
// first, so a step that fails without a system call gives Qt's reason): Qt's
// own text for a write cut short (a full disk, a file-size limit) is only
// "Unknown error", in whatever language its translation speaks.
template <typename Step>
void Run(const QString& path, const QFileDevice& file, Step step) {
    errno = 0;
    if (step())
        return;
    const int error = errno;
    throw FileError(FileError::Operation::Write, path,
                    error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString());
}

// QSaveFile always waits for the disk; this is its rename without the wait.
void WriteInPlace(const QString& path, const std::function<bool(QIODevice& file)>& produce) {
    const QFileInfo target(path);
    QTemporaryFile file(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    Run(path, file, [&] { return file.open(); });
    Run(path, file, [&] { return produce(file); });
    Run(path, file, [&] { return file.flush(); });
    // A temporary file is its owner's only; the new file gets the old one's
    // mode, or a new file's usual one.
    file.setPermissions(target.exists() ? target.permissions()
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    Run(path, file, [&] {
        return std::rename(QFile::encodeName(file.fileName()).constData(),
                           QFile::encodeName(path).constData()) == 0;
    });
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
    Run(path, file, [&] { return file.open(QIODevice::WriteOnly); });
    Run(path, file, [&] { return produce(file); });
    // flush() is called on its own: QSaveFile::commit() does not notice a
    // buffered write that fails while the file is closed (a full disk), and
    // would put the cut-short file in place of the old one.
    Run(path, file, [&] { return file.flush(); });
    Run(path, file, [&] { return file.commit(); });
    // Leaving without commit() removes the new file.
}

}  // namespace wholefile
