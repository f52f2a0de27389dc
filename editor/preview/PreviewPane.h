// The preview itself: the embedded web view that shows the preview page of
// the editor it is given, the live refresh while the writer types (by
// changed lines where it can), the reader's place kept across refreshes, the
// caret's line followed and marked, the way back to the text (a click, Enter
// and "Найти в тексте": PreviewToText), and files dropped on it. The
// separate preview window and the pane beside the editor are both one of
// these; they write the page through one PageFile.
#pragma once

#include "preview/LineRefresh.h"
#include "preview/RefreshSchedule.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class LocalFileGuard;
class MemoEdit;
class PageFile;
class PreviewToText;
class QTemporaryDir;
class QWebEngineView;
class PreviewWebPage;

class PreviewPane : public QFrame {
    Q_OBJECT
public:
    // The shown page's lines are laid out in blocks of this many: an edit
    // makes the engine lay out again only its own block.
    static constexpr int kLinesPerBlock = 64;
    // A page of more lines is shown as it is: moving its nodes into blocks
    // would cost the engine seconds at every whole load.
    static constexpr int kMostLinesInBlocks = 50000;

    // A page of more converted bytes is loaded anew on a whole refresh: the
    // engine takes longer to put that many lines into the page on view (a
    // 10 MB text brought no frame in two minutes) than to load it.
    static constexpr qsizetype kMostBytesReplacedInPlace = 3 << 20;

    // file: the page file shared with the other pane; without one the pane
    // keeps one of its own at the usual place.
    explicit PreviewPane(QWidget* parent = nullptr, PageFile* file = nullptr);
    ~PreviewPane() override;

    // The view; null until the pane first loads (the web engine's processes
    // start with it).
    QWebEngineView* view() const { return view_; }

    // The editor whose text the page shows; its edits are refreshed after
    // the quiet spell while the pane refreshes.
    void setEditor(MemoEdit* editor);
    PageFile& pageFile() const { return *file_; }
    // The window whose command the preview is: its error boxes sit over it.
    void setCommandWindow(QWidget* window) { commandWindow_ = window; }
    // Whether changes of the text are refreshed after the quiet spell.
    void setRefreshing(bool on);
    // Whether the page's text can be selected; set before the pane first
    // loads. The preview window's cannot, as ever; the pane beside the
    // text's can, for "Найти в тексте" and copying.
    void setTextSelectable(bool on) { textSelectable_ = on; }

    // Writes the page from the editor's text now; the reason when it cannot.
    std::optional<QString> writePage();
    // Loads the page file as it is; false (after the error) when it cannot
    // be read.
    bool loadPreviewPage();
    // Shows a file in the view as a Windows-1251 HTML document, whatever its
    // extension, with its folder as the base of relative references. A file
    // that cannot be read is reported and the view keeps its document.
    void loadDroppedFile(const QString& path);

    // A drag or drop over the pane or its window: a file dropped is shown.
    // True when the event was one of them, now handled.
    bool handleDragEvent(QEvent* event);

    // Whether the view follows the line under the editor's caret, and marks
    // it with a band.
    void setFollowCaret(bool on);
    bool followCaret() const { return followCaret_; }

    // Whether the page file is behind the shown page (refreshed by lines,
    // not written yet).
    bool pageFileBehind() const;
    // When the next refresh comes: whether one waits or a load is on its way.
    const RefreshSchedule& refreshSchedule() const { return schedule_; }

public slots:
    // Refreshes at once: the page written and shown afresh.
    void refreshNow();
    // Writes the page and loads it, as when the pane first shows.
    void showPage();
    // The caret is on this line of the text (0 for the first), its top at
    // heightFraction of the editor's height.
    void caretLineChanged(int line, double heightFraction);
    // Writes the page file now if a refresh by lines left it behind.
    void writePendingPage();

signals:
    // The view finished loading a document (the preview page or a dropped
    // file), or the page on view took the text's lines whole in place of
    // its own; ok is false when the web engine could not show it.
    void documentLoaded(bool ok);
    // A refresh could not write the page: the reason, or empty once it can.
    void refreshError(const QString& message);
    // A refresh by lines is on screen (the page file follows later).
    void linesRefreshed();
    // The caret's line is in view.
    void caretLineShown(int line);
    // The band marks this line of the page (the caret's, or the nearest
    // that shows something); -1 when none is marked.
    void caretLineMarked(int line);
    // A click, Enter or "Найти в тексте" put the editor's caret on line.
    void caretPlacedFromPreview(int line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createView();
    void watchViewChild(QObject* child);
    void focusViewUnderPointer(QPoint pointer);
    void showLoadError(const QString& message);
    void showDocument(const QByteArray& bytes, const QString& asIfAt, const QString& file);
    void loadLargeDocument(const QByteArray& bytes, const QString& asIfAt, const QString& file);
    void reportRendererEnd(int status);
    void refreshPage();
    void refreshWhole();
    void replaceAllLines();
    void loadKeepingPlace();
    void replaceScript(const QString& name, const QString& source);
    void applyFollow();
    void applyMark();
    void editorTextChanged();
    QByteArray editorBytes() const;
    void loaded(bool ok);

    QWidget* commandWindow_ = nullptr;
    QWebEngineView* view_ = nullptr;
    PreviewWebPage* page_ = nullptr;
    LocalFileGuard* fileGuard_ = nullptr;  // owned by the profile
    RefreshSchedule schedule_;
    PageFile* file_;
    MemoEdit* editor_ = nullptr;
    // Brings the reader back to their place after a refresh; empty otherwise.
    QString placeScript_;
    // Holds the copy of a large dropped document while it is on view.
    std::unique_ptr<QTemporaryDir> largeCopy_;
    // The lines of the page on view, for the next refresh by lines; empty
    // when a dropped file or nothing is on view.
    PageLines shown_;
    bool pageOnView_ = false;
    // The renderer ended abnormally; the next refresh loads without asking
    // the page for the reader's place.
    bool rendererGone_ = false;
    bool followCaret_ = true;
    bool textSelectable_ = true;
    bool wholeWanted_ = false;
    // Navigations the page asked for and was refused, whose failed load is
    // still to come.
    int refusedLoads_ = 0;
    // Where the pointer was when it last moved over the view.
    std::optional<QPoint> pointer_;
    // The widget that had the focus before the view took it.
    QPointer<QWidget> lastFocus_;
    // The pointer gave the view the focus (activating its window may do so
    // with another reason).
    bool userFocus_ = false;

    // The caret's line still to be shown once the page holds it.
    std::optional<std::pair<int, double>> follow_;
    // The caret's line as last told; the editor's until it is.
    std::optional<int> caretLine_;
    // The line the caret was put on from this pane: the page stays where
    // the writer clicked instead of following the caret there.
    std::optional<int> heldLine_;

    PreviewToText* toText_ = nullptr;
    // Where the left button went down on the view.
    std::optional<QPoint> pressedAt_;
    // The caret went to the text from here: the pointer gives the view no
    // focus until it has left the view.
    bool textKeepsFocus_ = false;
};
