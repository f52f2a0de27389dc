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
inline constexpr int kWindowTextColour = -16777208;  // system colour 8
inline constexpr int kWindowColour = -16777211;      // system colour 5
QColor ColourFromNumber(int number, const QPalette& system);
int NumberFromColour(const QColor& color);

// Font style as the settings file keeps it: bold 1, italic 2, underline 4,
// strikeout 8.
int FontStyleBits(const QFont& font);

struct CreationSettings {
    int top = 112;
    int left = 200;
    int charSet = 204;
    int fontColour = kWindowTextColour;
    int fontSize = 10;
    int editorColour = kWindowColour;
};

// What the file does not hold takes the settings table's default.
CreationSettings ReadCreationSettings(const Settings& ini);
bool ReadWordWrap(const Settings& ini);
// 0 normal, 1 minimised, 2 maximised; anything else is returned as read.
int ReadWindowState(const Settings& ini);
// Whether the user wants spelling checked; on unless turned off.
bool ReadSpellChecking(const Settings& ini);

// The writing comforts the main window keeps, in a section of their own
// written after every key above, so that older files and the order of the
// first exit's keys stay as they were: the tag colouring, the message limit
// and the tag hints; the preview beside the text with the editor's share of
// the width in thousandths (0 for half) and the window's size in that layout
// (empty until it was used). The preview's own keys in that section are its
// owner's (PreviewController).
struct WritingSettings {
    bool highlighting = true;
    int messageLimit = 0;  // characters; 0 = none
    bool tagHints = true;
    bool sideBySide = false;
    int sideDivider = 0;
    QSize sideSize;
    // Проверять разметку.
    bool markupCheck = true;
    bool operator==(const WritingSettings&) const = default;
};
WritingSettings ReadWritingSettings(const Settings& ini);

struct ExitSettings {
    bool stateNormal = true;
    int top = 112;
    int left = 200;
    int windowState = 0;
    int charSet = 204;
    int fontColour = kWindowTextColour;
    int fontSize = 10;
    int fontStyle = 0;
    int editorColour = kWindowColour;
    bool wordWrap = true;
    bool spellChecking = true;
    WritingSettings writing;
    // Newest first, as the settings file keeps them (RecentFilesMenu).
    QStringList recentFiles;
    bool operator==(const ExitSettings&) const = default;
};

// The recent files, newest first, in a section after every key above.
inline constexpr int kRecentFileSlots = 10;
QStringList ReadRecentFiles(const Settings& ini);

// Keeps them for the settings' next save, which writes them in the file's
// order.
void KeepExitSettings(Settings& ini, const ExitSettings& settings);
