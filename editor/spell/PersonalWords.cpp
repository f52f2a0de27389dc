#include "spell/PersonalWords.h"

#include "platform/WholeFile.h"

#include <QFileInfo>

namespace personalwords {

QStringList Read(const QString& path) {
    if (!QFileInfo::exists(path))
        return {};
    QStringList words;
    const QString text = QString::fromUtf8(wholefile::Read(path));
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();  // also the CR of CR LF
        if (!line.isEmpty())
            words.append(line.toString());
    }
    return words;
}

void Add(const QString& path, const QString& word) {
    QStringList words = Read(path);
    if (words.contains(word))
        return;
    words.append(word);
    wholefile::Write(path, (words.join("\r\n") + "\r\n").toUtf8());
}

}  // namespace personalwords
