/*
 * Reads a text document fragment by fragment into a list of links or pictures, names each one, and
 * steps between them. FindViewerItems lists the items in document order with their character
 * ranges, while StepToItem works on rectangles alone, so the index it returns fits the list if
 * there is one rectangle per item in the same order. Finding and naming need the same kind, since
 * a picture item has no target or text to be named by. No state is kept between calls, so ranges
 * describe the document as it was when read.
 */
#include "widgets/ViewerItems.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <limits>

namespace {

QString StripTrailingLineBreaks(QString text) {
    while (text.endsWith(u'\r') || text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// Fills title and meaning from the first picture that has either text; a picture with neither
// leaves the item open for the next one in the same link. TITLE ":)" with ALT "smile" gives title
// ":)" and meaning "smile"; ALT alone becomes the title and leaves meaning empty, so the name does
// not say it twice.
void TakePicture(ViewerItem& item, const QTextCharFormat& format) {
    if (!item.title.isEmpty() || !format.isImageFormat())
        return;
    const QString title = format.stringProperty(QTextFormat::ImageTitle);
    const QString alt = StripTrailingLineBreaks(format.stringProperty(QTextFormat::ImageAltText));
    item.title = title.isEmpty() ? alt : title;
    if (!alt.isEmpty() && alt != item.title)
        item.meaning = alt;
}

}  // namespace

QList<ViewerItem> FindViewerItems(const QTextDocument& document, ViewerItemKind kind) {
    QList<ViewerItem> items;
    if (kind == ViewerItemKind::None)
        return items;
    // The target of the link fragment just before, so that a picture link
    // and the caption link beside it with the same target make one item.
    QString previousTarget;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const std::pair range{fragment.position(), fragment.length()};
            if (kind == ViewerItemKind::Pictures) {
                if (!format.isImageFormat())
                    continue;
                // One picture per fragment character (a fragment may hold two alike).
                for (int i = 0; i < fragment.length(); ++i) {
                    ViewerItem item;
                    TakePicture(item, format);
                    // Like pictures side by side share one fragment: at position 10 with length 2
                    // they give two items, (10, 1) and (11, 1).
                    item.ranges.append({fragment.position() + i, 1});
                    items.append(item);
                }
                continue;
            }
            const QString target = format.isAnchor() ? format.anchorHref() : QString();
            if (target.isEmpty()) {
                // Blank text between two links keeps the run going, also across blocks. Words, or
                // a picture outside a link, end it, so the same target after them starts a new
                // item.
                if (!fragment.text().trimmed().isEmpty())
                    previousTarget.clear();
                continue;
            }
            if (target != previousTarget || items.isEmpty()) {
                items.append(ViewerItem{target, {}, {}, {}, {}});
                previousTarget = target;
            }
            ViewerItem& item = items.last();
            item.ranges.append(range);
            TakePicture(item, format);
            QString words = fragment.text();
            // A picture stands in the text as this one character, which is no word to speak.
            words.remove(QChar::ObjectReplacementCharacter);
            item.text = (item.text + words).simplified();
        }
    }
    return items;
}

QString ViewerItemName(const ViewerItem& item, ViewerItemKind kind) {
    if (kind == ViewerItemKind::Pictures)
        return item.title.isEmpty() ? QStringLiteral("без названия") : item.title;
    // A caption that only repeats the code says nothing more.
    if (!item.text.isEmpty() && item.text != item.target && item.text != item.title)
        return item.text;
    const QString code = item.title.isEmpty() ? item.target : item.title;
    return item.meaning.isEmpty() ? code : item.meaning + u' ' + code;
}

// An index out of range, such as -1 for no current item, goes to the first item whatever the step.
int StepToItem(const QList<QRect>& places, int current, ItemStep step) {
    const int count = int(places.size());
    if (count == 0)
        return -1;
    if (current < 0 || current >= count)
        return 0;
    switch (step) {
        case ItemStep::Previous:
            return std::max(0, current - 1);
        case ItemStep::Next:
            return std::min(count - 1, current + 1);
        case ItemStep::First:
            return 0;
        case ItemStep::Last:
            return count - 1;
        case ItemStep::Up:
        case ItemStep::Down:
            break;
    }
    const QRect from = places[current];
    const bool down = step == ItemStep::Down;
    // The nearest row in that direction: the item whose middle is closest
    // in height among those wholly past this one; then across within it.
    int rowY = -1;
    int best = std::numeric_limits<int>::max();
    for (const QRect& place : places) {
        // Both middles are compared, so rows may overlap a little. From top 0, bottom 19 (middle
        // 9), a place from 18 to 37 (middle 27) is below; a taller neighbour from -2 to 21 (middle
        // 9) is in the same row.
        const bool past =
            down ? place.top() > from.center().y() && place.center().y() > from.bottom()
                 : place.bottom() < from.center().y() && place.center().y() < from.top();
        if (!past)
            continue;
        const int distance = std::abs(place.center().y() - from.center().y());
        if (distance < best) {
            best = distance;
            rowY = place.center().y();
        }
    }
    // -1 still means no row was found, which relies on middles never being negative.
    if (rowY < 0)
        return current;
    int chosen = current;
    int across = std::numeric_limits<int>::max();
    for (int i = 0; i < count; ++i) {
        const QRect& place = places[i];
        // The row is whatever crosses the height rowY, tall items included. The current item never
        // does, as rowY lies beyond its edge.
        if (place.top() > rowY || place.bottom() < rowY)
            continue;
        const int distance = std::abs(place.center().x() - from.center().x());
        if (distance < across) {
            across = distance;
            chosen = i;
        }
    }
    return chosen;
}
