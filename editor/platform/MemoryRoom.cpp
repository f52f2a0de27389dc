/*
 * Estimates the room left as the smaller of two figures, the address space under the process's
 * limit and the system's available memory, and holds a request against it. A figure that cannot be
 * read is left out. Unless an override is set, both are read afresh at each call.
 */
#include "platform/MemoryRoom.h"

#include <QFile>
#include <QLocale>

#include <sys/resource.h>

#include <algorithm>

namespace memoryroom {
namespace {

std::optional<qint64> overridden;

// A "Name:   1234 kB" line of a /proc file, in bytes.
std::optional<qint64> ProcKilobytes(const char* file, QByteArrayView name) {
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read whole: /proc files report no size, so atEnd() cannot be trusted.
    for (const QByteArray& line : proc.readAll().split('\n')) {
        if (!line.startsWith(name))
            continue;
        bool ok = false;
        // From "VmSize:   1234 kB" this takes "1234", which gives 1263616 bytes.
        const qint64 kb = line.mid(name.size()).trimmed().split(' ').first().toLongLong(&ok);
        if (ok)
            return kb * 1024;
    }
    return std::nullopt;
}

}  // namespace

std::optional<qint64> Available() {
    if (overridden)
        return overridden;
    std::optional<qint64> room;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // A process that already maps more than its limit gets 0, not a negative room.
        if (const auto mapped = ProcKilobytes("/proc/self/status", "VmSize:"))
            room = std::max<qint64>(0, qint64(limit.rlim_cur) - *mapped);
    }
    if (const auto available = ProcKilobytes("/proc/meminfo", "MemAvailable:"))
        room = room ? std::min(*room, *available) : *available;
    return room;
}

bool Fits(qint64 bytes) {
    const std::optional<qint64> room = Available();
    return !room || bytes <= *room;
}

QString SizeCaption(qint64 bytes) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    constexpr double kKiB = 1024.0;
    // Rounded up and at least 1: 0 bytes read as 1, and 1025 bytes as 2.
    if (bytes < 1024 * 1024)
        return u"%1 КБ"_qs.arg(std::max<qint64>(1, (bytes + 1023) / 1024));
    if (bytes < qint64(1024) * 1024 * 1024)
        return u"%1 МБ"_qs.arg(russian.toString(bytes / (kKiB * kKiB), 'f', 1));
    return u"%1 ГБ"_qs.arg(russian.toString(bytes / (kKiB * kKiB * kKiB), 'f', 1));
}

void OverrideAvailableForTesting(std::optional<qint64> bytes) {
    overridden = bytes;
}

}  // namespace memoryroom
