// The preview window: the preview command's whole work (the page written
// from the editor's text, shown a moment later), the open preview kept up
// with the text, and any file dropped on it shown in the same embedded web
// view. Created once, hidden until the first preview; closing it only hides
// it. Every write of the preview page is made here.
#pragma once

#include "preview/RefreshSchedule.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QWebEngineView;
class QMimeData;
class QTemporaryDir;
class QTimer;
class LocalFileGuard;
class PreviewWebPage;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // The view; null until the window is first shown (the web engine's
    // processes start with it).
    QWebEngineView* view() const { return view_; }

    // Shows a file in the view as a Windows-1251 HTML document, whatever its
    // extension, with its folder as the base of relative references. A file
    // that cannot be read is reported and the view keeps its document.
    void loadDroppedFile(const QString& path);

    // Where the page's text comes from: the editor's whole text.
    void setTextSource(std::function<QString()> source) { textSource_ = std::move(source); }
    // The window whose command the preview is: its error boxes sit over it.
    void setCommandWindow(QWidget* window) { commandWindow_ = window; }
    // Whether the open preview follows the text as it is typed (the check
    // box "Обновлять при наборе").
    void setLivePreview(bool on);
    bool livePreview() const;

public slots:
    // The preview command (Просмотр, F5): refreshes the open preview in
    // place; otherwise writes the page (reporting in a box when it cannot)
    // and opens the window on it a moment later.
    void preview();
    // Loads the preview page as it is and shows the window once the page is
    // there, so that it is first seen with the new page, not blank while the
    // web engine starts.
    void openPreview();
    // The editor's text changed; refreshed after the quiet spell while the
    // preview is open and follows the text.
    void editorTextChanged();
    // Refreshes the open preview at once (F5 while it is open).
    void refreshNow();

signals:
    // The writer turned following the text on or off.
    void livePreviewToggled(bool on);
    // The window became the active one; while it is open the preview command
    // is not offered.
    void activated();
    // The user closed the window (it is only hidden).
    void closed();
    // The view finished loading a document (the preview page or a dropped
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
    // Where the window is in its showing; a dropped file changes none of it.
    enum class Showing {
        Hidden,
        // The page is loading; the window is shown when it is there.
        Loading,
        // Loaded for the show that comes next, which need not load it again.
        LoadedForShow,
        Shown
    };

    // Writes the page from the editor's text; the reason when it cannot.
    std::optional<QString> writePage();
    void placeWindow();
    // False (after the error) when the page file cannot be read.
    bool loadPreviewPage();
    void showWhenLoaded();
    void reportRendererEnd(int status);
    void focusViewUnderPointer();
    void createView();
    void watchViewChild(QObject* child);
    // True when the event was a drag or drop over the view, now handled.
    bool handleDragEvent(QEvent* event);
    void showLoadError(const QString& message);
    // Shows a document's bytes as if they were the file asIfAt: relative
    // references are resolved from that file's folder. file is where the
    // bytes were read from.
    void showDocument(const QByteArray& bytes, const QString& asIfAt, const QString& file);
    void loadLargeDocument(const QByteArray& bytes, const QString& asIfAt, const QString& file);
    void refreshPage();
    void loadKeepingPlace();
    void replaceScript(const QString& name, const QString& source);
    void updateSchedule();

    QWidget* viewerHost_;
    QWidget* commandWindow_ = nullptr;
    QTimer* openDelay_;
    QWebEngineView* view_ = nullptr;
    PreviewWebPage* page_ = nullptr;
    QCheckBox* liveBox_ = nullptr;
    QLabel* refreshError_ = nullptr;
    RefreshSchedule schedule_;
    std::function<QString()> textSource_;
    // Brings the reader back to their place after a refresh; empty otherwise.
    QString placeScript_;
    // Holds the copy of a large dropped document while it is on view.
    std::unique_ptr<QTemporaryDir> largeCopy_;
    LocalFileGuard* fileGuard_ = nullptr;  // owned by the profile

    // Where the window was when it was last hidden; none before the first show.
    std::optional<QPoint> lastPosition_;
    Showing showing_ = Showing::Hidden;
    // The renderer ended abnormally; the next refresh loads without asking
    // the page for the reader's place.
    bool rendererGone_ = false;
};
