/*
 * Locates dictionary file pairs by name and supplies the default folders and names to search. The
 * default folders come from a replaceable value kept for the whole process, so an override affects
 * every later call.
 */
#include "spell/Dictionaries.h"

#include <QDir>
#include <QFileInfo>

QList<DictionaryFiles> FindDictionaries(const QStringList& folders, const QStringList& names) {
    QList<DictionaryFiles> found;
    for (const QString& name : names) {
        for (const QString& folder : folders) {
            const QDir dir(folder);
            const QString aff = dir.filePath(name + ".aff");
            const QString dic = dir.filePath(name + ".dic");
            // A folder with only one of the two files is passed over, so a pair never mixes
            // folders.
            if (QFileInfo(aff).isFile() && QFileInfo(dic).isFile()) {
                found.append({name, aff, dic});
                break;
            }
        }
    }
    return found;
}

namespace {

std::optional<QStringList>& FoldersForTesting() {
    static std::optional<QStringList> folders;
    return folders;
}

}  // namespace

QStringList DefaultDictionaryFolders() {
    // This tests whether a list was given, not whether it has entries: an empty list still
    // replaces the default.
    if (FoldersForTesting())
        return *FoldersForTesting();
    return {u"/usr/share/hunspell"_qs};
}

void OverrideDictionaryFoldersForTesting(std::optional<QStringList> folders) {
    FoldersForTesting() = std::move(folders);
}

QStringList DefaultDictionaryNames() {
    return {u"ru_RU"_qs, u"en_US"_qs};
}

QString MissingDictionaryHint() {
    return u"Словари не найдены: установите пакет hunspell-ru или hunspell-en-us"_qs;
}
