/*
 * Shows the preview page, or a file dropped on it, in a web view inside a stay-on-top window. Each
 * show by the program runs FormShow, which places the window, creates the viewer if there is none
 * and loads the page file again. Event filters on the view and its child widgets send drags to the
 * same handler as the window's own, and mouse moves to the focus code. Activation disables the
 * preview button and closing enables it again.
 */
#include "Browser/Browser.h"

#include "Browser/PreviewDocument.h"
#include "Browser/PreviewPage.h"
#include "Browser/PreviewWebPage.h"

#include "platform/FileError.h"
#include "widgets/ErrorBox.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

constexpr QSize kClientSize(741, 446);
constexpr int kCoolBarHeight = 33;
constexpr int kStatusStripHeight = 15;
constexpr QSize kCloseBtnSize(75, 25);

}  // namespace

// The button may be null, and then activation and closing change nothing outside the window. The
// web view is not made here, so code that loads a document must first make sure it exists, as
// FormShow and LoadDroppedFile do.
TForm4::TForm4(QAbstractButton* previewBtn, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      previewBtn_(previewBtn) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral(u"Quillmark - Просмотр"));
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CoolBar1_ = new QFrame(this);
    CoolBar1_->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    CoolBar1_->setFixedHeight(kCoolBarHeight);
    auto* bandLayout = new QHBoxLayout(CoolBar1_);
    bandLayout->setContentsMargins(2, 2, 2, 2);

    ToolBar1_ = new QToolBar(CoolBar1_);
    ToolBar1_->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1_->setMovable(false);
    ToolBar1_->setFloatable(false);
    bandLayout->addWidget(ToolBar1_);

    CloseBtn_ = new QToolButton(ToolBar1_);
    CloseBtn_->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn_->setText(QStringLiteral(u"Закрыть"));
    CloseBtn_->setToolTip(QStringLiteral(u"Закрыть окно"));
    CloseBtn_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    CloseBtn_->setFixedSize(kCloseBtnSize);
    ToolBar1_->addWidget(CloseBtn_);
    connect(CloseBtn_, &QToolButton::clicked, this, &TForm4::CloseBtnClick);

    // The viewer goes in here when the window is first shown.
    auto* viewerFrame = new QFrame(this);
    viewerFrame->setObjectName(QStringLiteral("HTMLpreviewFrame"));
    viewerFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* viewerLayout = new QVBoxLayout(viewerFrame);
    const int border = viewerFrame->frameWidth();
    viewerLayout->setContentsMargins(border, border, border, border);
    viewerHost_ = viewerFrame;

    Panel1_ = new QFrame(this);
    Panel1_->setObjectName(QStringLiteral("Panel1"));
    Panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1_->setFixedHeight(kStatusStripHeight);

    layout->addWidget(CoolBar1_);
    // Only the viewer stretches: at the normal size it gets 446 - 33 - 15 = 398 pixels, and all
    // the extra height when maximised.
    layout->addWidget(viewerHost_, 1);
    layout->addWidget(Panel1_);

    // No resizing by dragging; maximising lifts this (changeEvent).
    setFixedSize(kClientSize);
}

TForm4::~TForm4() = default;

// A restore from the minimised state is spontaneous, so it neither moves the window nor reloads
// the page.
void TForm4::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

// While maximised, pos() would give the place of the enlarged window, so the corner of the normal
// geometry is kept instead.
void TForm4::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        lastPosition_ = isMaximized() ? normalGeometry().topLeft() : pos();
    QWidget::hideEvent(event);
}

// The button is given back on closing, not on hiding: a plain hide() does not come through here
// and would leave it disabled.
void TForm4::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();  // hides the window; it lives as long as the program
}

void TForm4::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    } else if (event->type() == QEvent::WindowStateChange) {
        if (isMaximized() || isFullScreen()) {
            // setFixedSize() set both the minimum and the maximum, so both have to be lifted
            // before the window can fill the screen.
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            setFixedSize(kClientSize);
        }
    }
    QWidget::changeEvent(event);
}

void TForm4::FormShow() {
    if (lastPosition_) {
        if (!isMaximized())
            move(*lastPosition_);
    } else {
        QRect frame(QPoint(), frameGeometry().size());
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }

    if (HTMLpreview_ == nullptr)
        CreateViewer();
    const QString pagePath = PreviewPageFile();
    try {
        // Checked before loading, so an unreadable page ends in the error box and the view keeps
        // what it showed before.
        previewdoc::CheckReadable(pagePath);
    } catch (const FileError& error) {
        ShowLoadError(error.message());
        return;
    }
    // This only starts the load; the outcome arrives later through loadFinished and is passed on
    // as documentLoaded.
    page_->load(QUrl::fromLocalFile(pagePath));
}

void TForm4::FormActivate() {
    if (previewBtn_ != nullptr)
        previewBtn_->setEnabled(false);
}

void TForm4::FormClose() {
    if (previewBtn_ != nullptr)
        previewBtn_->setEnabled(true);
}

void TForm4::CloseBtnClick() {
    close();
}

// Reached from the event filter, which is installed only once the view exists, hence no null test.
// The early return keeps further moves from activating the window again and again.
void TForm4::HTMLpreviewMouseMove() {
    if (HTMLpreview_->hasFocus())
        return;
    activateWindow();
    HTMLpreview_->setFocus(Qt::MouseFocusReason);
}

