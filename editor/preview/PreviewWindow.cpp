#include "preview/PreviewWindow.h"

#include "preview/PreviewPane.h"
#include "preview/WindowPlacement.h"

#include "platform/OnScreen.h"
#include "widgets/ErrorBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kClientSize(741, 446);
constexpr int kCoolBarHeight = 33;
constexpr int kStatusStripHeight = 15;
constexpr QSize kCloseBtnSize(75, 25);
// openPreview shows the window at the latest after this long, loaded or not.
constexpr int kShowAtLatestMs = 5000;
// The preview command opens the window this long after writing the page.
constexpr int kOpenDelayMs = 200;

}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent, PageFile* file)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form4"));
    openDelay_ = new QTimer(this);
    openDelay_->setObjectName("PreviewOpenDelay");  // a test sees no opening is due
    openDelay_->setSingleShot(true);
    openDelay_->setInterval(kOpenDelayMs);
    connect(openDelay_, &QTimer::timeout, this, &PreviewWindow::openPreview);
    setWindowTitle(u"Quillmark - Просмотр"_qs);
    // A file dropped anywhere on the window is shown in its pane.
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

    // The viewer goes in here when the window is first shown.
    pane_ = new PreviewPane(this, file);
    pane_->setTextSelectable(false);
    connect(pane_, &PreviewPane::documentLoaded, this, [this](bool ok) {
        emit documentLoaded(ok);
        showWhenLoaded();
    });
    connect(pane_, &PreviewPane::linesRefreshed, this, &PreviewWindow::linesRefreshed);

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
    // The label itself, not the window: the pane still reports while the
    // window is being destroyed.
    connect(pane_, &PreviewPane::refreshError, refreshError_,
            [label = refreshError_](const QString& message) {
                label->setText(message);
                label->setVisible(!message.isEmpty());
            });

    layout->addWidget(coolBar);
    layout->addWidget(pane_, 1);
    layout->addWidget(statusStrip);

    // No resizing by dragging; maximising lifts this (changeEvent).
    setFixedSize(kClientSize);
}

PreviewWindow::~PreviewWindow() = default;

QWebEngineView* PreviewWindow::view() const {
    return pane_->view();
}

void PreviewWindow::setEditor(MemoEdit* editor) {
    pane_->setEditor(editor);
}

void PreviewWindow::setCommandWindow(QWidget* window) {
    commandWindow_ = window;
    pane_->setCommandWindow(window);
}

void PreviewWindow::loadDroppedFile(const QString& path) {
    pane_->loadDroppedFile(path);
}

void PreviewWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        placeWindow();
        if (showing_ != Showing::LoadedForShow)
            pane_->loadPreviewPage();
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
    if (const std::optional<QString> error = pane_->writePage()) {
        ShowErrorBox(commandWindow_, *error);
        return;
    }
    openDelay_->start();
}

void PreviewWindow::openPreview() {
    if (isVisible() || showing_ == Showing::Loading) {
        show();
        return;
    }
    if (!pane_->loadPreviewPage()) {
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
        lastPosition_ = isMaximized() ? normalGeometry().topLeft() : geometry().topLeft();
        showing_ = Showing::Hidden;
        updateSchedule();
        pane_->writePendingPage();
    }
    QWidget::hideEvent(event);
}

std::optional<QPoint> PreviewWindow::rememberedPosition() const {
    if (isVisible())
        return isMaximized() ? normalGeometry().topLeft() : geometry().topLeft();
    return lastPosition_;
}

void PreviewWindow::setLivePreview(bool on) {
    liveBox_->setChecked(on);
}

bool PreviewWindow::livePreview() const {
    return liveBox_->isChecked();
}

void PreviewWindow::updateSchedule() {
    pane_->setRefreshing(isVisible() && liveBox_->isChecked());
}

void PreviewWindow::refreshNow() {
    if (isVisible())
        pane_->refreshNow();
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
    if (isMaximized())
        return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QSize frame = frameGeometry().size();
    if (lastPosition_) {
        // Kept where its title bar can be reached on the screens there are
        // now. The client area is put where it was: a move places the frame
        // once the window has been shown and the client before, which under
        // a window manager crept the window by its title bar at every start.
        setGeometry(QRect(onscreen::ReachablePosition(*lastPosition_, frame, screens), size()));
        return;
    }
    // The first show: beside the main window, away from the text, while
    // the preview follows the typing there.
    if (placeBeside_ && liveBox_->isChecked()) {
        const auto [mainFrame, text] = placeBeside_();
        if (const auto beside = placement::BesideMainWindow(mainFrame, text, frame, screens)) {
            move(*beside);
            return;
        }
    }
    QRect centred(QPoint(), frame);
    centred.moveCenter(screen()->availableGeometry().center());
    move(centred.topLeft());
}

void PreviewWindow::dragEnterEvent(QDragEnterEvent* event) {
    pane_->handleDragEvent(event);
}

void PreviewWindow::dragMoveEvent(QDragMoveEvent* event) {
    pane_->handleDragEvent(event);
}

void PreviewWindow::dropEvent(QDropEvent* event) {
    pane_->handleDragEvent(event);
}
