/*
 * Ties each setting key to its section, name, default and owner through one table, and reads and
 * writes the settings file by those spellings. Reads and the single write methods go to the file
 * at once. Values given to keep() and keepList() wait in memory until save() writes the ones that
 * differ from what this object last saved. saveAtExit() does the same, but returns a write failure
 * instead of raising it.
 */
#include "platform/Settings.h"

namespace {

struct Spelling {
    SettingKey key;
    const char* section;
    const char* name;
    // An integer default, or a string one where defaultString is set.
    int defaultInteger;
    // Null marks an integer or boolean key; DefaultOf() tests for null, not for emptiness.
    const char* defaultString;
    // Who reads the key and keeps its value.
    const char* owner;
};

// The keys as files hold them, in the order a new file gets them. Some
// spellings look wrong and must stay as they are: every settings file
// written so far has them. Defaults of the main window's place are its
// layout's; colours are Windows colour numbers (see MainSettings.h).
constexpr Spelling kSpellings[] = {
    {SettingKey::ReferenceWindowState, "Position", "WindowState1", 0, nullptr, "ReferenceWindow"},
    // WindowState has also long been read as "position", in lower case;
    // sections match without regard to case, so one spelling serves both.
    {SettingKey::Top, "Position", "Top", 112, nullptr, "MainWindow"},
    {SettingKey::Left, "Position", "Left", 200, nullptr, "MainWindow"},
    {SettingKey::Width, "Position", "Width", 802, nullptr, "MainWindow"},
    {SettingKey::Height, "Position", "Height", 606, nullptr, "MainWindow"},
    {SettingKey::WindowState, "Position", "WindowState", 0, nullptr, "MainWindow"},
    {SettingKey::CharSet, "Editor", "CharSet", 204, nullptr, "EditorLook"},
    {SettingKey::FontColor, "Editor", "FontColor", -16777208, nullptr, "EditorLook"},
    {SettingKey::FontSize, "Editor", "FontSize", 10, nullptr, "EditorLook"},
    {SettingKey::FontStyle, "Editor", "FontStyle", 0, nullptr, "EditorLook"},
    {SettingKey::EditorColor, "Editor", "EditorColor", -16777211, nullptr, "EditorLook"},
    // "WordWpap", not "WordWrap": the key existing files hold.
    {SettingKey::WordWrap, "Editor", "WordWpap", 1, nullptr, "MainWindow"},
    // The path in single quotes, as the value has always been written.
    {SettingKey::Browser, "Browser", "Current", 0, "nil", "BrowserCommand"},
    {SettingKey::SpellChecking, "Spelling", "Check", 1, nullptr, "SpellChecking"},
    {SettingKey::LivePreview, "Writing", "LivePreview", 1, nullptr, "PreviewController"},
    {SettingKey::Highlighting, "Writing", "Highlighting", 1, nullptr, "MainWindow"},
    {SettingKey::MessageLimit, "Writing", "MessageLimit", 0, nullptr, "WriterTools"},
    {SettingKey::TagHints, "Writing", "TagHints", 1, nullptr, "WriterTools"},
    {SettingKey::RecentFile, "Recent", "File", 0, "", "WriterTools"},
    {SettingKey::PreviewLeft, "Writing", "PreviewLeft", 0, nullptr, "PreviewController"},
    {SettingKey::PreviewTop, "Writing", "PreviewTop", 0, nullptr, "PreviewController"},
    {SettingKey::SideBySide, "Writing", "SideBySide", 0, nullptr, "MainWindow"},
    {SettingKey::SideDivider, "Writing", "SideDivider", 0, nullptr, "MainWindow"},
    {SettingKey::SideWidth, "Writing", "SideWidth", 0, nullptr, "MainWindow"},
    {SettingKey::SideHeight, "Writing", "SideHeight", 0, nullptr, "MainWindow"},
    {SettingKey::FollowCaret, "Writing", "FollowCaret", 1, nullptr, "PreviewController"},
    {SettingKey::MarkupCheck, "Writing", "MarkupCheck", 1, nullptr, "MarkupCheck"},
};

const Spelling& SpellingOf(SettingKey key) {
    for (const Spelling& s : kSpellings)
        if (s.key == key)
            return s;
    // Reaching this is undefined behaviour, so a new SettingKey needs its row in the table before
    // anything uses it.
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

int Settings::readInteger(SettingKey key) const {
    return readInteger(key, SpellingOf(key).defaultInteger);
}

bool Settings::readBool(SettingKey key) const {
    return readBool(key, SpellingOf(key).defaultInteger != 0);
}

QString Settings::readString(SettingKey key) const {
    // An integer key read as a string falls back to an empty string, not to its default number as
    // text.
    const char* fallback = SpellingOf(key).defaultString;
    return readString(key, fallback != nullptr ? QString::fromLatin1(fallback) : QString());
}

// A boolean key's default comes back as an integer, since the table has no boolean type: WordWrap
// gives 1, not true.
QVariant Settings::DefaultOf(SettingKey key) {
    const Spelling& s = SpellingOf(key);
    if (s.defaultString != nullptr)
        return QString::fromLatin1(s.defaultString);
    return s.defaultInteger;
}

const char* Settings::OwnerOf(SettingKey key) {
    return SpellingOf(key).owner;
}

// A later call for the same key replaces the value, and nothing reaches the file before save().
// The type inside the variant matters, because save() chooses how to write by it.
void Settings::keep(SettingKey key, const QVariant& value) {
    kept_[key] = value;
}

// The count is the number of places the list has in the file; writeList() needs it to blank the
// ones a shorter list no longer fills.
void Settings::keepList(SettingKey key, const QStringList& values, int count) {
    keptLists_[key] = {values, count};
}

// A value is noted as saved only after its write has returned. When a write raises FileError the
// loop ends there, and the next save() tries that value and the rows after it again.
void Settings::save() {
    // The table's order: the written keys of a new file come in it.
    for (const Spelling& s : kSpellings) {
        if (const auto list = keptLists_.constFind(s.key); list != keptLists_.cend()) {
            // Asking contains() first gets an empty list written the first time; compared alone,
            // it would equal the empty list that a missing entry yields.
            if (!savedLists_.contains(s.key) || savedLists_[s.key] != list->first) {
                writeList(s.key, list->first, list->second);
                savedLists_[s.key] = list->first;
            }
            // A key with a kept list never reaches the single-value branch below, even if keep()
            // was called for it too.
            continue;
        }
        const auto value = kept_.constFind(s.key);
        if (value == kept_.cend() || saved_.value(s.key) == *value)
            continue;
        // Anything but a bool or a QString goes through toInt(), which turns a value it cannot
        // convert into 0.
        if (value->typeId() == QMetaType::Bool)
            writeBool(s.key, value->toBool());
        else if (value->typeId() == QMetaType::QString)
            writeString(s.key, value->toString());
        else
            writeInteger(s.key, value->toInt());
        saved_[s.key] = *value;
    }
}

std::optional<FileError> Settings::saveAtExit() {
    try {
        save();
    } catch (const FileError& error) {
        // Only the first failure is handed back. After that the result is std::nullopt even when
        // the save failed, so an empty result does not prove that the values were written.
        if (!exitFailureReported_) {
            exitFailureReported_ = true;
            return error;
        }
    }
    return std::nullopt;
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
    // Places are numbered from 1: RecentFile with a count of 3 reads File1, File2 and File3. Empty
    // ones are skipped, so the result can be shorter than count and an entry's index need not
    // match its number.
    for (int i = 1; i <= count; ++i) {
        const QString value = file_.readString(Section(key), Name(key) + QString::number(i), {});
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

void Settings::writeList(SettingKey key, const QStringList& values, int count) {
    // Returned as the default, this tells a missing key from one that is there with an empty
    // value.
    const QString absent = QStringLiteral("\x01");
    for (int i = 1; i <= count; ++i) {
        const QString name = Name(key) + QString::number(i);
        // With a count of 5 and two values, File1 and File2 are written, and File3 to File5 are
        // blanked only where the file has them. Old entries thus vanish without new empty keys
        // being added. Values past count are not written.
        if (i <= values.size())
            file_.writeString(Section(key), name, values[i - 1]);
        else if (file_.readString(Section(key), name, absent) != absent)
            file_.writeString(Section(key), name, QString());
    }
}
