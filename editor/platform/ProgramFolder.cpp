/*
 * Joins names of data files to the executable's folder, or to the override while one is set. The
 * folder is chosen at each call, so an override works at once.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>

namespace programfolder {
namespace {

QString& OverridePath() {
    static QString path;
    return path;
}

}  // namespace

QString Path() {
    const QString folder =
        OverridePath().isEmpty() ? QCoreApplication::applicationDirPath() : OverridePath();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString File(const QString& relative) {
    QString name = relative;
    name.replace(u'\\', u'/');
    const qsizetype slash = name.indexOf(u'/');
    const qsizetype firstLength = slash < 0 ? name.size() : slash;
    // The whole first component must match: "program\a.htm" becomes "Program/a.htm", but
    // "programs/a.htm" stays.
    if (QStringView(name).left(firstLength).compare(u"program", Qt::CaseInsensitive) == 0)
        name.replace(0, firstLength, QStringLiteral("Program"));
    return Path() + name;
}

void OverrideForTesting(const QString& folder) {
    OverridePath() = folder;
}

}  // namespace programfolder
