/*
 * Judges each request the preview makes: a local file must lie in one of the page's own folders or
 * the document's, and over http or https only images pass. Requests are let through by leaving
 * them unblocked. The mutex guards the document folders, which can change between requests.
 */
#include "preview/LocalFileGuard.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUrl>

#include <sys/stat.h>

bool IsLocalReadAllowed(const QString& path, const QStringList& folders) {
    // Links and ".." are resolved first, so a link inside a folder is judged by where it leads.
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return false;  // missing: nothing to read, and nothing to wait for
    struct stat status {};
    if (::stat(QFile::encodeName(real).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    for (const QString& folder : folders) {
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        // A missing folder resolves to an empty path, and the bare "/" left would match every
        // file. The added slash keeps /a/smilies from admitting /a/smilies2/x.png.
        if (!realFolder.isEmpty() && real.startsWith(realFolder + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool IsRemoteRequestAllowed(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
        scheme == QLatin1String("about"))
        return true;
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           type == QWebEngineUrlRequestInfo::ResourceTypeImage;
}

QStringList PreviewPageFolders() {
    return {programfolder::File(QStringLiteral("Program")),
            programfolder::File(QStringLiteral("smilies")),
            programfolder::File(QStringLiteral("allsmilies"))};
}

LocalFileGuard::LocalFileGuard(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

void LocalFileGuard::setDocumentFolders(const QStringList& folders) {
    QMutexLocker lock(&mutex_);
    documentFolders_ = folders;
}

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    if (!url.isLocalFile()) {
        if (!IsRemoteRequestAllowed(url, info.resourceType()))
            info.block(true);
        return;
    }
    QStringList folders = PreviewPageFolders();
    {
        // Held only for the copy, so setDocumentFolders never waits for the disk checks below.
        QMutexLocker lock(&mutex_);
        folders += documentFolders_;
    }
    if (!IsLocalReadAllowed(url.toLocalFile(), folders))
        info.block(true);
}
