/*
 * Wires one preview window and one pane beside the text to the same editor and page file, and
 * decides which of them acts. Stored settings are applied first and change signals connected
 * afterwards, so loading them does not announce a change. From then on toggles and the window's
 * closing raise settingsChanged, and keepSettings reads the values back from the widgets. The flag
 * beside_ steers both the preview command and whether the side pane refreshes with the typing.
 */
#include "preview/PreviewController.h"

#include "platform/Settings.h"
#include "preview/CaretLine.h"
#include "preview/PageFile.h"
#include "preview/PreviewPage.h"
#include "preview/PreviewPane.h"
#include "preview/PreviewWindow.h"
#include "widgets/MemoEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QLayout>

#include <limits>

// The page file is made before the window and the side pane because both are given it; the
// declaration order of the members decides this.
PreviewController::PreviewController(const Controls& controls, Settings& settings, QObject* parent)
    : QObject(parent),
      controls_(controls),
      settings_(settings),
      pageFile_(new PageFile({}, this)),
      window_(std::make_unique<PreviewWindow>(nullptr, pageFile_)),
      sidePane_(new PreviewPane(controls.besideArea, pageFile_)),
      caretLine_(new CaretLine(controls.editor)) {
    sidePane_->setObjectName(QStringLiteral("SidePreview"));
    if (controls_.besideArea != nullptr && controls_.besideArea->layout() != nullptr)
        controls_.besideArea->layout()->addWidget(sidePane_);

    window_->setEditor(controls_.editor);
    window_->setCommandWindow(controls_.commandWindow);
    window_->setPlaceBeside(controls_.frameAndText);
    window_->setLivePreview(settings_.readBool(SettingKey::LivePreview));
    // INT_MIN stands for a position never stored, since 0 and negative coordinates are real ones
    // on a screen left of the main one. Half a position is ignored.
    constexpr int kNone = std::numeric_limits<int>::min();
    const int left = settings_.readInteger(SettingKey::PreviewLeft, kNone);
    const int top = settings_.readInteger(SettingKey::PreviewTop, kNone);
    if (left != kNone && top != kNone)
        window_->setRememberedPosition(QPoint(left, top));
    sidePane_->setEditor(controls_.editor);
    sidePane_->setCommandWindow(controls_.commandWindow);

    connect(window_.get(), &PreviewWindow::livePreviewToggled, this, [this] {
        updateSideRefresh();
        emit settingsChanged();
    });
    // Where the user put it is kept once it is closed.
    connect(window_.get(), &PreviewWindow::closed, this, &PreviewController::settingsChanged);

    // The preview command and the button that gives it.
    if (controls_.previewAction != nullptr)
        connect(controls_.previewAction, &QAction::triggered, this, &PreviewController::preview);
    if (controls_.previewButton != nullptr) {
        connect(controls_.previewButton, &QAbstractButton::clicked, this,
                &PreviewController::preview);
        // Not offered while the preview window is open.
        QAbstractButton* button = controls_.previewButton;
        // The button is the connection's context, so the captured pointer is not used once the
        // button is destroyed.
        connect(window_.get(), &PreviewWindow::activated, button,
                [button] { button->setEnabled(false); });
        connect(window_.get(), &PreviewWindow::closed, button,
                [button] { button->setEnabled(true); });
    }

    // Both follow the caret's line while the writer wants it.
    const bool follow = settings_.readBool(SettingKey::FollowCaret);
    if (controls_.followCaretAction != nullptr) {
        // Set before toggled is connected; the loop below gives both panes the starting value
        // instead.
        controls_.followCaretAction->setChecked(follow);
        connect(controls_.followCaretAction, &QAction::toggled, this, [this](bool on) {
            window_->pane()->setFollowCaret(on);
            sidePane_->setFollowCaret(on);
            emit settingsChanged();
        });
    }
    for (PreviewPane* pane : {window_->pane(), sidePane_}) {
        pane->setFollowCaret(follow);
        connect(caretLine_, &CaretLine::lineChanged, pane, &PreviewPane::caretLineChanged);
    }
}

// The page file is a child object, deleted only after this body by the QObject destructor. The
// side pane writes its pending lines through it while being destroyed, so it must go first.
PreviewController::~PreviewController() {
    // The pane beside the text lives in the main window, which outlasts
    // this; it goes with its page file.
    delete sidePane_;
    window_.reset();
}

bool PreviewController::livePreview() const {
    return window_->livePreview();
}

// Without an action the window's pane answers; both panes are always set alike here.
bool PreviewController::followCaret() const {
    return controls_.followCaretAction != nullptr ? controls_.followCaretAction->isChecked()
                                                  : window_->pane()->followCaret();
}

std::optional<QPoint> PreviewController::windowPosition() const {
    return window_->rememberedPosition();
}

void PreviewController::keepSettings() {
    settings_.keep(SettingKey::LivePreview, livePreview());
    // With no position known, the stored coordinates are left untouched.
    if (const std::optional<QPoint> position = windowPosition()) {
        settings_.keep(SettingKey::PreviewLeft, position->x());
        settings_.keep(SettingKey::PreviewTop, position->y());
    }
    settings_.keep(SettingKey::FollowCaret, followCaret());
}

void PreviewController::preview() {
    if (beside_)
        sidePane_->refreshNow();
    else
        window_->preview();
}

void PreviewController::setBeside(bool on) {
    // Set before updateSideRefresh, which reads it.
    beside_ = on;
    updateSideRefresh();
    if (!on)
        return;
    // Beside the text, the pane is the preview: the separate window stays
    // closed meanwhile.
    window_->close();
    sidePane_->showPage();
}

// Both conditions must hold: beside the text with live preview off, the pane changes only on the
// preview command.
void PreviewController::updateSideRefresh() {
    sidePane_->setRefreshing(beside_ && window_->livePreview());
}
