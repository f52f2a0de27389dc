#include "widgets/HtmlViewer.h"

#include "platform/Cp1251.h"
#include "platform/FileError.h"
#include "platform/WholeFile.h"
#include "widgets/ErrorBox.h"
#include "widgets/LinkTarget.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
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

void HtmlViewer::applySettings(const Settings& settings) {
    settings_ = settings;

    if (settings.singleBorder) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }

    QPalette colours = palette();
    colours.setColor(QPalette::Base, settings.background);
    colours.setColor(QPalette::Text, settings.fontColor);
    colours.setColor(QPalette::Link, settings.hotSpotColor);
    colours.setColor(QPalette::LinkVisited, settings.hotSpotColor);
    setPalette(colours);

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

    // Read by the next page loaded; ranks below the page's own attributes and styles.
    document()->setDefaultStyleSheet(
        QStringLiteral("pre, tt, code, kbd, samp { font-family: '%1'; } a { color: %2; }")
            .arg(settings.preFontName, settings.hotSpotColor.name()));
    applyMargins();
}

void HtmlViewer::applyMargins() {
    QTextFrame* root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setLeftMargin(settings_.marginWidth);
    format.setRightMargin(settings_.marginWidth);
    format.setTopMargin(settings_.marginHeight);
    format.setBottomMargin(settings_.marginHeight);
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
    if (!settings_.overLinkColor.isValid())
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
    selection.format.setForeground(settings_.overLinkColor);
    setExtraSelections({selection});
}
