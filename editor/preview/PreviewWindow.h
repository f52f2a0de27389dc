// The preview window: the preview command's whole work (the page written
// from the editor's text, shown a moment later) around a preview pane, which
// keeps the open preview up with the text and shows any file dropped on it.
// Created once, hidden until the first preview; closing it only hides it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MemoEdit;
class PageFile;
class QCheckBox;
class QLabel;
class QWebEngineView;
class QTimer;
class PreviewPane;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // file: the page file shared with the pane beside the text; without one
    // the window's pane keeps one of its own.
    explicit PreviewWindow(QWidget* parent = nullptr, PageFile* file = nullptr);
    ~PreviewWindow() override;

    // The view; null until the window is first shown (the web engine's
    // processes start with it).
    QWebEngineView* view() const;
    PreviewPane* pane() const { return pane_; }

    // Shows a file in the view as a Windows-1251 HTML document, whatever its
    // extension, with its folder as the base of relative references. A file
    // that cannot be read is reported and the view keeps its document.
    void loadDroppedFile(const QString& path);

    // The editor whose text the page shows.
    void setEditor(MemoEdit* editor);
    // The window whose command the preview is: its error boxes sit over it.
    void setCommandWindow(QWidget* window);
    // Where the window shows first in this run: beside this window's frame
    // and away from the text in its global rectangle, where the screen has
    // room (and the live preview is on).
    void setPlaceBeside(std::function<std::pair<QRect, QRect>()> frameAndText) {
        placeBeside_ = std::move(frameAndText);
    }
    // Where the user last put the window (its client area's top left, which
    // is where it is put back, with or without a window manager's frame),
    // from the settings; brought back on screen when shown.
    void setRememberedPosition(std::optional<QPoint> position) { lastPosition_ = position; }
    std::optional<QPoint> rememberedPosition() const;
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
    // A live refresh by lines is on screen.
    void linesRefreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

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

    void placeWindow();
    void showWhenLoaded();
    void updateSchedule();

    PreviewPane* pane_;
    QWidget* commandWindow_ = nullptr;
    QTimer* openDelay_;
    QCheckBox* liveBox_ = nullptr;
    QLabel* refreshError_ = nullptr;
    std::function<std::pair<QRect, QRect>()> placeBeside_;

    // Where the window was when it was last hidden, or as the settings keep
    // it; none before the first show.
    std::optional<QPoint> lastPosition_;
    Showing showing_ = Showing::Hidden;
};
