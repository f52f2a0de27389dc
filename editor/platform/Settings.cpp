#include "platform/Settings.h"

namespace {

struct Spelling {
    SettingKey key;
    const char* section;
    const char* name;
};

// The keys as files hold them. Some spellings look wrong and must stay as
// they are: every settings file written so far has them.
constexpr Spelling kSpellings[] = {
    // WindowState has also long been read as "position", in lower case;
    // sections match without regard to case, so one spelling serves both.
    {SettingKey::Top, "Position", "Top"},
    {SettingKey::Left, "Position", "Left"},
    {SettingKey::Width, "Position", "Width"},
    {SettingKey::Height, "Position", "Height"},
    {SettingKey::WindowState, "Position", "WindowState"},
    {SettingKey::ReferenceWindowState, "Position", "WindowState1"},
    {SettingKey::CharSet, "Editor", "CharSet"},
    {SettingKey::FontColor, "Editor", "FontColor"},
    {SettingKey::FontSize, "Editor", "FontSize"},
    {SettingKey::FontStyle, "Editor", "FontStyle"},
    {SettingKey::EditorColor, "Editor", "EditorColor"},
    // "WordWpap", not "WordWrap": the key existing files hold.
    {SettingKey::WordWrap, "Editor", "WordWpap"},
    // The path in single quotes, as the value has always been written.
    {SettingKey::Browser, "Browser", "Current"},
    {SettingKey::SpellChecking, "Spelling", "Check"},
    {SettingKey::LivePreview, "Writing", "LivePreview"},
    {SettingKey::Highlighting, "Writing", "Highlighting"},
    {SettingKey::MessageLimit, "Writing", "MessageLimit"},
    {SettingKey::TagHints, "Writing", "TagHints"},
    {SettingKey::RecentFile, "Recent", "File"},
    {SettingKey::PreviewLeft, "Writing", "PreviewLeft"},
    {SettingKey::PreviewTop, "Writing", "PreviewTop"},
    {SettingKey::SideBySide, "Writing", "SideBySide"},
    {SettingKey::SideDivider, "Writing", "SideDivider"},
    {SettingKey::SideWidth, "Writing", "SideWidth"},
    {SettingKey::SideHeight, "Writing", "SideHeight"},
    {SettingKey::FollowCaret, "Writing", "FollowCaret"},
    {SettingKey::MarkupCheck, "Writing", "MarkupCheck"},
};

const Spelling& SpellingOf(SettingKey key) {
    for (const Spelling& s : kSpellings)
        if (s.key == key)
            return s;
    Q_UNREACHABLE();
}

QString Section(SettingKey key) {
    return QString::fromLatin1(SpellingOf(key).section);
}

QString Name(SettingKey key) {
    return QString::fromLatin1(SpellingOf(key).name);
}

}  // namespace

Settings::Settings(const QString& fileName) : file_(fileName) {}

int Settings::readInteger(SettingKey key, int defaultValue) const {
    return file_.readInteger(Section(key), Name(key), defaultValue);
}

bool Settings::readBool(SettingKey key, bool defaultValue) const {
    return file_.readBool(Section(key), Name(key), defaultValue);
}

QString Settings::readString(SettingKey key, const QString& defaultValue) const {
    return file_.readString(Section(key), Name(key), defaultValue);
}

void Settings::writeInteger(SettingKey key, int value) {
    file_.writeInteger(Section(key), Name(key), value);
}

void Settings::writeBool(SettingKey key, bool value) {
    file_.writeBool(Section(key), Name(key), value);
}

void Settings::writeString(SettingKey key, const QString& value) {
    file_.writeString(Section(key), Name(key), value);
}

QStringList Settings::readList(SettingKey key, int count) const {
    QStringList values;
    for (int i = 1; i <= count; ++i) {
        const QString value = file_.readString(Section(key), Name(key) + QString::number(i), {});
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

void Settings::writeList(SettingKey key, const QStringList& values, int count) {
    const QString absent = QStringLiteral("\x01");
    for (int i = 1; i <= count; ++i) {
        const QString name = Name(key) + QString::number(i);
        if (i <= values.size())
            file_.writeString(Section(key), name, values[i - 1]);
        else if (file_.readString(Section(key), name, absent) != absent)
            file_.writeString(Section(key), name, QString());
    }
}
