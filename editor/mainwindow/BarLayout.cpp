#include "mainwindow/BarLayout.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

QWidget* MakeBar(const QString& name, QWidget* parent, const QRect& place) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    bar->setGeometry(place);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return bar;
}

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
    button->setIcon(QIcon(":/icons/" + icon));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}
