// What the main window keeps in the settings file, read and written in the
// order the file's readers expect: the place of the window and the editor's
// look when it is built, the word wrap when its text is restored, the window
// state at every showing, and all of it at exit.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QSize>
#include <QStringList>

#include <optional>

class Settings;

// Colours are Windows colour numbers, as the settings file keeps them: 0x00BBGGRR for a colour
// given by its components, 0xFF000000 plus an index for a system colour.
inline constexpr int kWindowTextColor = -16777208;  // system colour 8
inline constexpr int kWindowColor = -16777211;      // system colour 5
QColor ColorFromNumber(int number, const QPalette& system);
int NumberFromColor(const QColor& color);

// Font style as the settings file keeps it: bold 1, italic 2, underline 4,
// strikeout 8.
int FontStyleBits(const QFont& font);

struct CreationSettings {
    int top = 112;
    int left = 200;
    int charSet = 204;
    int fontColor = kWindowTextColor;
    int fontSize = 10;
    int editorColor = kWindowColor;
};

// Defaults are the window's layout values passed in.
CreationSettings ReadCreationSettings(const Settings& ini, const CreationSettings& defaults);
bool ReadWordWrap(const Settings& ini);
// 0 normal, 1 minimised, 2 maximised; anything else is returned as read.
int ReadWindowState(const Settings& ini);
// Whether the user wants spelling checked; on unless turned off.
bool ReadSpellChecking(const Settings& ini);

// The writing comforts, in a section of their own written after every key
// above, so that older files and the order of the first exit's keys stay as
// they were: the preview refreshed while typing and the tag colouring; then
// where the preview window was last put (none before it was ever shown),
// the preview beside the text with the editor's share of the width in
// thousandths (0 for half) and the window's size in that layout (empty until it was used), and
// the preview following the caret.
struct WritingSettings {
    bool livePreview = true;
    bool highlighting = true;
    int messageLimit = 0;  // characters; 0 = none
    bool tagHints = true;
    std::optional<QPoint> previewPosition;
    bool sideBySide = false;
    int sideDivider = 0;
    QSize sideSize;
    bool followCaret = true;
    bool markupCheck = true;
};
WritingSettings ReadWritingSettings(const Settings& ini);

struct ExitSettings {
    bool stateNormal = true;
    int top = 112;
    int left = 200;
    int windowState = 0;
    int charSet = 204;
    int fontColor = kWindowTextColor;
    int fontSize = 10;
    int fontStyle = 0;
    int editorColor = kWindowColor;
    bool wordWrap = true;
    bool spellChecking = true;
    WritingSettings writing;
    // Newest first, as the settings file keeps them (RecentFilesMenu).
    QStringList recentFiles;
};

// The recent files, newest first, in a section after every key above.
inline constexpr int kRecentFileSlots = 10;
QStringList ReadRecentFiles(const Settings& ini);

// Writes in the file's order; stops at the first write that fails, which
// raises FileError.
void WriteExitSettings(Settings& ini, const ExitSettings& settings);
