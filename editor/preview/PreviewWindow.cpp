#include "preview/PreviewWindow.h"

#include "preview/LocalFileGuard.h"
#include "preview/PreviewDocument.h"
#include "preview/PreviewPage.h"
#include "preview/PreviewWebPage.h"

#include "platform/FileError.h"
#include "platform/WholeFile.h"
#include "widgets/ErrorBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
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

#include <new>

namespace {

constexpr QSize kClientSize(741, 446);
constexpr int kCoolBarHeight = 33;
constexpr int kStatusStripHeight = 15;
constexpr QSize kCloseBtnSize(75, 25);
// openPreview shows the window at the latest after this long, loaded or not.
constexpr int kShowAtLatestMs = 5000;
// The preview command opens the window this long after writing the page.
constexpr int kOpenDelayMs = 200;
const QString kKeepPlace = QStringLiteral("keep-place");

}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form4"));
    openDelay_ = new QTimer(this);
    openDelay_->setSingleShot(true);
    openDelay_->setInterval(kOpenDelayMs);
    connect(openDelay_, &QTimer::timeout, this, &PreviewWindow::openPreview);
    setWindowTitle(u"Quillmark - Просмотр"_qs);
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* coolBar = new QFrame(this);
    coolBar->setObjectName(QStringLiteral("CoolBar1"));
    coolBar->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    coolBar->setFixedHeight(kCoolBarHeight);
    auto* bandLayout = new QHBoxLayout(coolBar);
    bandLayout->setContentsMargins(2, 2, 2, 2);

    auto* toolBar = new QToolBar(coolBar);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    bandLayout->addWidget(toolBar);

    auto* closeButton = new QToolButton(toolBar);
    closeButton->setObjectName(QStringLiteral("CloseBtn"));
    closeButton->setText(u"Закрыть"_qs);
    closeButton->setToolTip(u"Закрыть окно"_qs);
    closeButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    closeButton->setFixedSize(kCloseBtnSize);
    toolBar->addWidget(closeButton);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    liveBox_ = new QCheckBox(u"Обновлять при наборе"_qs, toolBar);
    liveBox_->setObjectName(QStringLiteral("LivePreviewBox"));
    liveBox_->setToolTip(u"Обновлять просмотр, пока вы набираете текст"_qs);
    liveBox_->setChecked(true);
    toolBar->addSeparator();
    toolBar->addWidget(liveBox_);
    connect(liveBox_, &QCheckBox::toggled, this, [this](bool on) {
        updateSchedule();
        emit livePreviewToggled(on);
    });
    connect(&schedule_, &RefreshSchedule::refresh, this, &PreviewWindow::refreshPage);

    // The viewer goes in here when the window is first shown.
    auto* viewerFrame = new QFrame(this);
    viewerFrame->setObjectName(QStringLiteral("HTMLpreviewFrame"));
    viewerFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* viewerLayout = new QVBoxLayout(viewerFrame);
    const int border = viewerFrame->frameWidth();
    viewerLayout->setContentsMargins(border, border, border, border);
    viewerHost_ = viewerFrame;

    auto* statusStrip = new QFrame(this);
    statusStrip->setObjectName(QStringLiteral("Panel1"));
    statusStrip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusStrip->setFixedHeight(kStatusStripHeight);
    // A refresh that could not write the page says so here, not in a box
    // that would stop the typing.
    auto* stripLayout = new QHBoxLayout(statusStrip);
    stripLayout->setContentsMargins(4, 0, 4, 0);
    refreshError_ = new QLabel(statusStrip);
    refreshError_->setObjectName(QStringLiteral("RefreshError"));
    stripLayout->addWidget(refreshError_);
    refreshError_->hide();  // shown with a message only

    layout->addWidget(coolBar);
    layout->addWidget(viewerHost_, 1);
    layout->addWidget(statusStrip);

    // No resizing by dragging; maximising lifts this (changeEvent).
    setFixedSize(kClientSize);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        placeWindow();
        if (showing_ != Showing::LoadedForShow)
            loadPreviewPage();
        showing_ = Showing::Shown;
        updateSchedule();
    }
    QWidget::showEvent(event);
}

