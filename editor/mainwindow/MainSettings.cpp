/*
 * Translates between the settings file's plain values and the structures the main window works
 * with. The Read functions fetch values by key, some when the window is built and the window state
 * at each showing; KeepExitSettings hands the whole set back to Settings, which holds it until its
 * next save. The colour and font helpers convert between Qt's types and the numbers the file
 * stores. Nothing is cached here: the state lives in the Settings object the caller passes.
 */
#include "mainwindow/MainSettings.h"

#include "platform/Settings.h"

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 kSystemColourFlag = 0xFF000000u;

// Several indexes share one palette role, and an index without a case of its own gets the window
// background, so an unexpected number in the file still yields a colour.
QColor SystemColour(int index, const QPalette& system) {
    // The Windows system colour indexes the editor's settings can hold.
    switch (index) {
        case 5:  // window
            return system.color(QPalette::Base);
        case 7:   // menu text
        case 8:   // window text
        case 18:  // button text
            return system.color(QPalette::Text);
        case 13:
            return system.color(QPalette::Highlight);
        case 14:
            return system.color(QPalette::HighlightedText);
        case 17:
            return system.color(QPalette::Disabled, QPalette::Text);
        default:
            return system.color(QPalette::Window);
    }
}

}  // namespace

// The number is made unsigned so that the masks and shifts work on its bits even when it is
// negative. For example, -16777208 is 0xFF000008: the top byte is all ones, so index 8 gives the
// palette's text colour. With any other top byte, that byte is ignored and the lower three are
// blue, green and red.
QColor ColourFromNumber(int number, const QPalette& system) {
    const auto value = static_cast<quint32>(number);
    if ((value & kSystemColourFlag) == kSystemColourFlag)
        return SystemColour(static_cast<int>(value & 0xFFu), system);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// Red goes in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. The
// result never carries the system colour flag, so a system colour passed through QColor comes back
// as fixed components.
int NumberFromColour(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// The bits add up, so bold and underlined text gives 1 + 4 = 5.
int FontStyleBits(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

CreationSettings ReadCreationSettings(const Settings& ini) {
    CreationSettings s;
    s.top = ini.readInteger(SettingKey::Top);
    s.left = ini.readInteger(SettingKey::Left);
    s.charSet = ini.readInteger(SettingKey::CharSet);
    s.fontColour = ini.readInteger(SettingKey::FontColor);
    s.fontSize = ini.readInteger(SettingKey::FontSize);
    s.editorColour = ini.readInteger(SettingKey::EditorColor);
    return s;
}

bool ReadWordWrap(const Settings& ini) {
    return ini.readBool(SettingKey::WordWrap);
}

WritingSettings ReadWritingSettings(const Settings& ini) {
    WritingSettings s;
    s.highlighting = ini.readBool(SettingKey::Highlighting);
    // A negative number in the file becomes 0, which means no limit; likewise a negative divider
    // below becomes 0, which means half.
    s.messageLimit = std::max(0, ini.readInteger(SettingKey::MessageLimit));
    s.tagHints = ini.readBool(SettingKey::TagHints);
    s.sideBySide = ini.readBool(SettingKey::SideBySide);
    s.sideDivider = std::max(0, ini.readInteger(SettingKey::SideDivider));
    s.markupCheck = ini.readBool(SettingKey::MarkupCheck);
    s.sideSize =
        QSize(ini.readInteger(SettingKey::SideWidth), ini.readInteger(SettingKey::SideHeight));
    return s;
}

QStringList ReadRecentFiles(const Settings& ini) {
    // Uses the same slot count as KeepExitSettings, so reading covers as many entries as were
    // written.
    return ini.readList(SettingKey::RecentFile, kRecentFileSlots);
}

int ReadWindowState(const Settings& ini) {
    return ini.readInteger(SettingKey::WindowState);
}

bool ReadSpellChecking(const Settings& ini) {
    return ini.readBool(SettingKey::SpellChecking);
}

void KeepExitSettings(Settings& ini, const ExitSettings& s) {
    // A minimised or maximised window's place is not the one to come back to, so Top and Left are
    // then left as Settings already has them.
    if (s.stateNormal) {
        ini.keep(SettingKey::Top, s.top);
        ini.keep(SettingKey::Left, s.left);
    }
    // The window's size is fixed, whatever the file offered.
    ini.keep(SettingKey::Width, 802);
    ini.keep(SettingKey::Height, 606);
    ini.keep(SettingKey::WindowState, s.windowState);
    ini.keep(SettingKey::CharSet, s.charSet);
    ini.keep(SettingKey::FontColor, s.fontColour);
    ini.keep(SettingKey::FontSize, s.fontSize);
    ini.keep(SettingKey::FontStyle, s.fontStyle);
    ini.keep(SettingKey::EditorColor, s.editorColour);
    ini.keep(SettingKey::WordWrap, s.wordWrap);
    ini.keep(SettingKey::SpellChecking, s.spellChecking);
    ini.keep(SettingKey::Highlighting, s.writing.highlighting);
    ini.keep(SettingKey::MessageLimit, s.writing.messageLimit);
    ini.keep(SettingKey::TagHints, s.writing.tagHints);
    ini.keep(SettingKey::SideBySide, s.writing.sideBySide);
    ini.keep(SettingKey::SideDivider, s.writing.sideDivider);
    // 0 until the layout was used: kept all the same, so that a save
    // before then puts the keys in their place.
    const QSize side = s.writing.sideSize.isValid() ? s.writing.sideSize : QSize(0, 0);
    // A default QSize is -1 by -1 and counts as invalid, hence the zeros; read back, 0 by 0 is
    // valid but still empty, which the layout takes as not used yet.
    ini.keep(SettingKey::SideWidth, side.width());
    ini.keep(SettingKey::SideHeight, side.height());
    ini.keep(SettingKey::MarkupCheck, s.writing.markupCheck);
    // A section of its own, after every key of [Writing].
    ini.keepList(SettingKey::RecentFile, s.recentFiles, kRecentFileSlots);
}
