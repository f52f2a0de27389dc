// The main window's bars as its fixed layout places them: a row of controls
// at a given place, with gaps of given widths, and the small square buttons.
#pragma once

#include <QRect>
#include <QString>

class QToolButton;
class QWidget;

inline constexpr int kBarButtonSize = 25;

// An empty row named `name` at `place` inside parent.
QWidget* MakeBar(const QString& name, QWidget* parent, const QRect& place);
void AddToBar(QWidget* bar, QWidget* control);
void AddGap(QWidget* bar, int width);
// What is left of the row stays empty.
void EndBar(QWidget* bar);

// A flat square button with a picture from :/icons/.
QToolButton* MakeBarButton(const QString& name, const QString& icon, QWidget* parent);
