// The tag buttons and boxes of the two tag tool bars: what each one writes.
// The texts agree byte for byte with what the converter recognises.
#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <vector>

struct TagCommand {
    QString control;  // object name, e.g. "ToolButton7"
    QString hint;
    QString opening;
    QString closing;
    QString icon;  // resource name under :/icons/
};

// The wrapping buttons and the list buttons, keyed by control name.
const std::vector<TagCommand>& TagCommands();
const TagCommand* FindTagCommand(const QString& control);

// The key of a tag button (bold, italic, underline); empty for the others.
QKeySequence TagShortcut(const QString& control);

// The link and e-mail buttons get hints of several lines at start-up.
QString LinkButtonHint();
QString EmailButtonHint();

// The 21 font names and the 7 sizes of the two boxes, in their order.
const QStringList& FontNames();
const QStringList& FontSizes();

QString FontOpening(const QString& name);             // "[font=" name "]"
QString SizeOpening(const QString& size);             // "[size=" size "]"
inline constexpr char16_t kNoBreakSpace = u'\u00A0';  // Windows-1251 byte 0xA0
