#include "AllSmiel/AllSmiel.h"

#include "AllSmiel/SavedWindowState.h"
#include "platform/FileError.h"
#include "platform/ProgramFolder.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"
#include "widgets/TextInserter.h"

#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Position");
const QString kStateKey = QStringLiteral("WindowState1");

HtmlViewer::Settings ViewerSettings() {
    // Otherwise the viewer's defaults: a thin border, white, "Times New
    // Roman" and "Courier New", text that can be selected.
    HtmlViewer::Settings settings;
    settings.scrollBars = HtmlViewer::ScrollBars::VerticalOnly;
    return settings;
}

}  // namespace

TForm3::TForm3(TextInserter* inserter, QWidget* parent)
    : QWidget(parent, Qt::Window),
      settings_(programfolder::File(QStringLiteral("BBcode.ini"))),
      inserter_(inserter),
      htmlViewer_(new HtmlViewer(this)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral(" "));
    // Qt sizes the client area; the window manager adds its frame round it.
    resize(455, 556);
    setMaximumWidth(455);

    htmlViewer_->setObjectName(QStringLiteral("HTMLViewer"));
    htmlViewer_->ApplySettings(ViewerSettings());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(htmlViewer_);

    connect(htmlViewer_, &HtmlViewer::mouseMoved, this, &TForm3::HTMLViewerMouseMove);
    connect(htmlViewer_, &HtmlViewer::hotSpotClick, this, &TForm3::HTMLViewerHotSpotClick);

    FormCreate();
}

TForm3::~TForm3() {
    try {
        settings_.WriteInteger(kSection, kStateKey, allsmiel::SettingFromState(windowState()));
    } catch (const FileError& error) {
        ShowErrorBox(nullptr, error);
    }
}

void TForm3::FormCreate() {
    move(0, 0);
}

void TForm3::OpenAllSmiles() {
    Open(QString::fromUtf8("Смайлы форума"), QStringLiteral("Program/Proimg_all.mlt"));
}

void TForm3::OpenBBcodeHelp() {
    Open(QString::fromUtf8("BB-коды форума"), QStringLiteral("Program/BBcodeHelp.mlt"));
}

void TForm3::Open(const QString& caption, const QString& document) {
    ShowAndApplySavedState();
    setWindowTitle(caption);
    // A saved minimised state never lasts: the window was opened to be seen.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    try {
        htmlViewer_->LoadFromFile(programfolder::File(document));
    } catch (const FileError& error) {
        ShowErrorBox(this, error);
    }
}

// The saved state applies each time the window goes from hidden to shown;
// a window already shown only comes to the front.
void TForm3::ShowAndApplySavedState() {
    if (isHidden()) {
        const int saved = settings_.ReadInteger(kSection, kStateKey, 0);
        if (const auto state = allsmiel::StateFromSetting(saved)) {
            setWindowState((windowState() &
                            ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) |
                           *state);
        }
        show();
    }
    raise();
    activateWindow();
}

void TForm3::HTMLViewerMouseMove() {
    if (htmlViewer_->hasFocus() && isActiveWindow())
        return;
    activateWindow();
    htmlViewer_->setFocus(Qt::MouseFocusReason);
}

void TForm3::HTMLViewerHotSpotClick(const QString& src, bool& /*handled*/) {
    // Left unhandled, so that the viewer still follows "#name" and local links.
    inserter_->WrapSelection(u' ' + src + u' ', QString());
}
