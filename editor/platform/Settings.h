// The settings file with every key the program keeps named once (as an enum)
// and listed once, with its spelling in the file, its default and its owner,
// in the table in Settings.cpp. One object per program: the windows that keep
// something there are handed it. Each owner reads its keys and keeps their
// values as they change; save() writes what was kept in the table's order,
// which is the order a new file gets them. The format is IniFile's.
#pragma once

#include "platform/FileError.h"
#include "platform/IniFile.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

enum class SettingKey {
    // The all-smileys and BB-code window's state: written first, as that
    // window goes before the main window at exit.
    ReferenceWindowState,
    // The main window's place and state; its size is fixed but written.
    Top,
    Left,
    Width,
    Height,
    WindowState,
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
    // The same with the table's default.
    int readInteger(SettingKey key) const;
    bool readBool(SettingKey key) const;
    QString readString(SettingKey key) const;

    // The owner's value, for the next save (an int, a bool or a string).
    void keep(SettingKey key, const QVariant& value);
    void keepList(SettingKey key, const QStringList& values, int count);
    // Writes every value kept since the last save that differs from what
    // that save wrote, in the table's order; raises FileError when a write
    // fails (what was written stays, the rest is kept for the next save).
    void save();
    // The save each window makes as the program ends: the error to report,
    // the first time only. Every window saves what it keeps, and a file that
    // cannot be written is told to the user once, not once per window.
    std::optional<FileError> saveAtExit();

    // Each write goes to the file at once; raises FileError when it cannot.
    void writeInteger(SettingKey key, int value);
    void writeBool(SettingKey key, bool value);
    void writeString(SettingKey key, const QString& value);

    // A list kept as numbered keys (File1, File2 ...), empty values left out.
    QStringList readList(SettingKey key, int count) const;
    // Writes the list; keys past it that the file holds are emptied, so that
    // a shorter list leaves nothing of a longer one behind.
    void writeList(SettingKey key, const QStringList& values, int count);

    // The table's default and owner of a key, for the readers and the tests.
    static QVariant DefaultOf(SettingKey key);
    static const char* OwnerOf(SettingKey key);

private:
    IniFile file_;
    // Kept values in the table's order (the enum's), and the ones last saved.
    QMap<SettingKey, QVariant> kept_;
    QMap<SettingKey, QVariant> saved_;
    QMap<SettingKey, std::pair<QStringList, int>> keptLists_;
    QMap<SettingKey, QStringList> savedLists_;
    bool exitFailureReported_ = false;
};
