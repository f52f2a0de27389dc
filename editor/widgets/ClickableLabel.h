// A label that acts as a link: bold, in the palette's link colour made to
// read on the window, a hand pointer, a click signal. The keyboard reaches
// it with Tab and clicks it with Enter or Space; it shows a focus frame.
#pragma once

#include <QLabel>

class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);

    // The caption's colour on this palette: its link colour, with the
    // contrast text needs on its window colour.
    static QColor CaptionColour(const QPalette& palette);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColour();
};
