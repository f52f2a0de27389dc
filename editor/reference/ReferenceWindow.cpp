#include "reference/ReferenceWindow.h"

#include "platform/FileError.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/WindowStateSetting.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"
#include "widgets/TextInserter.h"

#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

HtmlViewer::Settings ViewerSettings() {
    // Otherwise the viewer's defaults: a thin border, white, "Times New
    // Roman" and "Courier New", text that can be selected.
    HtmlViewer::Settings settings;
    settings.scrollBars = HtmlViewer::ScrollBars::VerticalOnly;
    return settings;
}

}  // namespace

ReferenceWindow::ReferenceWindow(TextInserter* inserter, Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window),
      settings_(settings),
      inserter_(inserter),
      viewer_(new HtmlViewer(this)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral(" "));
    // Qt sizes the client area; the window manager adds its frame round it.
    resize(455, 556);
    setMaximumWidth(455);

    viewer_->setObjectName(QStringLiteral("HTMLViewer"));
    viewer_->applySettings(ViewerSettings());
    viewer_->setKeyboardItems(ViewerItemKind::Links);
    viewer_->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewer_);

    connect(viewer_, &HtmlViewer::mouseMoved, this, &ReferenceWindow::focusViewerUnderPointer);
    connect(viewer_, &HtmlViewer::hotSpotClick, this, &ReferenceWindow::insertLinkTarget);
    // Esc puts the window away without a choice.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void ReferenceWindow::keepState() {
    settings_.keep(SettingKey::ReferenceWindowState, windowstate::SettingFromState(windowState()));
}

ReferenceWindow::~ReferenceWindow() {
    keepState();
    if (const auto error = settings_.saveAtExit())
        ShowErrorBox(nullptr, *error);
}

void ReferenceWindow::openAllSmileys() {
    openDocument(u"Смайлы форума"_qs, QStringLiteral("Program/Proimg_all.mlt"));
}

void ReferenceWindow::openBBcodeHelp() {
    openDocument(u"BB-коды форума"_qs, QStringLiteral("Program/BBcodeHelp.mlt"));
}

void ReferenceWindow::openDocument(const QString& caption, const QString& document) {
    showWithSavedState();
    setWindowTitle(caption);
    // A saved minimised state never lasts: the window was opened to be seen.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    try {
        viewer_->loadFromFile(programfolder::File(document));
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
    }
    viewer_->setFocus(Qt::OtherFocusReason);
}

// The saved state applies each time the window goes from hidden to shown;
// a window already shown only comes to the front.
void ReferenceWindow::showWithSavedState() {
    if (isHidden()) {
        if (!placed_ && firstPlace_) {
            move(firstPlace_(frameGeometry().size()));
            placed_ = true;
        }
        const int saved = settings_.readInteger(SettingKey::ReferenceWindowState);
        setWindowState(windowstate::ApplySetting(windowState(), saved));
        show();
    }
    raise();
    activateWindow();
}

void ReferenceWindow::focusViewerUnderPointer() {
    if (viewer_->hasFocus() && isActiveWindow())
        return;
    activateWindow();
    viewer_->setFocus(Qt::MouseFocusReason);
}

void ReferenceWindow::insertLinkTarget(const QString& src, bool& /*handled*/) {
    // Left unhandled, so that the viewer still follows "#name" and local links.
    inserter_->wrapSelection(u' ' + src + u' ', QString());
}
