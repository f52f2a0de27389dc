// The HTML viewer of the smiley panel, the palette, the all-smileys and help
// window: a QTextBrowser that shows local Windows-1251 HTML fragments and
// reports clicks the way the windows need them.
//
// Link targets are reported raw, exactly as the HREF attribute spells them:
// smiley codes such as ":)" or "8)" and BBCode such as "[font=Arial Black][/font]"
// are not URLs and would not survive QUrl, so QTextBrowser's anchorClicked is
// not used.
//
// Events are Qt signals; connect them with the default (direct) connection,
// since hotSpotClick passes its handled flag by reference.
#pragma once

#include "widgets/ViewerItems.h"

#include <QAccessible>

#include <functional>

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QString>
#include <QTextBrowser>

class HtmlViewer : public QTextBrowser {
    Q_OBJECT

public:
    enum class ScrollBars { None, VerticalOnly, Both };

    // Appearance and behaviour; the defaults are the viewer's own, each window
    // changes what it needs and calls applySettings once.
    struct Settings {
        bool singleBorder = true;
        QColor background = Qt::white;
        QString fontName = QStringLiteral("Times New Roman");
        QString preFontName = QStringLiteral("Courier New");
        int fontSize = 12;  // points
        QColor fontColour = Qt::black;
        QColor hotSpotColour = QColor(0x1C, 0x3F, 0x94);  // links
        QColor overLinkColour;  // the link under the pointer; invalid: not highlighted
        bool noSelect = false;  // true: the user cannot select text
        ScrollBars scrollBars = ScrollBars::Both;  // both: as needed
        int marginWidth = 10;                      // left and right, pixels
        int marginHeight = 10;                     // top and bottom, pixels
        Qt::CursorShape cursor = Qt::IBeamCursor;
        // The page's own background and text colours give way to the
        // widget's palette (its base and text), so that a dark desktop
        // shows the page dark; the other settings' colours are then unused.
        bool followPalette = false;
    };

    explicit HtmlViewer(QWidget* parent = nullptr);
    ~HtmlViewer() override;

    void applySettings(const Settings& settings);
    const Settings& settings() const { return settings_; }

    // Reads the file (Windows-1251, or UTF-8 with a byte-order mark) and
    // shows it as HTML; relative pictures and links resolve against the
    // file's folder. A file that cannot be read raises FileError naming
    // fileName as given, and the shown document stays as it was.
    void loadFromFile(const QString& fileName);
    // The file shown, as it was given to loadFromFile; empty before the first load.
    const QString& currentFile() const { return currentFile_; }

    // The title text of the picture under the pointer, as of the last pointer
    // event over the viewer: its TITLE when not empty, else its ALT without
    // trailing CR and LF, else empty (also when no picture is there).
    QString titleUnderPointer() const;

    // What the arrow keys walk and a screen reader lists as the viewer's
    // children; None (the default) leaves the viewer a text to read.
    void setKeyboardItems(ViewerItemKind kind);
    ViewerItemKind keyboardItems() const { return itemKind_; }
    // How a picture is spoken, from its title; unset, the title itself.
    void setPictureNames(std::function<QString(const QString& title)> name) {
        pictureName_ = std::move(name);
    }
    const QList<ViewerItem>& items() const { return items_; }
    QString itemName(int index) const;
    // Where an item is, in viewport coordinates; empty for no such item.
    QRect itemRect(int index) const;
    // The item with the keyboard's frame; -1 for none.
    int currentItem() const { return currentItem_; }
    void setCurrentItem(int index);
    // Does what a click on the item does: a link is clicked (hotSpotClick,
    // then followed unless handled), a picture chosen (pictureActivated).
    void activateItem(int index);

    // The viewer keeps no navigation history: following a link replaces the
    // document, and there is no going back.

signals:
    // A link was clicked with the left button. src is the HREF as written.
    // handled is false on entry; left false, the viewer follows "#name"
    // anchors and local HTML documents and pictures itself, and ignores
    // anything else. It never starts an external program.
    void hotSpotClick(const QString& src, bool& handled);
    // Any mouse button was released over a picture. pos is in viewport coordinates.
    void imageClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos);
    // The pointer moved over a picture.
    void imageOver(Qt::KeyboardModifiers modifiers, const QPoint& pos);
    // The pointer moved over the viewer, picture or not.
    void mouseMoved(Qt::KeyboardModifiers modifiers, const QPoint& pos);
    // A picture item was chosen from the keyboard or a screen reader; title
    // as titleUnderPointer would give it.
    void pictureActivated(const QString& title);
    // The keyboard's frame moved to another item.
    void currentItemChanged(int index);
    // Esc on a viewer with items: the user is done here.
    void leaveRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool isImageAt(const QPoint& viewportPos) const;
    QString titleAt(const QPoint& viewportPos) const;
    void showHtml(const QString& html, const QString& folder);
    void applyMargins();
    void followLink(const QString& src);
    void highlightLinkAt(const QPoint& viewportPos);
    QPoint toContents(const QPoint& viewportPos) const;

    Settings settings_;
    QString currentFile_;
    QString currentFolder_;
    QPoint pointer_{-1, -1};
    QPoint pressPos_;
    QString anchorOnPress_;
    QString hoveredAnchor_;
    ViewerItemKind itemKind_ = ViewerItemKind::None;
    std::function<QString(const QString&)> pictureName_;
    QList<ViewerItem> items_;
    int currentItem_ = -1;
    bool keyboardFrame_ = false;  // the frame shows once the keyboard is in use here

    friend class HtmlViewerAccessible;
    // The screen reader's objects for the items, made as it asks for them
    // and dropped with the document that held them.
    mutable QHash<int, QAccessible::Id> itemInterfaces_;
    void findItems();
    void applyPaletteColours();
};
