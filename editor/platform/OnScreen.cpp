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

}  // namespace

QPoint ReachablePosition(QPoint stored, QSize size, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return stored;
    for (const QRect& screen : screens) {
        if (TitleBarShows(stored, size, screen))
            return stored;
    }
    const QRect window(stored, size);
    const QRect* best = &screens.first();
    for (const QRect& screen : screens) {
        if (Area(window.intersected(screen)) > Area(window.intersected(*best)))
            best = &screen;
    }
    const int grip = Grip(size);
    // QRect::right() and bottom() are the last pixel inside.
    const int x = std::clamp(stored.x(), best->left() - size.width() + grip,
                             std::max(best->left(), best->right() + 1 - grip));
    const int y = std::clamp(stored.y(), best->top(),
                             std::max(best->top(), best->bottom() + 1 - kTitleBarHeight));
    return {x, y};
}

}  // namespace onscreen
