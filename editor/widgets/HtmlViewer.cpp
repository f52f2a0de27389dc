#include "widgets/HtmlViewer.h"

#include "platform/Cp1251.h"
#include "platform/FileError.h"
#include "platform/WholeFile.h"
#include "widgets/AccessibleControls.h"
#include "widgets/ErrorBox.h"
#include "widgets/LinkTarget.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QUrl>

namespace {

// The fragments are Windows-1251 whatever their meta tag says; a UTF-8 mark
// is the only other spelling we accept.
QString DecodePage(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return cp1251::Decode(bytes);
}

QString StripTrailingLineBreaks(QString text) {
    while (text.endsWith(u'\r') || text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

}  // namespace

HtmlViewer::HtmlViewer(QWidget* parent) : QTextBrowser(parent) {
    InstallAccessibleControls();
    // Tab goes on to the next control; the arrows walk the items.
    setTabChangesFocus(true);
    // Links are reported with their raw target and followed by followLink; Qt's
    // own following would turn the target into a QUrl and could start a browser.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    viewport()->setMouseTracking(true);
    // A right click is a click like any other (the palette takes colours with
    // it), not a request for QTextBrowser's menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    applySettings(settings_);
}

HtmlViewer::~HtmlViewer() {
    for (const QAccessible::Id id : std::as_const(itemInterfaces_))
        QAccessible::deleteAccessibleInterface(id);
}

void HtmlViewer::applySettings(const Settings& settings) {
    settings_ = settings;

    if (settings.singleBorder) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }

    if (settings.followPalette) {
        // No colour of its own: the ones set before are dropped.
        setPalette(QPalette());
    } else {
        QPalette colours = palette();
        colours.setColor(QPalette::Base, settings.background);
        colours.setColor(QPalette::Text, settings.fontColour);
        colours.setColor(QPalette::Link, settings.hotSpotColour);
        colours.setColor(QPalette::LinkVisited, settings.hotSpotColour);
        setPalette(colours);
    }

    QFont font(settings.fontName);
    font.setPointSize(settings.fontSize);
    setFont(font);

    // Keyboard activation of links is left out: it would reach us only as a QUrl.
    setTextInteractionFlags(settings.noSelect
                                ? Qt::LinksAccessibleByMouse
                                : Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);

    const auto vertical =
        settings.scrollBars == ScrollBars::None ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    const auto horizontal =
        settings.scrollBars == ScrollBars::Both ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(vertical);
    setHorizontalScrollBarPolicy(horizontal);

    viewport()->setCursor(settings.cursor);

    applyPaletteColours();
}

void HtmlViewer::applyPaletteColours() {
    const QColor links =
        settings_.followPalette ? palette().color(QPalette::Link) : settings_.hotSpotColour;
    // Read by the next page loaded; ranks below the page's own attributes and styles.
    document()->setDefaultStyleSheet(
        QStringLiteral("pre, tt, code, kbd, samp { font-family: '%1'; } a { color: %2; }")
            .arg(settings_.preFontName, links.name()));
    applyMargins();
}

void HtmlViewer::changeEvent(QEvent* event) {
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && settings_.followPalette)
        applyPaletteColours();
}

void HtmlViewer::applyMargins() {
    QTextFrame* root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setLeftMargin(settings_.marginWidth);
    format.setRightMargin(settings_.marginWidth);
    format.setTopMargin(settings_.marginHeight);
    format.setBottomMargin(settings_.marginHeight);
    // The page's white ground would stay white on a dark desktop.
    if (settings_.followPalette)
        format.clearBackground();
    root->setFrameFormat(format);
}

void HtmlViewer::loadFromFile(const QString& fileName) {
    const QByteArray bytes = wholefile::Read(fileName);
    showHtml(DecodePage(bytes), QFileInfo(fileName).absolutePath());
    currentFile_ = fileName;
}

void HtmlViewer::showHtml(const QString& html, const QString& folder) {
    currentFolder_ = folder;
    hoveredAnchor_.clear();
    setExtraSelections({});
    // Pictures and style sheets named relative to the page.
    document()->setBaseUrl(QUrl::fromLocalFile(folder + u'/'));
    setHtml(html);
    // A new page starts with a new root frame; give it our margins.
    applyMargins();
    findItems();
}

