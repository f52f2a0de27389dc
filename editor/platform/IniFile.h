// The settings file, in the INI format that Windows' profile functions read
// and write, so that a settings file brought over from Windows reads alike:
//  - section and key names match without regard to case;
//  - integers: decimal or 0x hexadecimal; anything else (or an empty value,
//    or a missing key) gives the caller's default;
//  - booleans are integers (0 false, anything else true), written as 0 and 1;
//  - strings lose the blanks around them and one pair of single or double
//    quotes enclosing the whole value, and are cut at 2,047 characters;
//  - a written key replaces its line, or is added at the end of its section;
//    a missing section is added at the end of the file;
//  - Windows-1251 with CR LF line ends.
// Nothing is cached: every read reads the file and every write rewrites it at
// once, so two objects on one file always see each other's writes. A write
// goes to a new file that then replaces the old one, so the old file stays
// whole when the write fails; the failure raises FileError naming the file.
// A file that cannot be read (a folder, a pipe, a link in a loop, one past
// 1 MB, one that is not text) has no keys, and a write raises FileError
// rather than replace it.
#pragma once

#include <QString>

class IniFile {
public:
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return fileName_; }

    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    QString fileName_;
};
