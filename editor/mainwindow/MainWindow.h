// The main window: the editor, its menus and tool bars, the smiley panel,
// and the commands behind them. Start-up and exit run in a fixed order:
// the settings file is opened before the controls are built and released
// after everything else the window writes.
//
// The window knows no other window: what it asks of them (the palette, the
// all-smileys and help window, the About box) it asks through its signals,
// which the code that creates the windows connects. The text's life (files,
// title, recovery copy, saving at exit) is its document session's; the
// preview, its commands and its settings are the preview's owner's, which
// is handed the editor, the preview button and the actions.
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

    // The editor, the window's actions (by their object names) and the
    // preview button, for the preview's owner.
    MemoEdit* editor() const { return memo_; }
    MainActions& actions() const { return *actions_; }
    QPushButton* previewButton() const { return previewButton_; }
    // The preview beside the text (Просмотр рядом): its layout, and whether on.
    SideBySide& sideBySideLayout() const { return *sideBySide_; }
    bool sideBySide() const;
    // The window's outer rectangle and the editor's, on the desktop: the
    // preview window opens beside the one, never over the other.
    std::pair<QRect, QRect> frameAndText() const;

    // Keeps what the window keeps in the settings for their next save (done
    // when the window goes).
    void keepSettings();

signals:
    void paletteRequested();
    void allSmileysRequested();
    void bbcodeHelpRequested();
    void aboutRequested();
    void sideBySideToggled(bool on);
    // Something the window keeps in the settings may have changed.
    void settingsChanged();
    // The window closed with its text saved; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void applyCreationSettings();
    void restoreLastSession();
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
};
