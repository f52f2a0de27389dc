// The preview beside the text: the main window, fixed in size by default,
// becomes resizable and maximisable; the editor (in a column that also takes
// the find bar under it) and the area beside it, where the preview's owner
// puts its pane, share the space below the tool bars in a splitter (editor
// left), the smiley panel
// stays on the left and the controls under it follow the window's bottom
// edge. Switching back puts every control, the window's size and its place
// back exactly as they were.
//
// The window may be lower than the classic one by the editor's spare
// height, so that it fits a small screen (or a large one at 2x scaling):
// switching on brings it wholly onto its screen. The classic window, fixed
// in size, is lowered the same way when its screen is too low for it, and
// only then. The first switch gives the
// area beside the editor as much width again as the classic editor has; later
// ones the size the writer left. The keyboard focus stays where it was.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QMainWindow;
class QSplitter;
class QWidget;

class SideBySide : public QObject {
    Q_OBJECT
public:
    // editor is the control the splitter takes; top are the controls that
    // widen with the window, bottom those that keep their distance from its
    // bottom edge, tall those whose bottom edge keeps it. All are children of
    // window's central widget.
    SideBySide(QMainWindow* window, QWidget* editor, QList<QWidget*> top, QList<QWidget*> bottom,
               QList<QWidget*> tall);

    // How much lower than the classic window this layout may be.
    static constexpr int kSpareHeight = 250;
    // The window's outer rectangle when switched on: the size wanted (at
    // least the smallest, at most the screen's available area), placed
    // where it was and moved wholly onto that area where it fits.
    static QRect FittedFrame(QRect frame, QSize wanted, QSize smallest, QRect available);

    // The window's outer size wanted when first switched on: the classic
    // window widened by its editor's width again, for the preview.
    static QSize FirstSize(QSize classic, int editorWidth);

    // Where the pane beside the editor goes: an area with a layout.
    QWidget* besideArea() const { return beside_; }
    bool isOn() const { return on_; }

    void setOn(bool on);

    // The classic window on a screen too low for it (a small one, or a large
    // one at 2x scaling): lowered by as much as its editor can spare, the
    // controls under the editor keeping their distance from its bottom edge,
    // and put wholly onto the screen. Where it fits it stays as it is.
    void fitClassicOntoScreen();

    // The editor's share of the splitter's width in thousandths (0 when the
    // layout was never shown) and the window's size in this layout, for the
    // settings.
    int divider() const;
    void setDivider(int editorShare) { divider_ = editorShare; }
    QSize size() const;
    void setSize(QSize size) { size_ = size; }

signals:
    // About to move the editor into the splitter or back out of it.
    void aboutToToggle(bool on);
    void toggled(bool on);
    // The writer moved the divider.
    void dividerMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Saved {
        QPoint position;
        QSize size;
        QSize minimum;
        QSize maximum;
        QRect editor;
        QList<QRect> top;
        QList<QRect> bottom;
        QList<QRect> tall;
        int centralHeight = 0;
        QWidget* nextSibling = nullptr;
        QWidget* focusBefore = nullptr;
    };

    void layOut();
    void setResizable(bool on);
    void fitOntoScreen(QSize wanted);
    // After a switch, once the window is active again: the control that had
    // the focus gets it back if the application was left without one.
    void giveFocusBack();

    QMainWindow* window_;
    QWidget* central_;
    QWidget* editor_;
    QList<QWidget*> top_;
    QList<QWidget*> bottom_;
    QList<QWidget*> tall_;
    QSplitter* splitter_;
    QWidget* column_;
    QWidget* beside_;
    Saved classic_;
    int divider_ = 0;
    QSize size_;
    bool on_ = false;
    // How much lower than the classic layout the classic window is now.
    int lowered_ = 0;
    bool classicFitDue_ = false;
    QPointer<QWidget> refocus_;
};
