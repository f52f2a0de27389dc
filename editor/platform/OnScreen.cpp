#include "platform/OnScreen.h"

#include <algorithm>

namespace onscreen {
namespace {

int Grip(QSize size) {
    return std::min(kGripWidth, size.width());
}

bool TitleBarShows(QPoint at, QSize size, const QRect& screen) {
    const QRect titleBar(at, QSize(size.width(), kTitleBarHeight));
    const QRect shown = titleBar.intersected(screen);
    return shown.height() == kTitleBarHeight && shown.width() >= Grip(size);
}

qint64 Area(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// How far apart two rectangles are (squared), 0 when they meet.
qint64 Distance(const QRect& a, const QRect& b) {
    const qint64 dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const qint64 dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return dx * dx + dy * dy;
}

const QRect& NearestScreen(const QRect& window, const QList<QRect>& screens) {
    const QRect* best = &screens.first();
    for (const QRect& screen : screens) {
        const qint64 area = Area(window.intersected(screen));
        const qint64 bestArea = Area(window.intersected(*best));
        if (area > bestArea ||
            (area == 0 && bestArea == 0 && Distance(window, screen) < Distance(window, *best)))
            best = &screen;
    }
    return *best;
}

// The start of a window of this length on a screen's span: within the span
// when it fits, at the span's start when it does not.
int Fit(int at, int length, int start, int room) {
    if (length >= room)
        return start;
    return std::clamp(at, start, start + room - length);
}

}  // namespace

QPoint ReachablePosition(QPoint stored, QSize size, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return stored;
    for (const QRect& screen : screens) {
        if (TitleBarShows(stored, size, screen))
            return stored;
    }
    const QRect& screen = NearestScreen(QRect(stored, size), screens);
    return {Fit(stored.x(), size.width(), screen.left(), screen.width()),
            Fit(stored.y(), size.height(), screen.top(), screen.height())};
}

}  // namespace onscreen
