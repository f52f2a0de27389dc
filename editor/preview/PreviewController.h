// The preview's one owner: the preview window and the pane beside the text,
// the page file they share, whether the open preview follows the typing
// (the window's "Обновлять при наборе"), where the preview command (F5, the
// preview button) goes, the caret's line followed and whether the preview
// button is offered. It reads the editor it is given and keeps its own
// settings; the main window holds none of the preview's state.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CaretLine;
class MemoEdit;
class PageFile;
class PreviewPane;
class PreviewWindow;
class QAbstractButton;
class QAction;
class QWidget;
class Settings;

class PreviewController : public QObject {
    Q_OBJECT

public:
    // What of the main window the preview works with.
    struct Controls {
        MemoEdit* editor = nullptr;
        // The window whose command the preview is: its error boxes sit over
        // it, and the preview window first opens beside its frame and away
        // from the text (both global rectangles).
        QWidget* commandWindow = nullptr;
        std::function<std::pair<QRect, QRect>()> frameAndText;
        // Просмотр: the button (off while the preview window is open) and
        // the action with its key, F5.
        QAbstractButton* previewButton = nullptr;
        QAction* previewAction = nullptr;
        // Следовать за курсором.
        QAction* followCaretAction = nullptr;
        // Where the pane beside the text goes: an area with a layout.
        QWidget* besideArea = nullptr;
    };

    PreviewController(const Controls& controls, Settings& settings, QObject* parent = nullptr);
    ~PreviewController() override;

    PreviewWindow* window() const { return window_.get(); }
    PreviewPane* sidePane() const { return sidePane_; }
    PageFile& pageFile() const { return *pageFile_; }

    bool livePreview() const;
    bool followCaret() const;
    bool beside() const { return beside_; }
    // Where the preview window was last put (its client area's top left).
    std::optional<QPoint> windowPosition() const;

    // Keeps the preview's settings for the settings' next save.
    void keepSettings();

public slots:
    // The preview command: beside the text the pane refreshes at once;
    // otherwise the window refreshes if open, or the page is written and
    // the window opens on it.
    void preview();
    // The preview beside the text was switched on or off.
    void setBeside(bool on);

signals:
    // A setting of the preview changed: worth saving soon.
    void settingsChanged();

private:
    void updateSideRefresh();

    Controls controls_;
    Settings& settings_;
    PageFile* pageFile_;
    std::unique_ptr<PreviewWindow> window_;
    PreviewPane* sidePane_;
    CaretLine* caretLine_;
    bool beside_ = false;
};