void PreviewWindow::preview() {
    if (isVisible()) {
        refreshNow();
        return;
    }
    if (const std::optional<QString> error = writePage()) {
        ShowErrorBox(commandWindow_, *error);
        return;
    }
    openDelay_->start();
}

std::optional<QString> PreviewWindow::writePage() {
    try {
        WritePreviewPage(textSource_ ? textSource_() : QString(), PreviewPageFile());
    } catch (const FileError& error) {
        return error.message();
    } catch (const std::bad_alloc&) {
        // A text too large to convert in the memory there is: the program
        // and its text stay.
        return u"Недостаточно памяти, чтобы построить просмотр. Текст не изменён."_qs;
    }
    return std::nullopt;
}

void PreviewWindow::openPreview() {
    if (isVisible() || showing_ == Showing::Loading) {
        show();
        return;
    }
    if (view_ == nullptr)
        createView();
    if (!loadPreviewPage()) {
        // The error box says why; the window shows its previous document.
        showing_ = Showing::LoadedForShow;
        show();
        return;
    }
    showing_ = Showing::Loading;
    // Should the engine never answer, the window still comes.
    QTimer::singleShot(kShowAtLatestMs, this, &PreviewWindow::showWhenLoaded);
}

void PreviewWindow::showWhenLoaded() {
    if (showing_ != Showing::Loading)
        return;
    showing_ = Showing::LoadedForShow;
    show();
}

void PreviewWindow::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        lastPosition_ = isMaximized() ? normalGeometry().topLeft() : pos();
        showing_ = Showing::Hidden;
        updateSchedule();
    }
    QWidget::hideEvent(event);
}

void PreviewWindow::setLivePreview(bool on) {
    liveBox_->setChecked(on);
}

bool PreviewWindow::livePreview() const {
    return liveBox_->isChecked();
}

void PreviewWindow::updateSchedule() {
    schedule_.setRunning(isVisible() && liveBox_->isChecked());
}

void PreviewWindow::editorTextChanged() {
    schedule_.textChanged();
}

void PreviewWindow::refreshNow() {
    if (isVisible())
        schedule_.refreshNow();
}

void PreviewWindow::refreshPage() {
    if (view_ == nullptr || !textSource_) {
        schedule_.loadFinished();
        return;
    }
    if (const std::optional<QString> error = writePage()) {
        refreshError_->setText(*error);
        refreshError_->show();
        schedule_.loadFinished();
        return;
    }
    refreshError_->clear();
    refreshError_->hide();
    // Loaded as the preview command's page is, not reloaded: a reload would
    // fetch the style sheet and every smiley picture again. The engine keeps
    // the old page painted until the new one is ready; a dropped file on
    // view is replaced by the page.
    loadKeepingPlace();
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    emit closed();
    event->accept();  // hides the window; it lives as long as the program
}

void PreviewWindow::changeEvent(QEvent* event) {
    // A late activation of a window already closed again (the pointer press
    // that closed it) must not take the preview button away.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        emit activated();
    } else if (event->type() == QEvent::WindowStateChange) {
        if (isMaximized() || isFullScreen()) {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            setFixedSize(kClientSize);
        }
    }
    QWidget::changeEvent(event);
}

