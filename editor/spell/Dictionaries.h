// Where the Hunspell dictionaries are: Debian installs them as
// /usr/share/hunspell/<name>.aff and <name>.dic. Looking costs two file
// checks a dictionary, so the window may look at start-up; loading them is
// the slow part (SpellChecker).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct DictionaryFiles {
    QString name;  // "ru_RU"
    QString aff;
    QString dic;
};

// The first folder that holds both files of a name, for each name in order;
// names found nowhere are left out.
QList<DictionaryFiles> FindDictionaries(const QStringList& folders, const QStringList& names);

QStringList DefaultDictionaryFolders();
// Tests of other parts point the folders elsewhere (an empty list: no
// dictionaries, nothing loaded); no list restores the real ones.
void OverrideDictionaryFoldersForTesting(std::optional<QStringList> folders);
// Russian and English, both at once.
QStringList DefaultDictionaryNames();

// What to install when none is found.
QString MissingDictionaryHint();