void TForm4::CreateViewer() {
    // A profile of its own that keeps nothing on disk: the preview has no
    // cookies, cache or history worth keeping.
    auto* profile = new QWebEngineProfile(this);
    // The profile must outlive the page that uses it. Qt destroys children in the order they were
    // added, and viewerHost_ joined the window before the profile did, so the view under it goes
    // first.
    HTMLpreview_ = new QWebEngineView(viewerHost_);
    HTMLpreview_->setObjectName(QStringLiteral("HTMLpreview"));
    page_ = new PreviewWebPage(profile, HTMLpreview_);
    HTMLpreview_->setPage(page_);
    HTMLpreview_->setContextMenuPolicy(Qt::NoContextMenu);
    viewerHost_->layout()->addWidget(HTMLpreview_);

    // The viewer's own look over whatever the page asks for: a vertical
    // scroll bar always there, no text selection, a link under the pointer
    // in red. It runs in the application's world, where the page's own
    // scripts (which stay off) cannot reach it.
    QWebEngineScript look;
    look.setName(QStringLiteral("viewer-look"));
    look.setWorldId(QWebEngineScript::ApplicationWorld);
    look.setInjectionPoint(QWebEngineScript::DocumentReady);
    look.setRunsOnSubFrames(true);
    look.setSourceCode(
        QStringLiteral("(function () {"
                       "  var style = document.createElement('style');"
                       "  style.textContent = 'html { overflow-y: scroll; }'"
                       "    + ' body { -webkit-user-select: none; user-select: none; }'"
                       "    + ' a:hover { color: red !important; }';"
                       "  (document.head || document.documentElement).appendChild(style);"
                       "})();"));
    // Kept in the page's collection, the script runs again for each document loaded later. It has
    // to be inserted before the first load, which callers start only after this method returns.
    page_->scripts().insert(look);

    // The view takes drops and mouse moves in a child widget of its own.
    HTMLpreview_->installEventFilter(this);
    for (QObject* child : HTMLpreview_->children())
        WatchViewerChild(child);

    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        page_->history()->clear();  // the preview has no way back
        emit documentLoaded(ok);
    });
}

// While ChildAdded is being delivered the child may still be under construction, so nothing beyond
// its widget flag is asked. Installing the same filter twice is harmless: Qt keeps one entry per
// filter object.
void TForm4::WatchViewerChild(QObject* child) {
    if (child->isWidgetType())
        child->installEventFilter(this);
}

// Returning true swallows an event. That happens to the four drag events, so the view never acts
// on them; mouse moves and added children are only observed and still reach the view.
bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == HTMLpreview_)
                WatchViewerChild(static_cast<QChildEvent*>(event)->child());
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            // The view would open a dropped file itself, as a page of its own
            // type; the window decides what a drop shows.
            return HandleDragEvent(event);
        case QEvent::MouseMove:
            HTMLpreviewMouseMove();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm4::dragEnterEvent(QDragEnterEvent* event) {
    HandleDragEvent(event);
}

void TForm4::dragMoveEvent(QDragMoveEvent* event) {
    HandleDragEvent(event);
}

void TForm4::dropEvent(QDropEvent* event) {
    HandleDragEvent(event);
}

// Serves both the window's own drag events and those filtered from the view. True means the event
// was dealt with, even when the drag was refused for holding no usable file.
bool TForm4::HandleDragEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (previewdoc::FirstDroppedFile(drag->mimeData()).isEmpty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = previewdoc::FirstDroppedFile(drop->mimeData());
            if (path.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            LoadDroppedFile(path);
            return true;
        }
        case QEvent::DragLeave:
            return true;
        default:
            return false;
    }
}

void TForm4::LoadDroppedFile(const QString& path) {
    if (HTMLpreview_ == nullptr)
        CreateViewer();
    QByteArray bytes;
    try {
        bytes = previewdoc::Read(path);
    } catch (const FileError& error) {
        ShowLoadError(error.message());
        return;
    }
    // The web engine carries setContent() data inside a URL of limited length, so bigger documents
    // go through a file on disk.
    if (previewdoc::FitsAsContent(bytes))
        page_->setContent(bytes, QString::fromLatin1(previewdoc::kDroppedMimeType),
                          previewdoc::BaseUrl(path));
    else
        LoadLargeDocument(bytes, path);
}

// If the temporary copy cannot be made, the original file is loaded directly and the new folder is
// removed on return; an earlier copy in largeCopy_ stays untouched.
void TForm4::LoadLargeDocument(const QByteArray& bytes, const QString& path) {
    auto copyDir = std::make_unique<QTemporaryDir>();
    const QString copyPath = copyDir->filePath(QStringLiteral("dropped.html"));
    QFile copy(copyPath);
    if (!copyDir->isValid() || !copy.open(QIODevice::WriteOnly) ||
        copy.write(previewdoc::AsCopyFrom(bytes, previewdoc::BaseUrl(path))) < bytes.size()) {
        // Shown as the web engine takes the file by itself.
        page_->load(QUrl::fromLocalFile(path));
        return;
    }
    // Closing flushes QFile's buffer; without it the engine could read an incomplete copy.
    copy.close();
    page_->load(QUrl::fromLocalFile(copyPath));
    // Loading goes on after this method returns, so the folder has to outlive it. The assignment
    // drops the previous copy, whose QTemporaryDir then deletes its folder, and the new one stays
    // until the next large drop or the window's end.
    largeCopy_ = std::move(copyDir);
}

// The message is captured by value because the caller's exception is gone when the timer fires.
// With the window as context object, the call is dropped if the window is destroyed first.
void TForm4::ShowLoadError(const QString& message) {
    // Reported once the window is up and the drop is over, not from inside
    // the show or the drag.
    QTimer::singleShot(0, this, [this, message] { ShowErrorBox(this, message); });
}
