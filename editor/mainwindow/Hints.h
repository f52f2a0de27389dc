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
void SetHint(QWidget* widget, const QString& hint);
void SetHint(QAction* action, const QString& hint);

// Adds a key to the tooltip, as in "Полужирный (Ctrl+B)"; the status bar
// keeps the hint's own words.
void ShowShortcutInHint(QWidget* widget, const QKeySequence& keys);
