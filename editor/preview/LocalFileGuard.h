// What the preview's web engine may load. A message is outside input: an
// <iframe> or a link in it must not show the user's own files, a device or a
// named pipe must not hang the engine, and nothing in it may reach out to
// the network but its pictures. The page reads its style sheet, smileys and
// pictures from the program's page folders, a dropped document from its own
// folder; nothing else local is read. From elsewhere only pictures load
// (<img>, a CSS background): no style sheet, @import, web font, frame,
// object, video, audio, prefetch or preload. A web font would tell its
// server which letters the page shows as they are typed, one request per
// new letter; a picture tells its server only that the page was shown, as
// an [img] of the writer's own does. A <base> in the message makes the
// page's relative pictures (the smileys) pictures from its host, and they
// load from there as any remote picture does; the style sheet it would move
// there does not.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

// Whether path may be read: a regular file, once links are followed, inside
// one of folders (which may be given with links of their own).
bool IsLocalReadAllowed(const QString& path, const QStringList& folders);

// Whether the engine may ask for url, which is not a local file, for a
// resource of type: pictures over http and https, and what the page holds
// itself (data:, blob:, about:).
bool IsRemoteRequestAllowed(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type);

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
