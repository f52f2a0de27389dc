// What the keyboard and a screen reader walk in an HTML viewer: its links
// (a smiley, a BBCode sample) or its pictures (a colour swatch), found in
// the document's text, and the choice of the next one for an arrow key.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <utility>

class QTextDocument;

enum class ViewerItemKind {
    None,      // the viewer is read as text, nothing to walk
    Links,     // each link target once; a picture link and its caption are one item
    Pictures,  // each picture
};

struct ViewerItem {
    QString target;   // the link's target as written; empty for a picture
    QString title;    // the first picture's TITLE, else its ALT
    QString meaning;  // the first picture's ALT where it says more than the title
    QString text;     // the link's words, pictures left out
    // The document ranges (position, length) the item covers.
    QList<std::pair<int, int>> ranges;
};

QList<ViewerItem> FindViewerItems(const QTextDocument& document, ViewerItemKind kind);

// The name a screen reader speaks: a swatch its colour; a smiley its meaning
// and code (":)" alone where the file gives no meaning); another link its words.
QString ViewerItemName(const ViewerItem& item, ViewerItemKind kind);

enum class ItemStep { Previous, Next, Up, Down, First, Last };

// The item an arrow key goes to from `current` among items laid out at
// `places`: Previous and Next in reading order, Up and Down to the nearest
// row above or below and there to the nearest item across. Stays on
// `current` where there is none further; -1 only when there are no items.
int StepToItem(const QList<QRect>& places, int current, ItemStep step);
