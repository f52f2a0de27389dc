// Keeping a window where the user can reach it: a position stored on another
// set of screens (a monitor since removed, a smaller desktop) may lie far
// off every screen there is now.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace onscreen {

// The height of a title bar, and how much of it must show to be dragged.
constexpr int kTitleBarHeight = 30;
constexpr int kGripWidth = 100;

// The position for a window of the given outer size stored at stored: the
// stored one when the title bar shows on one of the screens (their
// available areas) fully in height and at least kGripWidth wide. Otherwise
// the window goes onto the nearest screen (the one holding most of it, or
// the one closest to it when none holds any), wholly where it fits, as near
// the stored place as that allows; a window wider or taller than that
// screen is put at its left or top edge, so its title bar shows.
QPoint ReachablePosition(QPoint stored, QSize size, const QList<QRect>& screens);

}  // namespace onscreen
