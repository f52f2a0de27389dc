// The preview window: shows the preview page the preview command wrote, and
// any file dropped on it, in an embedded web view. Created once, hidden
// until the first preview; closing it only hides it.
#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QFrame;
class QToolBar;
class QToolButton;
class QWebEngineView;
class QMimeData;
class QTemporaryDir;
class PreviewWebPage;

class TForm4 : public QWidget {
    Q_OBJECT
public:
    // previewBtn: the main window's preview button, disabled while this
    // window is open.
    explicit TForm4(QAbstractButton* previewBtn, QWidget* parent = nullptr);
    ~TForm4() override;

    // The viewer; null until the window is first shown (the web engine's
    // processes start with it).
    QWebEngineView* HTMLpreview() const { return HTMLpreview_; }

    // Shows a file in the viewer as a Windows-1251 HTML document, whatever its
    // extension, with its folder as the base of relative references. A file
    // that cannot be read is reported and the viewer keeps its document.
    void LoadDroppedFile(const QString& path);

signals:
    // The viewer finished loading a document (the preview page or a dropped
    // file); ok is false when the web engine could not show it.
    void documentLoaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void FormClose();
    void CloseBtnClick();
    void HTMLpreviewMouseMove();

    void CreateViewer();
    void WatchViewerChild(QObject* child);
    // True when the event was a drag or drop over the viewer, now handled.
    bool HandleDragEvent(QEvent* event);
    void ShowLoadError(const QString& message);
    void LoadLargeDocument(const QByteArray& bytes, const QString& path);

    QAbstractButton* previewBtn_;
    QFrame* CoolBar1_;
    QToolBar* ToolBar1_;
    QToolButton* CloseBtn_;
    QWidget* viewerHost_;
    QFrame* Panel1_;
    QWebEngineView* HTMLpreview_ = nullptr;
    PreviewWebPage* page_ = nullptr;
    // Holds the copy of a large dropped document while it is on view.
    std::unique_ptr<QTemporaryDir> largeCopy_;

    // Where the window was when it was last hidden; none before the first show.
    std::optional<QPoint> lastPosition_;
};
