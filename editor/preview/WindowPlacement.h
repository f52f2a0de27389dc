// Where the preview window goes the first time it shows: beside the main
// window, not over the text the writer is typing.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace placement {

// The top left for a window of outer size `size` beside `mainFrame` (the
// main window's outer rectangle), tried to its right, then its left, then
// below it, on the screen that holds most of the main window (screens:
// available areas). The window may cover the main window's edge but never
// `text` (the editor's rectangle). Nothing when that screen has no such
// room; the caller then places it as before.
std::optional<QPoint> BesideMainWindow(QRect mainFrame, QRect text, QSize size,
                                       const QList<QRect>& screens);

}  // namespace placement
