// Contrast of text on its background as WCAG 2 measures it, and the program's
// own colours made to reach it (4.5:1, level AA for text).
#pragma once

#include <QColor>
#include <QPalette>

inline constexpr double kReadableContrast = 4.5;
// An icon's strokes against their ground (WCAG's non-text contrast).
inline constexpr double kIconStrokeContrast = 3.0;

// (L1 + 0.05) / (L2 + 0.05) of the two relative luminances, lighter over
// darker: 1 for equal colours, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

// wanted itself where it reaches minimum on background, else the nearest
// colour of its hue made lighter (on a dark background) or darker (on a
// light one) until it does; black or white when even that is not enough.
QColor ReadableOn(const QColor& wanted, const QColor& background,
                  double minimum = kReadableContrast);

// The red of a warning or an error written on a window of this palette.
inline QColor WarningColour(const QPalette& palette) {
    return ReadableOn(Qt::red, palette.color(QPalette::Window));
}
