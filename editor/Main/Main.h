// The main window: the editor, its menus and tool bars, the smiley panel,
// and the commands behind them. Start-up and exit run in a fixed order:
// the settings file is opened before the controls are built and released
// after everything else the window writes.
//
// The window knows no other window: what it asks of them (the palette, the
// all-smileys and help window, the preview, the About box) it asks through
// its signals, which the code that creates the windows connects.
#pragma once

#include "widgets/TextInserter.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class HtmlViewer;
class IniFile;
class MemoEdit;
class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QToolButton;
class SessionFile;
class SpellChecking;
class TagHighlighter;
class TrayIcon;

class MainWindow : public QMainWindow, public TextInserter {
    Q_OBJECT

public:
    // The modal choices and the program start, replaced in tests.
    struct Dialogs {
        std::function<QString(QWidget*, const QString& folder, const QString& filter)> openFile;
        std::function<QString(QWidget*, const QString& proposedName, const QString& filter)>
            saveFile;
        std::function<QString(QWidget*, const QString& title, const QString& filter)> chooseBrowser;
        std::function<std::optional<QFont>(QWidget*, const QFont& initial)> chooseFont;
        std::function<std::optional<QColor>(QWidget*, const QColor& initial)> chooseColor;
        std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
    };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void setDialogs(const Dialogs& dialogs) { dialogs_ = dialogs; }

    void WrapSelection(const QString& opening, const QString& closing) override;

    // A file dropped from the desktop: loaded by its real path, the title
    // shows the path with A-Z in lower case.
    void loadDroppedFile(const QString& path);

    // Writes the editor's text to the autosave file; false (after the error
    // box) when it cannot.
    bool saveAutosave();

    // The file this window keeps its text in: the autosave file, or one of
    // its own when another copy of the program holds that one.
    QString autosaveFile() const;
    // The editor's whole text, as the preview converts it.
    QString editorText() const;
    // Whether the open preview follows the text, as the settings keep it.
    bool livePreview() const { return livePreview_; }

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
    // The preview page is written; the preview window shows it.
    void previewRequested();
    // Просмотр (F5) while the preview is open: refresh it in place.
    void previewRefreshRequested();
    // The editor's text changed (typing, insertion, undo, a file loaded).
    void editorTextChanged();
    // The window closed with its text saved; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildSpeedBar(QWidget* coolBar);
    void buildTagBars(QWidget* central);
    void buildSmileyPanel(QWidget* central);
    void buildTray();
    void applyCreationSettings();
    void restoreLastSession();
    void writeSettings();
    void applyWordWrap();
    void applyEditorColors();
    // The recovery copy: the autosave written a moment after each change, so
    // that a crash or a kill loses at most that moment.
    void startRecoveryCopies();
    void writeRecoveryCopy();
    // The title after a file command; pathForSave is the file the title
    // stands for when the title does not name it exactly.
    void setTitle(const QString& title, const QString& pathForSave = QString());
    // Loads a text file into the editor as one undo step, with a progress
    // window for a large one; false (after the error box) when it cannot.
    bool loadTextFile(const QString& path);
    void setHighlighting(bool on);
    QToolButton* addTagButton(QWidget* bar, const QString& control);
    QAction* makeAction(const QString& name, const QString& caption, const QString& hint,
                        const QKeySequence& shortcut);
    // Keys of the main menu that the focused control would otherwise take.
    bool runMenuShortcut(QObject* watched, QEvent* event);

    // File and edit commands.
    void newText();
    void openFile();
    void saveAs();
    void deleteSelection();
    void chooseEditorFont();
    void chooseEditorColour();

    // Insertion commands.
    void insertFontTag();
    void insertSizeTag();
    void insertSmiley(const QString& code);
    void showSmileyCode();
    void loadSmileyPanel();

    // Preview, browser, help, tray.
    void preview();
    void chooseBrowser();
    void startBrowser();
    void showHelp();
    void restoreFromTray();

    std::unique_ptr<IniFile> settings_;
    std::unique_ptr<SessionFile> session_;
    Dialogs dialogs_;
    QHash<QString, QAction*> actions_;

    MemoEdit* memo_ = nullptr;
    HtmlViewer* smileyPanel_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QToolButton* wordWrapButton_ = nullptr;
    QComboBox* fontBox_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
    QMenuBar* mainMenu_ = nullptr;
    QMenu* editorMenu_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    TrayIcon* trayIcon_ = nullptr;
    QTimer* recoveryTimer_ = nullptr;

    // A file is going into the editor; the recovery copy waits for all of it.
    bool loadingText_ = false;
    // The real path of a dropped file, whose title is lower-cased: the save
    // command proposes this, not the title.
    QString pathForSave_;
    SpellChecking* spelling_ = nullptr;
    TagHighlighter* highlighter_ = nullptr;
    bool livePreview_ = true;

    // The editor's look as the settings file knows it.
    int charSet_ = 204;
    int fontColor_ = 0;
    int editorColor_ = 0;
    // What the font and colour dialogs chose last; they are never primed
    // with the editor's current look.
    QFont fontDialogFont_;
    QColor colorDialogColor_ = Qt::black;

    // When the autosaved text could not be restored, an editor left
    // untouched must not overwrite it at exit.
    bool autosaveRestoreFailed_ = false;
};
