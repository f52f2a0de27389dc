/*
 * Checks and prepares documents for the viewer, choosing between direct content and a copy by
 * encoded size.
 */
#include "preview/PreviewDocument.h"

#include "platform/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>

namespace previewdoc {

void CheckReadable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Operation::Read, path, file.errorString());
}

// The closing slash matters: without it the last folder would be taken for a file name and dropped
// when references are resolved.
QUrl BaseUrl(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/'));
}

bool FitsAsContent(const QByteArray& bytes) {
    // The web engine refuses data URLs over 2 MiB; the content goes into one
    // percent-encoded.
    constexpr qsizetype kMaxUrlChars = 2 * 1024 * 1024;
    constexpr qsizetype kPrefix = sizeof("data:") + sizeof(kDroppedMimeType) + 1;
    // Encoding at most triples a byte. With a 38-character prefix, up to 699038 bytes surely fit
    // and over 2097114 cannot; only sizes between are really encoded and counted.
    if (bytes.size() * 3 + kPrefix <= kMaxUrlChars)
        return true;
    if (bytes.size() + kPrefix > kMaxUrlChars)
        return false;
    return bytes.toPercentEncoding().size() + kPrefix <= kMaxUrlChars;
}

QByteArray AsCopyFrom(const QByteArray& bytes, const QUrl& base) {
    return "<meta charset=\"windows-1251\"><base href=\"" + base.toEncoded() + "\">" + bytes;
}

QString FirstDroppedFile(const QMimeData* mime) {
    if (mime == nullptr || mime->urls().isEmpty())
        return {};
    const QUrl first = mime->urls().constFirst();
    return first.isLocalFile() ? first.toLocalFile() : QString();
}

}  // namespace previewdoc
