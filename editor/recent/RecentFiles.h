// The list of recent files, over plain values: newest first, each file once,
// at most ten; and the form a path takes in the settings file, which is
// Windows-1251 (a path that code page cannot hold, or that holds a line break
// or another control character, is kept as a file URL).
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int kMaxRecentFiles = 10;

// `path` put first, any earlier entry for the same file taken out.
QStringList WithRecentFile(QStringList files, const QString& path);

QString StoredRecentPath(const QString& path);
QString RecentPathFromStored(const QString& stored);

// The menu caption of entry `index` (0 = newest): "&1 …" to "&9 …", then
// "1&0 …", so that Alt and a digit choose it; "&" in the path shows as "&".
QString RecentFileCaption(int index, const QString& path);
