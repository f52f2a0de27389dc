// The documents the preview window shows: the preview page and files dropped
// on the window. A document is read before the viewer is touched, so one that
// cannot be read is reported and the viewer keeps what it shows.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QMimeData;

namespace previewdoc {

// Raises FileError, as wholefile::Read does, when the file cannot be opened
// for reading.
void CheckReadable(const QString& path);

// The folder a document's relative references (style sheet, pictures) are
// resolved against: the document's own folder.
QUrl BaseUrl(const QString& path);

// The viewer takes content handed over directly only up to a size (it
// travels as a data URL); bigger documents are opened from their file.
bool FitsAsContent(const QByteArray& bytes);

// A document too big to hand over as content is shown from a copy that
// starts by declaring Windows-1251 (which wins over any later declaration)
// and the original folder as the base of relative references.
QByteArray AsCopyFrom(const QByteArray& bytes, const QUrl& base);

// The MIME type a dropped file is shown with, whatever its extension.
inline constexpr char kDroppedMimeType[] = "text/html;charset=windows-1251";

// The first local file of a drop; empty when the drop carries none.
QString FirstDroppedFile(const QMimeData* mime);

}  // namespace previewdoc
