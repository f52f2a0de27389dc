#include "mainwindow/MainSettings.h"

#include "platform/Settings.h"

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 kSystemColorFlag = 0xFF000000u;

QColor SystemColor(int index, const QPalette& system) {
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

QColor ColorFromNumber(int number, const QPalette& system) {
    const auto value = static_cast<quint32>(number);
    if ((value & kSystemColorFlag) == kSystemColorFlag)
        return SystemColor(static_cast<int>(value & 0xFFu), system);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

int NumberFromColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

int FontStyleBits(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

CreationSettings ReadCreationSettings(const Settings& ini, const CreationSettings& defaults) {
    CreationSettings s;
    s.top = ini.readInteger(SettingKey::Top, defaults.top);
    s.left = ini.readInteger(SettingKey::Left, defaults.left);
    s.charSet = ini.readInteger(SettingKey::CharSet, defaults.charSet);
    s.fontColor = ini.readInteger(SettingKey::FontColor, defaults.fontColor);
    s.fontSize = ini.readInteger(SettingKey::FontSize, defaults.fontSize);
    s.editorColor = ini.readInteger(SettingKey::EditorColor, defaults.editorColor);
    return s;
}

bool ReadWordWrap(const Settings& ini) {
    return ini.readBool(SettingKey::WordWrap, true);
}

WritingSettings ReadWritingSettings(const Settings& ini) {
    WritingSettings s;
    s.livePreview = ini.readBool(SettingKey::LivePreview, true);
    s.highlighting = ini.readBool(SettingKey::Highlighting, true);
    s.messageLimit = std::max(0, ini.readInteger(SettingKey::MessageLimit, 0));
    s.tagHints = ini.readBool(SettingKey::TagHints, true);
    constexpr int kNone = std::numeric_limits<int>::min();
    const int left = ini.readInteger(SettingKey::PreviewLeft, kNone);
    const int top = ini.readInteger(SettingKey::PreviewTop, kNone);
    if (left != kNone && top != kNone)
        s.previewPosition = QPoint(left, top);
    s.sideBySide = ini.readBool(SettingKey::SideBySide, false);
    s.sideDivider = std::max(0, ini.readInteger(SettingKey::SideDivider, 0));
    s.sideSize = QSize(ini.readInteger(SettingKey::SideWidth, 0),
                       ini.readInteger(SettingKey::SideHeight, 0));
    s.followCaret = ini.readBool(SettingKey::FollowCaret, true);
    s.markupCheck = ini.readBool(SettingKey::MarkupCheck, true);
    return s;
}

QStringList ReadRecentFiles(const Settings& ini) {
    return ini.readList(SettingKey::RecentFile, kRecentFileSlots);
}

int ReadWindowState(const Settings& ini) {
    return ini.readInteger(SettingKey::WindowState, 0);
}

bool ReadSpellChecking(const Settings& ini) {
    return ini.readBool(SettingKey::SpellChecking, true);
}

void WriteExitSettings(Settings& ini, const ExitSettings& s) {
    if (s.stateNormal) {
        ini.writeInteger(SettingKey::Top, s.top);
        ini.writeInteger(SettingKey::Left, s.left);
    }
    // The window's size is fixed, whatever the file offered.
    ini.writeInteger(SettingKey::Width, 802);
    ini.writeInteger(SettingKey::Height, 606);
    ini.writeInteger(SettingKey::WindowState, s.windowState);
    ini.writeInteger(SettingKey::CharSet, s.charSet);
    ini.writeInteger(SettingKey::FontColor, s.fontColor);
    ini.writeInteger(SettingKey::FontSize, s.fontSize);
    ini.writeInteger(SettingKey::FontStyle, s.fontStyle);
    ini.writeInteger(SettingKey::EditorColor, s.editorColor);
    ini.writeBool(SettingKey::WordWrap, s.wordWrap);
    ini.writeBool(SettingKey::SpellChecking, s.spellChecking);
    ini.writeBool(SettingKey::LivePreview, s.writing.livePreview);
    ini.writeBool(SettingKey::Highlighting, s.writing.highlighting);
    ini.writeInteger(SettingKey::MessageLimit, s.writing.messageLimit);
    ini.writeBool(SettingKey::TagHints, s.writing.tagHints);
    if (s.writing.previewPosition) {
        ini.writeInteger(SettingKey::PreviewLeft, s.writing.previewPosition->x());
        ini.writeInteger(SettingKey::PreviewTop, s.writing.previewPosition->y());
    }
    ini.writeBool(SettingKey::SideBySide, s.writing.sideBySide);
    ini.writeInteger(SettingKey::SideDivider, s.writing.sideDivider);
    if (s.writing.sideSize.isValid() && !s.writing.sideSize.isEmpty()) {
        ini.writeInteger(SettingKey::SideWidth, s.writing.sideSize.width());
        ini.writeInteger(SettingKey::SideHeight, s.writing.sideSize.height());
    }
    ini.writeBool(SettingKey::FollowCaret, s.writing.followCaret);
    ini.writeBool(SettingKey::MarkupCheck, s.writing.markupCheck);
    // A section of its own, after every key of [Writing].
    ini.writeList(SettingKey::RecentFile, s.recentFiles, kRecentFileSlots);
}
