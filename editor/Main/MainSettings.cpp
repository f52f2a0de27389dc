/*
 * Translates between the numbers and switches kept in the settings file and the values the main
 * window works with. The Read functions fetch keys with a fallback for each, and WriteExitSettings
 * stores the values back in one pass. Reader and writer are tied only by their section and key
 * strings, so a key respelled on one side alone loses the stored choice. Colours travel as plain
 * integers until ColorFromNumber resolves one against a palette.
 */
#include "Main/MainSettings.h"

#include "platform/IniFile.h"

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
        // Other indexes fall back to the window background, so an unlisted number still yields a
        // colour.
        default:
            return system.color(QPalette::Window);
    }
}

}  // namespace

QColor ColorFromNumber(int number, const QPalette& system) {
    // Unsigned, so that a negative setting can be masked by bits: -16777211 is 0xFF000005, which
    // selects index 5, the palette's Base.
    const auto value = static_cast<quint32>(number);
    // All eight top bits must be set; with only some set, the number is read as red, green and
    // blue and its top byte is ignored.
    if ((value & kSystemColorFlag) == kSystemColorFlag)
        return SystemColor(static_cast<int>(value & 0xFFu), system);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// Red goes in the lowest byte: red 255, green 128, blue 0 gives 33023. The top byte stays zero, so
// ColorFromNumber never takes the result for a system colour; alpha is dropped.
int NumberFromColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// The styles combine as bits: bold and underlined gives 5.
int FontStyleBits(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

CreationSettings ReadCreationSettings(const IniFile& ini, const CreationSettings& defaults) {
    CreationSettings s;
    s.top = ini.ReadInteger("Position", "Top", defaults.top);
    s.left = ini.ReadInteger("Position", "Left", defaults.left);
    s.charSet = ini.ReadInteger("Editor", "CharSet", defaults.charSet);
    s.fontColor = ini.ReadInteger("Editor", "FontColor", defaults.fontColor);
    s.fontSize = ini.ReadInteger("Editor", "FontSize", defaults.fontSize);
    s.editorColor = ini.ReadInteger("Editor", "EditorColor", defaults.editorColor);
    return s;
}

bool ReadWordWrap(const IniFile& ini) {
    return ini.ReadBool("Editor", "WordWpap", true);
}

WritingSettings ReadWritingSettings(const IniFile& ini) {
    WritingSettings s;
    s.livePreview = ini.ReadBool("Writing", "LivePreview", true);
    s.highlighting = ini.ReadBool("Writing", "Highlighting", true);
    return s;
}

int ReadWindowState(const IniFile& ini) {
    return ini.ReadInteger("position", "WindowState", 0);
}

bool ReadSpellChecking(const IniFile& ini) {
    return ini.ReadBool("Spelling", "Check", true);
}

void WriteExitSettings(IniFile& ini, const ExitSettings& s) {
    // Otherwise Top and Left are not written, and the position stored earlier stays.
    if (s.stateNormal) {
        ini.WriteInteger("Position", "Top", s.top);
        ini.WriteInteger("Position", "Left", s.left);
    }
    // The window's size is fixed, whatever the file offered.
    ini.WriteInteger("Position", "Width", 802);
    ini.WriteInteger("Position", "Height", 606);
    ini.WriteInteger("Position", "WindowState", s.windowState);
    ini.WriteInteger("Editor", "CharSet", s.charSet);
    ini.WriteInteger("Editor", "FontColor", s.fontColor);
    ini.WriteInteger("Editor", "FontSize", s.fontSize);
    ini.WriteInteger("Editor", "FontStyle", s.fontStyle);
    ini.WriteInteger("Editor", "EditorColor", s.editorColor);
    ini.WriteBool("Editor", "WordWpap", s.wordWrap);
    ini.WriteBool("Spelling", "Check", s.spellChecking);
    ini.WriteBool("Writing", "LivePreview", s.writing.livePreview);
    ini.WriteBool("Writing", "Highlighting", s.writing.highlighting);
}
