#include "palette/PaletteWindow.h"

#include "palette/ColourNames.h"
#include "palette/PaletteRules.h"
#include "platform/FileError.h"
#include "platform/ProgramFolder.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"
#include "widgets/TextInserter.h"

#include <QHideEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// In the program folder, like every other data file: looked up from the
// current directory it was missing whenever the program was started from
// another one.
QString PaletteFile() {
    return programfolder::File(QStringLiteral("Program/palette.mlt"));
}

HtmlViewer::Settings ViewerSettings() {
    // A thin border, white, "Times New Roman" and "Courier New" are the
    // viewer's defaults.
    HtmlViewer::Settings settings;
    settings.fontSize = 6;
    // Any text or link in the fragment is invisible on the white ground.
    settings.fontColour = Qt::white;
    settings.hotSpotColour = Qt::white;
    settings.overLinkColour = Qt::white;
    settings.noSelect = true;
    settings.scrollBars = HtmlViewer::ScrollBars::None;
    settings.marginWidth = 0;
    settings.marginHeight = 0;
    settings.cursor = Qt::ArrowCursor;
    return settings;
}

}  // namespace

PaletteWindow::PaletteWindow(QWidget* mainWindow, TextInserter* inserter, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mainWindow_(mainWindow),
      inserter_(inserter),
      viewer_(new HtmlViewer(this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(u"Цвет шрифта"_qs);
    setFixedSize(152, 101);

    viewer_->setObjectName(QStringLiteral("PaletteViewer"));
    viewer_->applySettings(ViewerSettings());
    viewer_->setKeyboardItems(ViewerItemKind::Pictures);
    viewer_->setPictureNames(&SpokenColourName);
    viewer_->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewer_);

    connect(viewer_, &HtmlViewer::imageClick, this,
            [this] { insertColourTag(viewer_->titleUnderPointer()); });
    connect(viewer_, &HtmlViewer::pictureActivated, this, &PaletteWindow::insertColourTag);
    // Esc puts the window away without a choice.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    loadPalette();
}

void PaletteWindow::loadPalette() {
    try {
        viewer_->loadFromFile(PaletteFile());
    } catch (const FileError& error) {
        // Start-up goes on with an empty palette, left where it is until opened.
        ShowErrorBox(mainWindow_, error);
        return;
    }
    placeAgainstMainWindow();
}

void PaletteWindow::placeAgainstMainWindow() {
    move(palette::PositionFor(mainWindow_->frameGeometry().topLeft()));
}

void PaletteWindow::open() {
    show();
    raise();
    activateWindow();
    placeAgainstMainWindow();
    // The swatches take the keyboard at once: the arrows walk them.
    viewer_->setFocus(Qt::OtherFocusReason);
}

void PaletteWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Put away with Esc, the palette leaves the keyboard to the main window.
    if (!event->spontaneous() && mainWindow_->isVisible())
        mainWindow_->activateWindow();
}

void PaletteWindow::insertColourTag(const QString& colour) {
    inserter_->wrapSelection(palette::ColourOpening(colour), palette::ColourClosing());
    hide();
}
