#include "platform/WholeFile.h"

#include "platform/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// A new file beside the target, made as open(2) makes files so that the
// umask applies as to every other file the program writes (a QTemporaryFile
// is always its owner's only). Removed on leaving unless kept.
class FileBeside {
public:
    FileBeside() = default;
    ~FileBeside() {
        if (fd_ < 0)
            return;
        ::close(fd_);
        if (!kept_)
            ::unlink(name_.constData());
    }
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    // False, with errno set, when no new file could be made.
    bool create(const QString& target) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = QFile::encodeName(target) + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            fd_ = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST)
                break;
        }
        return fd_ >= 0;
    }
    int descriptor() const { return fd_; }
    const QByteArray& name() const { return name_; }
    void keep() { kept_ = true; }

private:
    QByteArray name_;
    int fd_ = -1;
    bool kept_ = false;
};

// QSaveFile always waits for the disk; this is its rename without the wait.
void WriteInPlace(const QString& path, const std::function<bool(QIODevice& file)>& produce) {
    FileBeside beside;
    QFile file;
    Run(path, file, [&] {
        return beside.create(path) &&
               file.open(beside.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    });
    Run(path, file, [&] { return produce(file); });
    Run(path, file, [&] { return file.flush(); });
    // A replaced file keeps its mode.
    struct stat old {};
    if (::stat(QFile::encodeName(path).constData(), &old) == 0)
        ::fchmod(beside.descriptor(), old.st_mode & 07777);
    Run(path, file, [&] {
        return std::rename(beside.name().constData(), QFile::encodeName(path).constData()) == 0;
    });
    beside.keep();  // it is the file now
}

}  // namespace

QByteArray Read(const QString& path) {
    // Checked before opening: opening a pipe for reading waits for a writer.
    const QFileInfo info(path);
    // Qt reads a name whose bytes are not UTF-8 with U+FFFD in their place
    // and cannot reach that file: said so, rather than that there is none.
    if (!info.exists() && path.contains(QChar::ReplacementCharacter))
        throw FileError(FileError::Operation::Read, path,
                        u"В имени файла есть байты не в кодировке UTF-8: программа не может "
                        u"открыть такой файл. Переименуйте его."_qs);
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
    // refused all the same. Asked for by its size, not the limit: a read
    // of the limit takes that much memory for a file of a few bytes.
    const qint64 limit = kMaxReadSize + 1;
    QByteArray bytes = file.read(std::min<qint64>(limit, file.size() + 1));
    while (file.error() == QFileDevice::NoError && bytes.size() < limit && !file.atEnd()) {
        const QByteArray more = file.read(std::min<qint64>(limit - bytes.size(), 1 << 20));
        if (more.isEmpty())
            break;
        bytes += more;
    }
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

    // A file made read-only is not replaced: QSaveFile refuses its owner,
    // but lets root through.
    struct stat existing {};
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        (existing.st_mode & 0222) == 0)
        throw FileError(FileError::Operation::Write, path, u"Файл только для чтения."_qs);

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

std::optional<Stamp> StampOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    constexpr qint64 kNs = 1'000'000'000;
    return Stamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                 qint64(info.st_mtim.tv_sec) * kNs + info.st_mtim.tv_nsec,
                 qint64(info.st_ctim.tv_sec) * kNs + info.st_ctim.tv_nsec};
}

}  // namespace wholefile
