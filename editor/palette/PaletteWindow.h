// The colour palette: a small frameless window of colour swatches under the
// main window's colour button. A click on a swatch wraps the editor's
// selection in a colour tag and hides the palette again. Created hidden with
// the main window and only shown and hidden afterwards.
#pragma once

#include <QWidget>

class HtmlViewer;
class TextInserter;

class PaletteWindow : public QWidget {
    Q_OBJECT

public:
    // mainWindow: the window the palette is placed against; inserter writes
    // into its editor. Both outlive the palette.
    PaletteWindow(QWidget* mainWindow, TextInserter* inserter, QWidget* parent = nullptr);

public slots:
    // The colour button: show the palette in front and place it again
    // against where the main window is now.
    void open();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void loadPalette();
    void placeAgainstMainWindow();
    void insertColourTag(const QString& colour);

    QWidget* mainWindow_;
    TextInserter* inserter_;
    HtmlViewer* viewer_;
};
