/*
 * Reads and extends a word list kept as one UTF-8 text file. Adding goes through the same reader,
 * so an oversized or unreadable list raises its error before anything is written.
 */
#include "spell/PersonalWords.h"

#include "platform/FileError.h"
#include "platform/WholeFile.h"

#include <QFileInfo>

namespace personalwords {
namespace {

QString LimitInMegabytes() {
    return QString::number(kMaxFileSize / (1024 * 1024));
}

}  // namespace

QStringList Read(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // Checked before reading: the point is never to hold an oversized list.
    if (info.isFile() && info.size() > kMaxFileSize)
        throw FileError(FileError::Operation::Read, path,
                        u"Список слов слишком велик: наибольший размер — %1 МБ. Слова из него "
                        u"не учитываются при проверке; уберите лишние."_qs.arg(LimitInMegabytes()));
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
    // The comparison is exact, so words that differ only in case are separate entries.
    if (words.contains(word))
        return;
    words.append(word);
    // The list is rebuilt from the trimmed words, so blank lines and stray spaces in the old file
    // disappear. The size is checked on the encoded bytes, line ends included, where a Russian
    // letter takes two.
    const QByteArray bytes = (words.join("\r\n") + "\r\n").toUtf8();
    if (bytes.size() > kMaxFileSize)
        throw FileError(FileError::Operation::Write, path,
                        u"Список слов полон: наибольший размер — %1 МБ. Слово не добавлено."_qs.arg(
                            LimitInMegabytes()));
    wholefile::Write(path, bytes);
}

}  // namespace personalwords
