/*
 * Splits a hint and hands its parts to a control's tooltip, status tip and accessible texts. Both
 * SetHint overloads use SplitHint, and the widget one also SpeakHint. ShowShortcutInHint adds to
 * what is already set, so it must follow SetHint, which would overwrite the key.
 */
#include "mainwindow/Hints.h"

#include <QAbstractButton>
#include <QAction>
#include <QRegularExpression>
#include <QWidget>

HintParts SplitHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    if (bar < 0)
        return {hint, hint};
    // Only the first bar splits: "A|b|c" gives "A" and "b|c".
    return {hint.left(bar), hint.mid(bar + 1)};
}

SpokenHint SpeakHint(const QString& hint) {
    const HintParts parts = SplitHint(hint);
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList lines = parts.tooltip.split(lineBreak, Qt::SkipEmptyParts);
    SpokenHint spoken;
    if (!lines.isEmpty())
        spoken.name = lines.takeFirst().trimmed();
    const QString status = parts.status.split(lineBreak, Qt::SkipEmptyParts).join(u' ').trimmed();
    // A hint without a bar has equal parts, so nothing is said twice. "Link\nto a page|Insert
    // link" gives the name "Link" and the description "to a page Insert link".
    if (!status.isEmpty() && status != spoken.name && parts.status != parts.tooltip)
        lines.append(status);
    spoken.description = lines.join(u' ').simplified();
    return spoken;
}

void SetHint(QWidget* widget, const QString& hint) {
    const HintParts parts = SplitHint(hint);
    widget->setToolTip(parts.tooltip);
    widget->setStatusTip(parts.status);
    const SpokenHint spoken = SpeakHint(hint);
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        button != nullptr && button->text().isEmpty())
        widget->setAccessibleName(spoken.name);
    widget->setAccessibleDescription(spoken.description);
}

void SetHint(QAction* action, const QString& hint) {
    const HintParts parts = SplitHint(hint);
    action->setToolTip(parts.tooltip);
    action->setStatusTip(parts.status);
}

void ShowShortcutInHint(QWidget* widget, const QKeySequence& keys) {
    const QString key = keys.toString(QKeySequence::NativeText);
    // Each call appends, so a second one would show two keys.
    widget->setToolTip(widget->toolTip() + " (" + key + ")");
    const QString description = widget->accessibleDescription();
    widget->setAccessibleDescription(description.isEmpty() ? key : description + u' ' + key);
}
