// A hint with a vertical bar shows its first part as the tooltip and its
// second in the status bar; without a bar it serves as both.
#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QWidget;

struct HintParts {
    QString tooltip;
    QString status;
};

HintParts SplitHint(const QString& hint);

// What a screen reader says of a control with this hint: its name, the
// tooltip's first line ("Вставить ссылку"); its description, the further
// lines and, where the status bar's words differ, those.
struct SpokenHint {
    QString name;
    QString description;
};
SpokenHint SpeakHint(const QString& hint);

// A button without a caption is named by its hint as SpeakHint has it; any
// control takes the description.
void SetHint(QWidget* widget, const QString& hint);
void SetHint(QAction* action, const QString& hint);

// Adds a key to the tooltip, as in "Полужирный (Ctrl+B)", and to the
// accessible description; the status bar keeps the hint's own words.
void ShowShortcutInHint(QWidget* widget, const QKeySequence& keys);
