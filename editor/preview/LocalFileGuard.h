// What the preview's web engine may read from this computer. A message is
// outside input: an <iframe> or a link in it must not show the user's own
// files, and a device or a named pipe must not hang the engine. The page reads
// its style sheet, smileys and pictures from the program's page folders, a
// dropped document from its own folder; nothing else local is read, and
// nothing local outside them is navigated to. Remote pictures stay allowed.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>

// Whether path may be read: a regular file, once links are followed, inside
// one of folders (which may be given with links of their own).
bool IsLocalReadAllowed(const QString& path, const QStringList& folders);

// The program folder's folders the preview page reads from (a page written
// to the user's own folder is shown as lying in "Program/").
QStringList PreviewPageFolders();

class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    explicit LocalFileGuard(QObject* parent);

    // The folders of the document on view besides the page folders: a dropped
    // file's own folder, the folder of a copy shown in its place. Replaces the
    // previous document's.
    void setDocumentFolders(const QStringList& folders);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QMutex mutex_;  // the engine may ask from a thread of its own
    QStringList documentFolders_;
};
