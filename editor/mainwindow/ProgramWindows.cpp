#include "mainwindow/ProgramWindows.h"

#include "about/AboutBox.h"
#include "mainwindow/MainWindow.h"
#include "palette/PaletteWindow.h"
#include "preview/PreviewPane.h"
#include "preview/PreviewWindow.h"
#include "reference/ReferenceWindow.h"

ProgramWindows::ProgramWindows()
    : main(std::make_unique<MainWindow>()),
      palette(std::make_unique<PaletteWindow>(main.get(), main.get())),
      about(std::make_unique<AboutBox>(main.get())),
      preview(std::make_unique<PreviewWindow>()),
      reference(std::make_unique<ReferenceWindow>(main.get(), main->settings())) {
    MainWindow* window = main.get();
    QObject::connect(window, &MainWindow::paletteRequested, palette.get(), &PaletteWindow::open);
    QObject::connect(window, &MainWindow::aboutRequested, about.get(), &AboutBox::exec);
    QObject::connect(window, &MainWindow::allSmileysRequested, reference.get(),
                     &ReferenceWindow::openAllSmileys);
    QObject::connect(window, &MainWindow::bbcodeHelpRequested, reference.get(),
                     &ReferenceWindow::openBBcodeHelp);
    // The preview command is the preview unit's: it writes the page, opens
    // the window or refreshes it on F5. The open preview follows the text;
    // its check box is kept in the main window's settings.
    PreviewWindow* previewWindow = preview.get();
    previewWindow->setTextSource([window] { return window->editorText(); });
    previewWindow->setCommandWindow(window);
    previewWindow->setLivePreview(window->livePreview());
    QObject::connect(window, &MainWindow::editorTextChanged, previewWindow,
                     &PreviewWindow::editorTextChanged);
    QObject::connect(previewWindow, &PreviewWindow::livePreviewToggled, window,
                     &MainWindow::setLivePreview);
    // It opens beside the main window, or where the user last put it.
    previewWindow->setPlaceBeside([window] { return window->frameAndText(); });
    previewWindow->setRememberedPosition(window->previewPosition());

    // Beside the text, the pane in the main window is the preview: the
    // preview command refreshes it at once, typing as the window's check box
    // says. The separate window stays closed meanwhile.
    PreviewPane* pane = window->sidePreview();
    pane->setTextSource([window] { return window->editorText(); });
    pane->setCommandWindow(window);
    QObject::connect(window, &MainWindow::editorTextChanged, pane, &PreviewPane::editorTextChanged);
    QObject::connect(window, &MainWindow::previewRequested, previewWindow,
                     [window, previewWindow, pane] {
                         if (window->sideBySide())
                             pane->refreshNow();
                         else
                             previewWindow->preview();
                     });
    const auto showSide = [window, previewWindow, pane](bool on) {
        pane->setRefreshing(on && previewWindow->livePreview());
        if (!on)
            return;
        previewWindow->close();
        pane->showPage();
    };
    QObject::connect(window, &MainWindow::sideBySideToggled, pane, showSide);
    QObject::connect(previewWindow, &PreviewWindow::livePreviewToggled, pane,
                     [window, pane](bool on) { pane->setRefreshing(on && window->sideBySide()); });
    showSide(window->sideBySide());

    // Both follow the caret's line while the writer wants it.
    for (PreviewPane* follower : {previewWindow->pane(), pane}) {
        follower->setFollowCaret(window->followCaret());
        QObject::connect(window, &MainWindow::caretLineChanged, follower,
                         &PreviewPane::caretLineChanged);
        QObject::connect(window, &MainWindow::followCaretToggled, follower,
                         &PreviewPane::setFollowCaret);
    }
    // The preview button stays off while the preview window is open.
    QObject::connect(preview.get(), &PreviewWindow::activated, window,
                     [window] { window->setPreviewAvailable(false); });
    QObject::connect(preview.get(), &PreviewWindow::closed, window,
                     [window] { window->setPreviewAvailable(true); });
}

ProgramWindows::~ProgramWindows() {
    // In the reverse order of creation, spelled out: the all-smileys window
    // writes its state into the settings file before the main window writes
    // its own settings at the end, and the file's keys keep that order.
    reference.reset();
    main->setPreviewPosition(preview->rememberedPosition());
    preview.reset();
    about.reset();
    palette.reset();
    main.reset();
}