void PreviewWindow::placeWindow() {
    if (lastPosition_) {
        if (!isMaximized())
            move(*lastPosition_);
    } else {
        QRect frame(QPoint(), frameGeometry().size());
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool PreviewWindow::loadPreviewPage() {
    if (view_ == nullptr)
        createView();
    const QString pagePath = PreviewPageFile();
    const QString address = PreviewPageAddress();
    if (pagePath == address) {
        try {
            previewdoc::CheckReadable(pagePath);
        } catch (const FileError& error) {
            showLoadError(error.message());
            return false;
        }
        fileGuard_->setDocumentFolders({});
        page_->load(QUrl::fromLocalFile(pagePath));
        return true;
    }
    // The page was written to the user's own folder; its style sheet and
    // smiley pictures stay in the program folder, where the page is shown as
    // if it lay. Its bytes are shown as written.
    QByteArray bytes;
    try {
        bytes = wholefile::Read(pagePath);
    } catch (const FileError& error) {
        showLoadError(error.message());
        return false;
    }
    showDocument(bytes, address, pagePath);
    return true;
}

void PreviewWindow::reportRendererEnd(int status) {
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    // The view stays blank until it loads again; the next preview or refresh
    // does, and the engine starts a new renderer for it. The dead renderer
    // answers no question about the reader's place.
    rendererGone_ = true;
    showLoadError(
        u"Просмотр страницы прервался: процесс отображения завершился аварийно. "
        u"Нажмите «Просмотр» (F5) ещё раз, чтобы показать страницу заново."_qs);
}

void PreviewWindow::loadKeepingPlace() {
    if (rendererGone_) {
        // Nothing on view to keep a place in: a plain load brings a new
        // renderer and the page.
        rendererGone_ = false;
        if (!loadPreviewPage())
            schedule_.loadFinished();
        return;
    }
    // The place is read and set from the application's side of the engine,
    // as the viewer's look is: the page's own scripts stay off. The view's
    // own scroll position lags behind the wheel, so the page is asked.
    page_->runJavaScript(
        PreviewWebFile(QStringLiteral("read-place.js")), QWebEngineScript::ApplicationWorld,
        [this](const QVariant& answer) {
            const QVariantList place = answer.toList();
            const double x = place.value(0).toDouble();
            const double y = place.value(1).toDouble();
            // A reader at the end of the page follows the text as it grows there.
            if (place.value(2).toBool() && y > 0)
                placeScript_ = PreviewWebFile(QStringLiteral("follow-end.js")).arg(x);
            else if (x != 0 || y != 0)
                placeScript_ = PreviewWebFile(QStringLiteral("restore-place.js")).arg(x).arg(y);
            else
                placeScript_.clear();  // at the top a new page starts there anyway
            // Set as soon as the document is parsed, before it is first drawn.
            replaceScript(kKeepPlace, placeScript_);
            if (!loadPreviewPage()) {
                placeScript_.clear();
                replaceScript(kKeepPlace, QString());
                schedule_.loadFinished();
            }
        });
}

void PreviewWindow::replaceScript(const QString& name, const QString& source) {
    QWebEngineScriptCollection& scripts = page_->scripts();
    for (const QWebEngineScript& old : scripts.find(name))
        scripts.remove(old);
    if (source.isEmpty())
        return;
    scripts.insert(
        ApplicationScript(name, QWebEngineScript::DocumentReady, source, /*inSubFrames=*/false));
}

void PreviewWindow::focusViewUnderPointer() {
    if (view_->hasFocus())
        return;
    activateWindow();
    view_->setFocus(Qt::MouseFocusReason);
}

void PreviewWindow::createView() {
    // A profile of its own that keeps nothing on disk: the preview has no
    // cookies, cache or history worth keeping.
    auto* profile = new QWebEngineProfile(this);
    fileGuard_ = new LocalFileGuard(profile);
    profile->setUrlRequestInterceptor(fileGuard_);
    view_ = new QWebEngineView(viewerHost_);
    view_->setObjectName(QStringLiteral("HTMLpreview"));
    view_->setAccessibleName(u"Предварительный просмотр"_qs);
    page_ = new PreviewWebPage(profile, view_);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    viewerHost_->layout()->addWidget(view_);

    // The viewer's own look over whatever the page asks for. It runs in the
    // application's world, where the page's own scripts (which stay off)
    // cannot reach it.
    const QString look = QString::fromUtf8(
        QJsonDocument(QJsonArray{PreviewWebFile(QStringLiteral("viewer-look.css"))})
            .toJson(QJsonDocument::Compact));
    page_->scripts().insert(
        ApplicationScript(QStringLiteral("viewer-look"), QWebEngineScript::DocumentReady,
                          PreviewWebFile(QStringLiteral("viewer-look.js"))
                              .replace(QStringLiteral("VIEWER_LOOK"), look.mid(1, look.size() - 2)),
                          /*inSubFrames=*/true));

    // The view takes drops and mouse moves in a child widget of its own.
    view_->installEventFilter(this);
    for (QObject* child : view_->children())
        watchViewChild(child);

    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        page_->history()->clear();  // the preview has no way back
        if (!placeScript_.isEmpty()) {
            // Once more now that the pictures are in and the page has its height.
            if (ok)
                page_->runJavaScript(placeScript_, QWebEngineScript::ApplicationWorld);
            placeScript_.clear();
            replaceScript(kKeepPlace, QString());
        }
        schedule_.loadFinished();
        emit documentLoaded(ok);
        showWhenLoaded();
    });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                reportRendererEnd(status);
            });
}

