/*
 * Sorts a raw link target by its text alone, without checking that a file exists. Classify cuts
 * off the fragment, has SchemeOf tell URLs from local paths, brings the path to one spelling and
 * lets KindOfFile judge it by extension.
 */
#include "widgets/LinkTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace linktarget {
namespace {

// "http:", "mailto:", "file:"; a single letter is a Windows drive, not a scheme.
QString SchemeOf(const QString& src) {
    const qsizetype colon = src.indexOf(u':');
    // Covers no colon (-1), a leading one as in ":)" (0) and a drive as in "C:\a.gif" (1).
    if (colon < 2)
        return {};
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = src[i];
        const bool letter = c.isLetter() && c.unicode() < 128;
        const bool ok = letter || (i > 0 && (c.isDigit() || c == u'+' || c == u'-' || c == u'.'));
        if (!ok)
            return {};
    }
    return src.left(colon).toLower();
}

Kind KindOfFile(const QString& path) {
    static const QStringList documents = {"htm", "html", "shtml", "xhtml", "mlt"};
    static const QStringList pictures = {"gif", "png", "jpg", "jpeg", "bmp", "ico"};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (documents.contains(suffix))
        return Kind::Document;
    if (pictures.contains(suffix))
        return Kind::Picture;
    return Kind::Other;
}

}  // namespace

Target Classify(const QString& src, const QString& folder) {
    Target target;
    const QString trimmed = src.trimmed();
    // Split before decoding, so that a "%23" in a file name stays part of the name.
    const qsizetype hash = trimmed.indexOf(u'#');
    QString path = hash < 0 ? trimmed : trimmed.left(hash);
    if (hash >= 0)
        target.fragment = QUrl::fromPercentEncoding(trimmed.mid(hash + 1).toUtf8());

    if (path.isEmpty()) {
        // A bare "#" is an anchor with an empty fragment; a blank target stays Other.
        if (hash >= 0)
            target.kind = Kind::Anchor;
        return target;
    }

    const QString scheme = SchemeOf(path);
    if (scheme == u"file") {
        path = QUrl(path).toLocalFile();
    } else if (!scheme.isEmpty()) {
        return target;
    } else {
        // Cut before decoding too: "a.htm?x=1" gives "a.htm", while "%3F" survives as a character
        // of the name.
        const qsizetype query = path.indexOf(u'?');
        if (query >= 0)
            path.truncate(query);
        path = QUrl::fromPercentEncoding(path.toUtf8());
        path.replace(u'\\', u'/');
    }

    target.kind = KindOfFile(path);
    if (target.kind == Kind::Other) {
        target.fragment.clear();
        return target;
    }
    // With no folder a relative path stays relative.
    if (QDir::isRelativePath(path) && !folder.isEmpty())
        path = QDir(folder).filePath(path);
    target.path = QDir::cleanPath(path);
    return target;
}

}  // namespace linktarget
