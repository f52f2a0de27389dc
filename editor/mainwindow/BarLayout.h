// The main window's bars as its fixed layout places them: a row of controls
// at a given place, with gaps of given widths, and the small square buttons.
#pragma once

#include <QIcon>
#include <QImage>
#include <QRect>
#include <QString>

class QPalette;
class QToolButton;
class QWidget;

inline constexpr int kBarButtonSize = 25;

// An empty row named `name` at `place` inside parent.
QWidget* MakeBar(const QString& name, QWidget* parent, const QRect& place);
void AddToBar(QWidget* bar, QWidget* control);
void AddGap(QWidget* bar, int width);
// What is left of the row stays empty.
void EndBar(QWidget* bar);

// A flat square button with a picture from :/icons/, as BarIcon gives it.
QToolButton* MakeBarButton(const QString& name, const QString& icon, QWidget* parent);

// The picture :/icons/<icon> as it reads on this palette: itself on a light
// button colour; on a dark one its black and grey glyph strokes drawn in the
// palette's button text colour, its coloured parts kept where they read on
// the ground (3:1) and made lighter in their own hue where not.
QIcon BarIcon(const QString& icon, const QPalette& palette);
QImage LightenDarkStrokes(QImage picture, const QColor& ink, const QColor& ground);
// Every bar button under root takes its picture anew for root's palette.
void RefreshBarIcons(QWidget* root);