void PreviewWindow::watchViewChild(QObject* child) {
    if (child->isWidgetType())
        child->installEventFilter(this);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == view_)
                watchViewChild(static_cast<QChildEvent*>(event)->child());
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            // The view would open a dropped file itself, as a page of its own
            // type; the window decides what a drop shows.
            return handleDragEvent(event);
        case QEvent::MouseMove:
            focusViewUnderPointer();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewWindow::dragEnterEvent(QDragEnterEvent* event) {
    handleDragEvent(event);
}

void PreviewWindow::dragMoveEvent(QDragMoveEvent* event) {
    handleDragEvent(event);
}

void PreviewWindow::dropEvent(QDropEvent* event) {
    handleDragEvent(event);
}

bool PreviewWindow::handleDragEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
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
            loadDroppedFile(path);
            return true;
        }
        case QEvent::DragLeave:
            return true;
        default:
            return false;
    }
}

void PreviewWindow::loadDroppedFile(const QString& path) {
    if (view_ == nullptr)
        createView();
    QByteArray bytes;
    try {
        bytes = wholefile::Read(path);
    } catch (const FileError& error) {
        showLoadError(error.message());
        return;
    }
    showDocument(bytes, path, path);
}

void PreviewWindow::showDocument(const QByteArray& bytes, const QString& asIfAt,
                                 const QString& file) {
    fileGuard_->setDocumentFolders({QFileInfo(asIfAt).absolutePath()});
    if (previewdoc::FitsAsContent(bytes))
        page_->setContent(bytes, QString::fromLatin1(previewdoc::kDroppedMimeType),
                          previewdoc::BaseUrl(asIfAt));
    else
        loadLargeDocument(bytes, asIfAt, file);
}

void PreviewWindow::loadLargeDocument(const QByteArray& bytes, const QString& asIfAt,
                                      const QString& file) {
    auto copyDir = std::make_unique<QTemporaryDir>();
    const QString copyPath = copyDir->filePath(QStringLiteral("dropped.html"));
    QFile copy(copyPath);
    if (!copyDir->isValid() || !copy.open(QIODevice::WriteOnly) ||
        copy.write(previewdoc::AsCopyFrom(bytes, previewdoc::BaseUrl(asIfAt))) < bytes.size()) {
        // Shown as the web engine takes the file by itself.
        fileGuard_->setDocumentFolders(
            {QFileInfo(asIfAt).absolutePath(), QFileInfo(file).absolutePath()});
        page_->load(QUrl::fromLocalFile(file));
        return;
    }
    copy.close();
    fileGuard_->setDocumentFolders({QFileInfo(asIfAt).absolutePath(), copyDir->path()});
    page_->load(QUrl::fromLocalFile(copyPath));
    largeCopy_ = std::move(copyDir);
}

void PreviewWindow::showLoadError(const QString& message) {
    // Reported once the window is up and the drop is over, not from inside
    // the show or the drag.
    QTimer::singleShot(0, this, [this, message] { ShowErrorBox(this, message); });
}
