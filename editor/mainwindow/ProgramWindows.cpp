#include "mainwindow/ProgramWindows.h"

#include "about/AboutBox.h"
#include "mainwindow/MainActions.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/SideBySide.h"
#include "palette/PaletteWindow.h"
#include "platform/FileError.h"
#include "platform/Settings.h"
#include "preview/PreviewController.h"
#include "preview/PreviewPane.h"
#include "preview/PreviewWindow.h"
#include "preview/WindowPlacement.h"
#include "reference/ReferenceWindow.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

namespace {

// As the preview window's first place: beside the main window, away from the
// text; centred on the main window's screen where there is no such room.
QPoint BesideOrCentred(const MainWindow& window, QSize frame) {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const auto [mainFrame, text] = window.frameAndText();
    if (const auto beside = placement::BesideMainWindow(mainFrame, text, frame, screens))
        return *beside;
    QRect centred(QPoint(), frame);
    centred.moveCenter(window.screen()->availableGeometry().center());
    return centred.topLeft();
}

}  // namespace

ProgramWindows::ProgramWindows()
    : main(std::make_unique<MainWindow>()),
      palette(std::make_unique<PaletteWindow>(main.get(), main.get())),
      about(std::make_unique<AboutBox>(main.get())),
      reference(std::make_unique<ReferenceWindow>(main.get(), main->settings())) {
    MainWindow* window = main.get();
    QObject::connect(window, &MainWindow::paletteRequested, palette.get(), &PaletteWindow::open);
    QObject::connect(window, &MainWindow::aboutRequested, about.get(), &AboutBox::exec);
    QObject::connect(window, &MainWindow::allSmileysRequested, reference.get(),
                     &ReferenceWindow::openAllSmileys);
    QObject::connect(window, &MainWindow::bbcodeHelpRequested, reference.get(),
                     &ReferenceWindow::openBBcodeHelp);
    reference->setFirstPlace([window](QSize frame) { return BesideOrCentred(*window, frame); });

    // The preview is its owner's: the window, the pane beside the text, F5,
    // the preview button and the caret followed.
    PreviewController::Controls controls;
    controls.editor = window->editor();
    controls.commandWindow = window;
    controls.frameAndText = [window] { return window->frameAndText(); };
    controls.previewButton = window->previewButton();
    controls.previewAction = window->actions().get(Command::Preview);
    controls.followCaretAction = window->actions().get(Command::FollowCaret);
    controls.besideArea = window->sideBySideLayout().besideArea();
    previews = std::make_unique<PreviewController>(controls, window->settings());
    PreviewController* previewer = previews.get();
    QObject::connect(window, &MainWindow::sideBySideToggled, previewer,
                     &PreviewController::setBeside);
    previewer->setBeside(window->sideBySide());
    // A refresh of the pane that could not write the page says so in the
    // main window's status bar.
    QStatusBar* status = window->statusBar();
    QObject::connect(previewer->sidePane(), &PreviewPane::refreshError, status,
                     [status](const QString& message) {
                         if (!message.isEmpty())
                             status->showMessage(message);
                     });

    // Settings are saved soon after they change, not only at exit: a
    // session that ends in a crash keeps them too.
    settingsDue_.setSingleShot(true);
    settingsDue_.setInterval(kSettingsDelayMs);
    QObject::connect(&settingsDue_, &QTimer::timeout, [this] { saveSettings(); });
    const auto due = [this] { settingsDue_.start(); };
    QObject::connect(window, &MainWindow::settingsChanged, &settingsDue_, due);
    QObject::connect(previewer, &PreviewController::settingsChanged, &settingsDue_, due);
}

void ProgramWindows::saveSettings() {
    // The order of the exit's: each keeps its own, one save writes them in
    // the file's order.
    reference->keepState();
    previews->keepSettings();
    main->keepSettings();
    try {
        main->settings().save();
    } catch (const FileError&) {
        // Said at exit, where it matters; typing goes on meanwhile.
    }
}

ProgramWindows::~ProgramWindows() {
    settingsDue_.stop();
    // In the reverse order of creation, spelled out: the all-smileys window
    // writes its state into the settings file before the main window writes
    // its own settings at the end, and the file's keys keep that order. The
    // preview keeps its settings for the main window's save.
    reference.reset();
    previews->keepSettings();
    previews.reset();
    about.reset();
    palette.reset();
    main.reset();
}
