// The main window: the editor, its menus and tool bars, the smiley panel,
// and the commands behind them. Start-up and exit run in a fixed order:
// the settings file is opened before the controls are built and released
// after everything else the window writes.
#pragma once

#include "widgets/TextInserter.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class ClickableLabel;
class HtmlViewer;
class IniFile;
class MemoEdit;
class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;
class QToolButton;
class TAboutBox;
class TForm2;
class TForm3;
class TForm4;
class TrayIcon;

class TForm1 : public QMainWindow, public TextInserter {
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

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The other windows exist from right after this one to just before its
    // end; the program attaches them in their order of creation.
    void AttachWindows(TForm2* palette, TAboutBox* about, TForm4* preview, TForm3* smileys);

    void SetDialogs(const Dialogs& dialogs) { dialogs_ = dialogs; }

    void WrapSelection(const QString& opening, const QString& closing) override;

    MemoEdit* Memo() const { return memo_; }
    QPushButton* PreviewBtn() const { return previewBtn_; }
    ::TrayIcon* TrayIcon() const { return trayIcon_; }
    IniFile& Settings() const { return *settings_; }

    // File and edit commands.
    void N_newClick();
    void N_openClick();
    void N_saveasClick();
    void N_exitClick();
    void N_undoClick();
    void N_cutClick();
    void N_copyClick();
    void N_pasteClick();
    void N_clearClick();
    void N_selectallClick();
    void FontClick();
    void ColorClick();
    void SpeedButton1Click();
    // A file dropped from the desktop: loaded by its real path, the title
    // shows the path with A-Z in lower case.
    void LoadDroppedFile(const QString& path);

    // Insertion commands.
    void ComboBox1Click();
    void ComboBox2Click();
    void ToolButton12Click();
    void SmailViewerHotSpotClick(const QString& src, bool& handled);
    void SmailViewerImageOver();
    void SmailLabelClick();
    void AllSmailesLabelClick();
    void BBcodeHelpLabelClick();

    // Preview, browser, help, About.
    void PreviewBtnClick();
    void BrowserClick();
    void ToolButton36Click();
    void N_contentClick();
    void N_aboutClick();
    void N9Click();

    // Writes the editor's text to the autosave file; false (after the error
    // box) when it cannot.
    bool SaveAutosave();

signals:
    // The window closed with its text saved; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildSpeedBar(QWidget* coolBar);
    void BuildTagBars(QWidget* central);
    void BuildSmileyPanel(QWidget* central);
    void BuildTray();
    void ApplyCreationSettings();
    void FormCreate();
    void FormDestroy();
    void WriteSettings();
    void ApplyWordWrap();
    void ApplyEditorColors();
    QToolButton* AddTagButton(QWidget* bar, const QString& control);
    QAction* MakeAction(const QString& name, const QString& caption, const QString& hint,
                        const QKeySequence& shortcut, void (TForm1::*handler)());

    std::unique_ptr<IniFile> settings_;
    Dialogs dialogs_;
    QHash<QString, QAction*> actions_;

    MemoEdit* memo_ = nullptr;
    HtmlViewer* smailViewer_ = nullptr;
    QPushButton* previewBtn_ = nullptr;
    QToolButton* wordWrapButton_ = nullptr;
    QComboBox* fontBox_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
    QMenuBar* mainMenu_ = nullptr;
    QMenu* popupMenu1_ = nullptr;
    QMenu* popupMenu2_ = nullptr;
    ::TrayIcon* trayIcon_ = nullptr;

    TForm2* form2_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    TForm4* form4_ = nullptr;
    TForm3* form3_ = nullptr;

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
