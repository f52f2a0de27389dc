/*
 * Picks a top-left corner for a second window near the main one. The screen is settled first, then
 * three corners are computed within it, and the first whose window fits the screen and misses the
 * text rectangle wins.
 */
#include "preview/WindowPlacement.h"

#include <algorithm>

namespace placement {

namespace {

// Compares overlap areas, in 64 bits so that the product cannot overflow. A tie keeps the earlier
// screen, and a frame that touches none gets the first; null means an empty list. The pointer
// leads into the caller's list.
const QRect* ScreenOf(QRect frame, const QList<QRect>& screens) {
    const QRect* best = nullptr;
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const QRect common = screen.intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (best == nullptr || area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best;
}

// start clamped so that length fits in [low, high); low when it cannot.
int Clamp(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

}  // namespace

std::optional<QPoint> BesideMainWindow(QRect mainFrame, QRect text, QSize size,
                                       const QList<QRect>& screens) {
    const QRect* found = ScreenOf(mainFrame, screens);
    if (found == nullptr)
        return std::nullopt;
    const QRect screen = *found;
    if (size.width() > screen.width() || size.height() > screen.height())
        return std::nullopt;
    const int top = Clamp(mainFrame.top(), size.height(), screen.top(), screen.bottom() + 1);
    const int left = Clamp(mainFrame.left(), size.width(), screen.left(), screen.right() + 1);
    // On a screen 1920 wide, a frame with left 100 and width 1500 ends at 1599. A window 500 wide
    // would start at 1600 but is pushed back to 1420.
    const QPoint tries[] = {
        // Right: against the frame, or pushed back over its edge.
        {std::min(mainFrame.right() + 1, screen.right() + 1 - size.width()), top},
        // Left.
        {std::max(mainFrame.left() - size.width(), screen.left()), top},
        // Below.
        {left, std::min(mainFrame.bottom() + 1, screen.bottom() + 1 - size.height())},
    };
    for (const QPoint& at : tries) {
        const QRect window(at, size);
        if (screen.contains(window) && !window.intersects(text))
            return at;
    }
    return std::nullopt;
}

}  // namespace placement
