/*
 * Builds rows of flat buttons and draws their pictures to suit the palette. A bar from MakeBar is
 * filled from its leading edge through AddToBar and AddGap, and EndBar comes last, as its stretch
 * takes up the space left over. Each button carries its picture's name as a property, from which
 * RefreshBarIcons can draw it again after a palette change.
 */
#include "mainwindow/BarLayout.h"

#include "widgets/Contrast.h"

#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QPalette>
#include <QToolButton>
#include <QVariant>

namespace {
const char* const kIconProperty = "barIcon";
}

QWidget* MakeBar(const QString& name, QWidget* parent, const QRect& place) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    bar->setGeometry(place);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return bar;
}

// The cast is unchecked: bar must come from MakeBar, which gives it a QHBoxLayout. The same holds
// for AddGap and EndBar.
void AddToBar(QWidget* bar, QWidget* control) {
    static_cast<QHBoxLayout*>(bar->layout())->addWidget(control);
}

void AddGap(QWidget* bar, int width) {
    static_cast<QHBoxLayout*>(bar->layout())->addSpacing(width);
}

void EndBar(QWidget* bar) {
    static_cast<QHBoxLayout*>(bar->layout())->addStretch(1);
}

QToolButton* MakeBarButton(const QString& name, const QString& icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(kBarButtonSize, kBarButtonSize);
    button->setIconSize(QSize(16, 16));
    button->setProperty(kIconProperty, icon);
    button->setIcon(BarIcon(icon, parent->palette()));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

QImage LightenDarkStrokes(QImage picture, const QColor& ink, const QColor& ground) {
    // This format has 32 bits a pixel, so a scan line can be read as QRgb, and its colours are not
    // premultiplied by alpha.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, QRgb> readable;  // an icon has few colours
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = QColor::fromRgba(line[x]);
            if (pixel.alpha() == 0)
                continue;
            // Black and grey strokes take the ink.
            if (pixel.hslSaturationF() <= 0.25 && pixel.lightnessF() <= 0.6) {
                // The pixel keeps its own alpha, so the soft edges of a stroke stay soft.
                line[x] = qRgba(ink.red(), ink.green(), ink.blue(), pixel.alpha());
                continue;
            }
            // Coloured parts keep their hue, made light enough where they are
            // too dark for the ground (a navy "@").
            const QRgb opaque = line[x] | 0xFF000000u;
            // Looked up without transparency, so pixels of one colour share an entry: 0x80000080
            // and 0xFF000080 both use 0xFF000080. The pixel's alpha is put back afterwards.
            auto it = readable.constFind(opaque);
            if (it == readable.constEnd())
                it = readable.insert(opaque,
                                     ReadableOn(QColor(opaque), ground, kIconStrokeContrast).rgb());
            line[x] = qRgba(qRed(*it), qGreen(*it), qBlue(*it), pixel.alpha());
        }
    }
    return picture;
}

QIcon BarIcon(const QString& icon, const QPalette& palette) {
    const QString resource = ":/icons/" + icon;
    if (palette.color(QPalette::Button).lightnessF() >= 0.5)
        return QIcon(resource);
    return QIcon(QPixmap::fromImage(LightenDarkStrokes(
        QImage(resource), palette.color(QPalette::ButtonText), palette.color(QPalette::Button))));
}

void RefreshBarIcons(QWidget* root) {
    for (QToolButton* button : root->findChildren<QToolButton*>()) {
        // The search under root also reaches tool buttons that MakeBarButton did not make; they
        // have no such property, give an empty name and keep their icons.
        const QString icon = button->property(kIconProperty).toString();
        if (!icon.isEmpty())
            button->setIcon(BarIcon(icon, root->palette()));
    }
}
