/*
 * Keeps the order of recent paths and converts each between its plain, stored and menu forms. The
 * "file:" prefix is what tells the two stored forms apart, so a plain path that begins with it is
 * also stored as a URL.
 */
#include "recent/RecentFiles.h"

#include "platform/Cp1251.h"

#include <QDir>
#include <QUrl>

namespace {
const QString kUrlPrefix = QStringLiteral("file:");
}

QStringList WithRecentFile(QStringList files, const QString& path) {
    const QString clean = QDir::cleanPath(path);
    // Cleaned paths serve only for comparing: "/a/./b" replaces "/a/b", yet goes into the list as
    // it was given.
    files.removeIf([&](const QString& f) { return QDir::cleanPath(f) == clean; });
    files.prepend(path);
    while (files.size() > kMaxRecentFiles)
        files.removeLast();
    return files;
}

QString StoredRecentPath(const QString& path) {
    // A line break would split the settings file's line and leave the
    // path of another file; no control character belongs in a line there.
    bool fits = !path.startsWith(kUrlPrefix);
    for (QChar c : path)
        fits = fits && c.unicode() >= 0x20 && c.unicode() != 0x7F &&
               cp1251::FromUnicode(c).has_value();
    if (fits)
        return path;
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

QString RecentPathFromStored(const QString& stored) {
    if (!stored.startsWith(kUrlPrefix))
        return stored;
    return QUrl::fromEncoded(stored.toLatin1()).toLocalFile();
}

QString RecentFileCaption(int index, const QString& path) {
    // Index 0 gives "&1", index 8 gives "&9" and index 9 gives "1&0".
    const QString number = index < 9 ? "&" + QString::number(index + 1) : QStringLiteral("1&0");
    QString shown = QDir::toNativeSeparators(path);
    shown.replace("&", "&&");
    return number + " " + shown;
}
