// Where the palette window goes and what a chosen colour inserts.
#pragma once

#include <QPoint>
#include <QString>

namespace palette {

// Just below the colour button of the main window, whose outer top-left
// corner is mainTopLeft (screen pixels).
inline QPoint PositionFor(QPoint mainTopLeft) {
    return {mainTopLeft.x() + 370, mainTopLeft.y() + 150};
}

// The opening colour tag; the value is used as the swatch spells it, even empty.
inline QString ColourOpening(const QString& colour) {
    return QStringLiteral("[color=") + colour + u']';
}

inline QString ColourClosing() {
    return QStringLiteral("[/color]");
}

}  // namespace palette
