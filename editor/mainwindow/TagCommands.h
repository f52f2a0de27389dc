// The tag buttons and boxes of the two tag tool bars: what each one writes.
// The texts agree byte for byte with what the converter recognises.
#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <vector>

// What each tag button is for; its control's object name is in its entry.
enum class TagButton {
    Indent,
    Bold,
    Italic,
    Underline,
    Strike,
    Link,
    Email,
    Image,
    Quote,
    Code,
    CodeBox,
    Hidden,
    Offtopic,
    AlignLeft,
    AlignCenter,
    AlignRight,
    NumberedList,
    BulletedList,
    ListItem,
};

struct TagCommand {
    TagButton button;
    QString objectName;  // the control's object name, which tests and the hints use
    QString hint;
    QString opening;
    QString closing;
    QString icon;  // resource name under :/icons/
    // The button's key (bold, italic, underline); empty for the others.
    QKeySequence shortcut;
};

// The wrapping buttons and the list buttons.
const std::vector<TagCommand>& TagCommands();
const TagCommand& FindTagCommand(TagButton button);

// The link and e-mail buttons get hints of several lines at start-up.
QString LinkButtonHint();
QString EmailButtonHint();

// The 21 font names and the 7 sizes of the two boxes, in their order.
const QStringList& FontNames();
const QStringList& FontSizes();

// The hint the tag completion shows beside an opening tag of the converter
// ("[b]", "[font=Arial]", "[color="): the button's or box's own words.
QString TagHint(const QString& opening);

QString FontOpening(const QString& name);             // "[font=" name "]"
QString SizeOpening(const QString& size);             // "[size=" size "]"
inline constexpr char16_t kNoBreakSpace = u'\u00A0';  // Windows-1251 byte 0xA0
