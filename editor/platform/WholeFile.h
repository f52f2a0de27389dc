// Whole files as bytes: every file the program reads or writes in one piece
// goes through here, so each rule about files is kept in one place.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

namespace wholefile {

// The largest file the program reads: far more than any message, and little
// enough that the editor can still hold it with its undo copy.
constexpr qint64 kMaxReadSize = qint64(256) * 1024 * 1024;

// The whole file. Only regular files are read: a pipe or a device (such as
// /dev/zero) would block or never end. Raises FileError (Read) naming the
// file and the reason (missing, a name Qt could not read as UTF-8, a folder,
// not a regular file, larger than kMaxReadSize, no permission, a failed read).
QByteArray Read(const QString& path);

// Replaces the file's whole content through a new file that is renamed over
// the old one, so the old file stays whole when anything goes wrong (a full
// disk, a file-size limit, a crash). A file without write permission is not
// replaced, whoever runs the program. Raises FileError (Write) naming the
// file and the system's reason when it cannot.
void Write(const QString& path, const QByteArray& bytes);

// How long a write waits before it returns.
enum class Durability {
    // Until the new file is on the disk: after a power cut the old file or
    // the new one is there, whole.
    OnDisk,
    // Until the new file is in place. For a file made afresh from the text
    // before every use (the preview page): waiting for the disk there would
    // hold up the writer's typing at every refresh, and a power cut costs
    // nothing the next write does not make again.
    InPlace
};

// The same safe write for content made piece by piece: produce writes into
// the new file and returns false when a write failed (a write the device
// refused counts too, whatever produce returns). Only OnDisk heeds a file's
// read-only mode: the page made afresh replaces its file in any case.
void Write(const QString& path, const std::function<bool(QIODevice& file)>& produce,
           Durability durability = Durability::OnDisk);

// What tells one version of a file from the next without reading it: the
// file on its disk, its size and the times of its last change, to the
// nanosecond. A file written over, cut short or replaced by a rename gets
// another stamp.
struct Stamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;  // st_ctime, which no program can set back

    bool operator==(const Stamp&) const = default;
};

// The file's stamp now (through links); nullopt when there is no file there.
std::optional<Stamp> StampOf(const QString& path);

}  // namespace wholefile
