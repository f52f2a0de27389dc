#include "mainwindow/Hints.h"

#include <QAction>
#include <QWidget>

HintParts SplitHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    if (bar < 0)
        return {hint, hint};
    return {hint.left(bar), hint.mid(bar + 1)};
}

void SetHint(QWidget* widget, const QString& hint) {
    const HintParts parts = SplitHint(hint);
    widget->setToolTip(parts.tooltip);
    widget->setStatusTip(parts.status);
}

void SetHint(QAction* action, const QString& hint) {
    const HintParts parts = SplitHint(hint);
    action->setToolTip(parts.tooltip);
    action->setStatusTip(parts.status);
}

void ShowShortcutInHint(QWidget* widget, const QKeySequence& keys) {
    widget->setToolTip(widget->toolTip() + " (" + keys.toString(QKeySequence::NativeText) + ")");
}
