// The settings file with every key the program keeps named once (as an enum)
// and spelled once (in Settings.cpp). One object per program: the windows
// that keep something there are handed it, so that what is written, and in
// which order, is decided in one place. The format is IniFile's.
#pragma once

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>

enum class SettingKey {
    // The main window's place and state; its size is fixed but written.
    Top,
    Left,
    Width,
    Height,
    WindowState,
    // The all-smileys and BB-code window's state.
    ReferenceWindowState,
    // The editor's look.
    CharSet,
    FontColor,
    FontSize,
    FontStyle,
    EditorColor,
    WordWrap,
    // The browser the browser button starts.
    Browser,
    // Added later, each in a section written after every key above.
    SpellChecking,
    LivePreview,
    Highlighting,
    // The forum's limit on a message, in characters (0 = none), and the
    // completion list of tags.
    MessageLimit,
    TagHints,
    // The recent files, a numbered list: File1 is the newest.
    RecentFile,
    // Where the user last put the preview window; the preview beside the
    // text, its divider and the main window's size then; following the caret.
    PreviewLeft,
    PreviewTop,
    SideBySide,
    SideDivider,
    SideWidth,
    SideHeight,
    FollowCaret,
    // Whether the markup is checked as the text changes.
    MarkupCheck,
};

class Settings {
public:
    explicit Settings(const QString& fileName);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    const QString& fileName() const { return file_.fileName(); }

    int readInteger(SettingKey key, int defaultValue) const;
    bool readBool(SettingKey key, bool defaultValue) const;
    QString readString(SettingKey key, const QString& defaultValue) const;

    // Each write goes to the file at once; raises FileError when it cannot.
    void writeInteger(SettingKey key, int value);
    void writeBool(SettingKey key, bool value);
    void writeString(SettingKey key, const QString& value);

    // A list kept as numbered keys (File1, File2 ...), empty values left out.
    QStringList readList(SettingKey key, int count) const;
    // Writes the list; keys past it that the file holds are emptied, so that
    // a shorter list leaves nothing of a longer one behind.
    void writeList(SettingKey key, const QStringList& values, int count);

private:
    IniFile file_;
};
