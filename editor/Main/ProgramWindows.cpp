/*
 * Builds the program's windows and joins them by signals, so that the main window can ask for the
 * others without holding them. Requests go from the main window to the palette, about box, preview
 * and reference windows. The preview also answers back, with its check box and its opening and
 * closing.
 */
#include "Main/ProgramWindows.h"

#include "About/About.h"
#include "AllSmiel/AllSmiel.h"
#include "Browser/Browser.h"
#include "Main/Main.h"
#include "Palette/Palette.h"

// Members are initialised in the order the struct declares them, not as listed here, so main must
// be declared ahead of the windows that take its pointer.
ProgramWindows::ProgramWindows()
    : main(std::make_unique<MainWindow>()),
      palette(std::make_unique<PaletteWindow>(main.get(), main.get())),
      about(std::make_unique<AboutBox>(main.get())),
      preview(std::make_unique<PreviewWindow>()),
      reference(std::make_unique<ReferenceWindow>(main.get())) {
    MainWindow* window = main.get();
    QObject::connect(window, &MainWindow::paletteRequested, palette.get(), &PaletteWindow::open);
    // exec() runs its own event loop, so this signal returns to the main window only after the box
    // closes.
    QObject::connect(window, &MainWindow::aboutRequested, about.get(), &AboutBox::exec);
    QObject::connect(window, &MainWindow::previewRequested, preview.get(),
                     &PreviewWindow::openPreview);
    QObject::connect(window, &MainWindow::allSmileysRequested, reference.get(),
                     &ReferenceWindow::openAllSmileys);
    QObject::connect(window, &MainWindow::bbcodeHelpRequested, reference.get(),
                     &ReferenceWindow::openBBcodeHelp);
    // The open preview follows the text and refreshes on F5; its check box
    // is kept in the main window's settings.
    PreviewWindow* previewWindow = preview.get();
    // A function, not a copy of the text: each call reads the editor as it is then.
    previewWindow->setTextSource([window] { return window->editorText(); });
    // Set before livePreviewToggled is connected, so the starting value cannot echo back into the
    // main window.
    previewWindow->setLivePreview(window->livePreview());
    QObject::connect(window, &MainWindow::editorTextChanged, previewWindow,
                     &PreviewWindow::editorTextChanged);
    QObject::connect(window, &MainWindow::previewRefreshRequested, previewWindow,
                     &PreviewWindow::refreshNow);
    QObject::connect(previewWindow, &PreviewWindow::livePreviewToggled, window,
                     &MainWindow::setLivePreview);
    // The preview button stays off while the preview window is open.
    QObject::connect(preview.get(), &PreviewWindow::activated, window,
                     [window] { window->setPreviewAvailable(false); });
    // With window as context, the connection ends when the main window is destroyed.
    QObject::connect(preview.get(), &PreviewWindow::closed, window,
                     [window] { window->setPreviewAvailable(true); });
}

// Defined here because unique_ptr needs the complete window types to delete them.
ProgramWindows::~ProgramWindows() = default;
