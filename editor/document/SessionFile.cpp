#include "document/SessionFile.h"

#include <QFileInfo>
#include <QLockFile>

namespace {

// Copies of the program beyond this many share the last file's name with no
// lock; nobody runs that many.
constexpr int kMaxCopies = 99;

QString NumberedPath(const QString& usualPath, int number) {
    if (number == 1)
        return usualPath;
    const QFileInfo info(usualPath);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.path() + u'/' + info.completeBaseName() + QString::number(number) + suffix;
}

}  // namespace

SessionFile::SessionFile(const QString& usualPath) : path_(usualPath) {
    for (int number = 1; number <= kMaxCopies; ++number) {
        const QString path = NumberedPath(usualPath, number);
        auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        // Held for the whole run: never stale while its program lives.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            path_ = path;
            number_ = number;
            return;
        }
        // No lock can be made at all (the folder is missing or read-only):
        // there is no other copy to keep apart from, and the autosave
        // reports the folder's fault at exit as before.
        if (lock->error() != QLockFile::LockFailedError)
            return;
    }
}

SessionFile::~SessionFile() = default;
