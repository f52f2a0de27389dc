#include "document/FileDrops.h"

#include "document/DocumentSession.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

FileDrops::FileDrops(QWidget* window, QWidget* editorViewport, DocumentSession* document)
    : QObject(window), window_(window), editorViewport_(editorViewport), document_(document) {
    window->installEventFilter(this);
    editorViewport->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // The window itself takes enter and drop; over the editor every step is
    // taken from it, or it would take the file's name as dragged text.
    if (watched == window_ && type == QEvent::DragMove)
        return false;
    if ((watched != window_ && watched != editorViewport_) || !window_->acceptDrops())
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls())
        return false;
    if (type != QEvent::Drop) {
        drop->acceptProposedAction();
        return true;
    }
    for (const QUrl& url : drop->mimeData()->urls()) {
        if (url.isLocalFile()) {
            drop->acceptProposedAction();
            document_->loadDroppedFile(url.toLocalFile());
            break;
        }
    }
    return true;
}
