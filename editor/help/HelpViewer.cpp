#include "help/HelpViewer.h"

#include <QKeySequence>
#include <QShortcut>
#include <QUrl>

HelpViewer::HelpViewer(QWidget* parent) : QTextBrowser(parent) {
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("HelpViewer"));
    // Addresses on the web go to the desktop; the document's own links,
    // its table of contents among them, are followed here.
    setOpenExternalLinks(true);
    resize(760, 600);
    setAccessibleName(u"Справка"_qs);
    // Esc puts the window away, as it does every window of the program.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        setWindowTitle(documentTitle().isEmpty() ? source().fileName() : documentTitle());
    });
}

HelpViewer* HelpViewer::showDocument(QWidget* parent, const QString& path) {
    QWidget* owner = parent != nullptr ? parent->window() : nullptr;
    auto* viewer = owner != nullptr
                       ? owner->findChild<HelpViewer*>(QString(), Qt::FindDirectChildrenOnly)
                       : nullptr;
    if (viewer == nullptr) {
        viewer = new HelpViewer(owner);
        if (owner == nullptr)
            viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    viewer->setSource(QUrl::fromLocalFile(path));
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}
