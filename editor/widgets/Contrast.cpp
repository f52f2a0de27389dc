/*
 * Measures contrast from the luminance of two colours and, where it falls short, searches in
 * lightness alone, keeping the hue and saturation asked for.
 */
#include "widgets/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Channel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) +
           0.0722 * Channel(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background, double minimum) {
    if (ContrastRatio(wanted, background) >= minimum)
        return wanted;
    // At 0.18 both ends reach the default 4.5: white gives 1.05 / 0.23, about 4.57, and black 0.23
    // / 0.05, which is 4.6.
    const bool darkGround = Luminance(background) < 0.18;
    const QColor hsl = wanted.toHsl();
    // Lightness moves away from the background in small steps; the first
    // that reads is the one closest to the colour asked for.
    for (int step = 1; step <= 100; ++step) {
        const double lightness = darkGround
                                     ? hsl.lightnessF() + (1.0 - hsl.lightnessF()) * step / 100
                                     : hsl.lightnessF() * (100 - step) / 100;
        // A grey has no hue and reports -1; as its saturation is 0, a hue of 0 gives the same
        // grey.
        const QColor candidate =
            QColor::fromHslF(std::max(0.0, double(hsl.hslHueF())), hsl.hslSaturationF(), lightness)
                .toRgb();
        if (ContrastRatio(candidate, background) >= minimum)
            return candidate;
    }
    return darkGround ? QColor(Qt::white) : QColor(Qt::black);
}
