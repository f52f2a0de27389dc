// The main window: the editor, its menus and tool bars, the smiley panel,
// and the commands behind them. Start-up and exit run in a fixed order:
// the settings file is opened before the controls are built and released
// after everything else the window writes.
//
// The window knows no other window: what it asks of them (the palette, the
// all-smileys and help window, the preview, the About box) it asks through
// its signals, which the code that creates the windows connects. The text's
// life (files, title, recovery copy, saving at exit) is its document
// session's; the window forwards its commands there.
#pragma once

#include "widgets/TextInserter.h"

#include <QMainWindow>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>
#include <utility>

class DocumentSession;
class EditorLook;
class MainActions;
class MemoEdit;
class PreviewPane;
class SideBySide;
class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;
class Settings;
class SmileyPanel;
class SpellChecking;
class TagBars;
class TagHighlighter;
class TrayIcon;
class MarkupCheck;
class WriterTools;

class MainWindow : public QMainWindow, public TextInserter {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void wrapSelection(const QString& opening, const QString& closing) override;

    // The message being edited.
    DocumentSession& document() const { return *document_; }
    // The settings file; the other windows that keep something there are
    // handed it, and it goes with this window, after everything it writes.
    Settings& settings() const { return *settings_; }

    // The editor's whole text, as the preview converts it.
    QString editorText() const;
    // Whether the open preview follows the text, as the settings keep it.
    bool livePreview() const { return livePreview_; }
    // Whether the preview shows the caret's line (Следовать за курсором).
    bool followCaret() const;
    // The preview beside the text (Просмотр рядом) and its pane.
    bool sideBySide() const;
    PreviewPane* sidePreview() const;
    // The window's outer rectangle and the editor's, on the desktop: the
    // preview window opens beside the one, never over the other.
    std::pair<QRect, QRect> frameAndText() const;
    // Where the user last put the preview window, kept in the settings.
    std::optional<QPoint> previewPosition() const { return previewPosition_; }
    void setPreviewPosition(std::optional<QPoint> position) { previewPosition_ = position; }

public slots:
    // The preview button is off while the preview window is open.
    void setPreviewAvailable(bool available);
    // The preview window's check box changed; written at exit.
    void setLivePreview(bool on) { livePreview_ = on; }

signals:
    void paletteRequested();
    void allSmileysRequested();
    void bbcodeHelpRequested();
    void aboutRequested();
    // Просмотр (F5): the preview unit writes the page and shows it, or
    // refreshes the preview already open.
    void previewRequested();
    // The editor's text changed (typing, insertion, undo, a file loaded).
    void editorTextChanged();
    // The caret went to another line of the text (from 0), its top at
    // heightFraction of the editor's height.
    void caretLineChanged(int line, double heightFraction);
    void followCaretToggled(bool on);
    void sideBySideToggled(bool on);
    // The window closed with its text saved; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void applyCreationSettings();
    void restoreLastSession();
    void writeSettings();
    void applyWordWrap();
    void setHighlighting(bool on);

    void deleteSelection();

    std::unique_ptr<Settings> settings_;
    std::unique_ptr<MainActions> actions_;
    std::unique_ptr<EditorLook> look_;

    MemoEdit* memo_ = nullptr;
    SmileyPanel* smileyPanel_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    TagBars* tagBars_ = nullptr;
    QMenuBar* mainMenu_ = nullptr;
    QMenu* editorMenu_ = nullptr;
    TrayIcon* trayIcon_ = nullptr;
    DocumentSession* document_ = nullptr;
    SpellChecking* spelling_ = nullptr;
    TagHighlighter* highlighter_ = nullptr;
    SideBySide* sideBySide_ = nullptr;
    WriterTools* tools_ = nullptr;
    MarkupCheck* markupCheck_ = nullptr;
    bool livePreview_ = true;
    std::optional<QPoint> previewPosition_;
};
