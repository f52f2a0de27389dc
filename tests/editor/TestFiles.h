// Files as the file tests see them: whole byte arrays, and a full disk.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <sys/resource.h>
#include <csignal>

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The process's address space in bytes, as the kernel counts it for RLIMIT_AS.
inline rlim_t CurrentVirtualMemory() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    }
    return 0;
}

// AddressSanitizer reserves terabytes of address space for its shadow memory
// and ends the process when an allocation fails: a test of running out of
// memory under an address-space limit is left to the ordinary build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceLimitsWork = false;
#else
inline constexpr bool kAddressSpaceLimitsWork = true;
#endif

// A resource of this process (RLIMIT_FSIZE, RLIMIT_AS, ...) limited to this
// many bytes until the object goes.
class ResourceLimit {
public:
    using Resource = decltype(RLIMIT_FSIZE);

    ResourceLimit(Resource resource, rlim_t bytes) : resource_(resource) {
        if (getrlimit(resource_, &saved_) != 0)
            return;
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(resource_, &limit) == 0;
    }
    ~ResourceLimit() {
        if (set_)
            setrlimit(resource_, &saved_);
    }
    ResourceLimit(const ResourceLimit&) = delete;
    ResourceLimit& operator=(const ResourceLimit&) = delete;

    // Whether the limit is in force.
    bool set() const { return set_; }

private:
    Resource resource_;
    rlimit saved_{};
    bool set_ = false;
};

// A full disk, simulated: writes beyond the limit fail, also for root. The
// signal a write past the limit sends is ignored, so the write fails instead.
class FileSizeLimit : public ResourceLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : ResourceLimit(RLIMIT_FSIZE, bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
};