QPoint HtmlViewer::toContents(const QPoint& viewportPos) const {
    return viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

bool HtmlViewer::isImageAt(const QPoint& viewportPos) const {
    return document()->documentLayout()->formatAt(toContents(viewportPos)).isImageFormat();
}

QString HtmlViewer::titleAt(const QPoint& viewportPos) const {
    const QTextFormat format = document()->documentLayout()->formatAt(toContents(viewportPos));
    if (!format.isImageFormat())
        return {};
    const QString title = format.stringProperty(QTextFormat::ImageTitle);
    if (!title.isEmpty())
        return title;
    return StripTrailingLineBreaks(format.stringProperty(QTextFormat::ImageAltText));
}

QString HtmlViewer::titleUnderPointer() const {
    if (pointer_.x() < 0 || pointer_.y() < 0)
        return {};
    return titleAt(pointer_);
}

void HtmlViewer::mousePressEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
    pressPos_ = pointer_;
    anchorOnPress_ = event->button() == Qt::LeftButton ? anchorAt(pointer_) : QString();
    QTextBrowser::mousePressEvent(event);
    // Keep the press, whatever the button, so that its release comes back here.
    event->accept();
}

void HtmlViewer::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
    QTextBrowser::mouseMoveEvent(event);
    highlightLinkAt(pointer_);
    emit mouseMoved(event->modifiers(), pointer_);
    if (isImageAt(pointer_))
        emit imageOver(event->modifiers(), pointer_);
}

void HtmlViewer::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    pointer_ = pos;
    QTextBrowser::mouseReleaseEvent(event);

    if (isImageAt(pos))
        emit imageClick(event->button(), event->modifiers(), pos);

    const QString pressed = std::exchange(anchorOnPress_, QString());
    if (event->button() != Qt::LeftButton || pressed.isEmpty())
        return;
    // Pressing on a link and releasing elsewhere, or dragging to select, is no click.
    if (anchorAt(pos) != pressed ||
        (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())
        return;
    bool handled = false;
    emit hotSpotClick(pressed, handled);
    if (!handled)
        followLink(pressed);
}

void HtmlViewer::followLink(const QString& src) {
    const linktarget::Target target = linktarget::Classify(src, currentFolder_);
    try {
        switch (target.kind) {
            case linktarget::Kind::Anchor:
                break;
            case linktarget::Kind::Document:
                loadFromFile(target.path);
                break;
            case linktarget::Kind::Picture: {
                wholefile::Read(target.path);  // a missing picture is reported like a missing page
                const QString url = QUrl::fromLocalFile(target.path).toString(QUrl::FullyEncoded);
                showHtml(QStringLiteral("<img src=\"%1\">").arg(url.toHtmlEscaped()),
                         QFileInfo(target.path).absolutePath());
                currentFile_ = target.path;
                break;
            }
            case linktarget::Kind::Other:
                return;
        }
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
        return;
    }
    if (!target.fragment.isEmpty())
        scrollToAnchor(target.fragment);
}

void HtmlViewer::highlightLinkAt(const QPoint& viewportPos) {
    if (!settings_.overLinkColour.isValid())
        return;
    const QString anchor = anchorAt(viewportPos);
    if (anchor == hoveredAnchor_)
        return;
    hoveredAnchor_ = anchor;
    if (anchor.isEmpty()) {
        setExtraSelections({});
        return;
    }
    const int position =
        document()->documentLayout()->hitTest(toContents(viewportPos), Qt::ExactHit);
    const QTextBlock block = document()->findBlock(position);
    // The link's run: the neighbouring fragments of the block with the same target.
    int start = -1;
    int end = -1;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().anchorHref() != anchor) {
            if (start >= 0 && end > position)
                break;
            start = end = -1;
            continue;
        }
        if (start < 0)
            start = fragment.position();
        end = fragment.position() + fragment.length();
    }
    if (start < 0 || position < start || position >= end)
        return;
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document());
    selection.cursor.setPosition(start);
    selection.cursor.setPosition(end, QTextCursor::KeepAnchor);
    selection.format.setForeground(settings_.overLinkColour);
    setExtraSelections({selection});
}

void HtmlViewer::setKeyboardItems(ViewerItemKind kind) {
    itemKind_ = kind;
    // An accessible object made before (a name or a colour set first) is
    // the text edit's; the next one asked for is the list of items.
    RenewAccessibleObject(this);
    findItems();
}

