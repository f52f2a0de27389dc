// The writer's tools around the editor: the find bar, tag completion, the
// counts in the status bar with the forum's limit, the recent files and
// paste as BBCode, each bound to its actions and its settings.
#pragma once

#include <QObject>
#include <QStringList>

class CountsStatus;
class DocumentSession;
class FindBar;
class MainActions;
class MemoEdit;
class QMenu;
class QStatusBar;
class QWidget;
class RecentFilesMenu;
class TagCompleter;
struct ExitSettings;
struct WritingSettings;

class WriterTools : public QObject {
    Q_OBJECT

public:
    // Children of window; the counts go into its status bar.
    WriterTools(MemoEdit* editor, MainActions& actions, QStatusBar* status, QWidget* window);

    // The recent files kept in the settings, which grow with every file the
    // document opens or saves, and open one chosen.
    void attachRecentFiles(QMenu* menu, const QStringList& stored, DocumentSession* document);
    void apply(const WritingSettings& writing);
    void fillExitSettings(ExitSettings& settings) const;
    // A Replace all still running is done at once (the window closing).
    void finishReplacing();
    // The editor moves to another parent and back under an open find bar.
    void editorMoving();
    void editorMoved();

private:
    void askMessageLimit();
    void pasteAsBBCode();

    MemoEdit* editor_;
    QWidget* window_;
    MainActions& actions_;
    FindBar* findBar_;
    TagCompleter* completer_;
    CountsStatus* counts_;
    RecentFilesMenu* recentFiles_ = nullptr;
};
