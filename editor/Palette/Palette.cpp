#include "Palette/Palette.h"

#include "Palette/PaletteRules.h"
#include "platform/FileError.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"
#include "widgets/TextInserter.h"

#include <QVBoxLayout>

namespace {

// Relative to the current directory, unlike the other data files, which are
// found through the program folder: the palette has always been looked up so.
const QString kPaletteFile = QStringLiteral("Program/palette.mlt");

HtmlViewer::Settings ViewerSettings() {
    // A thin border, white, "Times New Roman" and "Courier New" are the
    // viewer's defaults.
    HtmlViewer::Settings settings;
    settings.fontSize = 6;
    // Any text or link in the fragment is invisible on the white ground.
    settings.fontColor = Qt::white;
    settings.hotSpotColor = Qt::white;
    settings.overLinkColor = Qt::white;
    settings.noSelect = true;
    settings.scrollBars = HtmlViewer::ScrollBars::None;
    settings.marginWidth = 0;
    settings.marginHeight = 0;
    settings.cursor = Qt::ArrowCursor;
    return settings;
}

}  // namespace

TForm2::TForm2(QWidget* mainWindow, TextInserter* inserter, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mainWindow_(mainWindow),
      inserter_(inserter),
      paletteViewer_(new HtmlViewer(this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString::fromUtf8("Цвет шрифта"));
    setFixedSize(152, 101);

    paletteViewer_->setObjectName(QStringLiteral("PaletteViewer"));
    paletteViewer_->ApplySettings(ViewerSettings());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paletteViewer_);

    connect(paletteViewer_, &HtmlViewer::imageClick, this, &TForm2::PaletteViewerImageClick);

    FormCreate();
}

void TForm2::FormCreate() {
    try {
        paletteViewer_->LoadFromFile(kPaletteFile);
    } catch (const FileError& error) {
        // Start-up goes on with an empty palette, left where it is until opened.
        ShowErrorBox(mainWindow_, error);
        return;
    }
    Place();
}

void TForm2::Place() {
    move(palette::PositionFor(mainWindow_->frameGeometry().topLeft()));
}

void TForm2::Open() {
    show();
    raise();
    activateWindow();
    Place();
}

void TForm2::PaletteViewerImageClick() {
    const QString colour = paletteViewer_->TitleUnderPointer();
    inserter_->WrapSelection(palette::ColourOpening(colour), palette::ColourClosing());
    hide();
}