void HtmlViewer::findItems() {
    // The screen reader's objects for the old items go with them.
    for (const QAccessible::Id id : std::as_const(itemInterfaces_))
        QAccessible::deleteAccessibleInterface(id);
    itemInterfaces_.clear();
    items_ = FindViewerItems(*document(), itemKind_);
    currentItem_ = items_.isEmpty() ? -1 : 0;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    viewport()->update();
}

QString HtmlViewer::itemName(int index) const {
    if (index < 0 || index >= items_.size())
        return {};
    if (itemKind_ == ViewerItemKind::Pictures && pictureName_ && !items_[index].title.isEmpty())
        return pictureName_(items_[index].title);
    return ViewerItemName(items_[index], itemKind_);
}

QRect HtmlViewer::itemRect(int index) const {
    if (index < 0 || index >= items_.size())
        return {};
    QRect place;
    for (const auto& [position, length] : items_[index].ranges) {
        QTextCursor cursor(document());
        cursor.setPosition(position);
        const QRect start = cursorRect(cursor);
        cursor.setPosition(position + length);
        const QRect end = cursorRect(cursor);
        // A range broken over two lines counts by its first line.
        const QRect run = end.top() == start.top() ? QRect(start.topLeft(), end.bottomRight())
                                                   : start.adjusted(0, 0, 8, 0);
        place = place.united(run);
    }
    return place;
}

void HtmlViewer::setCurrentItem(int index) {
    if (index < 0 || index >= items_.size())
        return;
    const bool moved = index != currentItem_;
    currentItem_ = index;
    const QRect place = itemRect(index);
    // Out of sight, the item is scrolled to the middle of the view.
    if (!viewport()->rect().contains(place))
        verticalScrollBar()->setValue(toContents(place.center()).y() - viewport()->height() / 2);
    viewport()->update();
    if (moved)
        emit currentItemChanged(index);
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
}

void HtmlViewer::activateItem(int index) {
    if (index < 0 || index >= items_.size())
        return;
    setCurrentItem(index);
    const ViewerItem item = items_[index];
    if (itemKind_ == ViewerItemKind::Pictures) {
        emit pictureActivated(item.title);
        return;
    }
    bool handled = false;
    emit hotSpotClick(item.target, handled);
    if (!handled)
        followLink(item.target);
}

void HtmlViewer::keyPressEvent(QKeyEvent* event) {
    if (itemKind_ == ViewerItemKind::None || event->modifiers() & ~Qt::KeypadModifier) {
        QTextBrowser::keyPressEvent(event);
        return;
    }
    keyboardFrame_ = true;
    const auto step = [this](ItemStep how) {
        QList<QRect> places;
        for (int i = 0; i < items_.size(); ++i)
            places.append(itemRect(i));
        setCurrentItem(StepToItem(places, currentItem_, how));
    };
    switch (event->key()) {
        case Qt::Key_Left:
            step(ItemStep::Previous);
            break;
        case Qt::Key_Right:
            step(ItemStep::Next);
            break;
        case Qt::Key_Up:
            step(ItemStep::Up);
            break;
        case Qt::Key_Down:
            step(ItemStep::Down);
            break;
        case Qt::Key_Home:
            step(ItemStep::First);
            break;
        case Qt::Key_End:
            step(ItemStep::Last);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            activateItem(currentItem_);
            break;
        case Qt::Key_Escape:
            emit leaveRequested();
            break;
        default:
            QTextBrowser::keyPressEvent(event);
            return;
    }
    event->accept();
}

void HtmlViewer::focusInEvent(QFocusEvent* event) {
    QTextBrowser::focusInEvent(event);
    // The pointer gives the focus as it passes: the page stays where the
    // user scrolled it, and no frame shows until a key is used.
    keyboardFrame_ = event->reason() != Qt::MouseFocusReason;
    if (keyboardFrame_ && itemKind_ != ViewerItemKind::None && !items_.isEmpty())
        setCurrentItem(std::max(currentItem_, 0));
}

void HtmlViewer::focusOutEvent(QFocusEvent* event) {
    QTextBrowser::focusOutEvent(event);
    viewport()->update();
}

void HtmlViewer::paintEvent(QPaintEvent* event) {
    QTextBrowser::paintEvent(event);
    if (!hasFocus() || !keyboardFrame_ || currentItem_ < 0)
        return;
    // The keyboard's place: a frame in the palette's highlight colour, two
    // pixels wide so that it shows round a picture of any colour.
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Highlight), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(itemRect(currentItem_).adjusted(-2, -2, 1, 1));
}
