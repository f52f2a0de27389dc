// A file dropped on the main window or on its editor opens in the document
// (the first local file of a drop), while the window accepts drops: from the
// end of its start until its exit. Text dragged inside the editor stays the
// editor's.
#pragma once

#include <QObject>

class DocumentSession;
class QWidget;

class FileDrops : public QObject {
    Q_OBJECT

public:
    FileDrops(QWidget* window, QWidget* editorViewport, DocumentSession* document);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QWidget* editorViewport_;
    DocumentSession* document_;
};
