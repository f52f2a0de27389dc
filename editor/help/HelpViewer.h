// The program's own viewer for the help document, used where the desktop has
// no program to open it.
#pragma once

#include <QTextBrowser>

class HelpViewer : public QTextBrowser {
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the viewer of parent's window on the document, making it the
    // first time; the viewer lives as long as that window.
    static HelpViewer* showDocument(QWidget* parent, const QString& path);
};
