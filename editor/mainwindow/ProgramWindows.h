// The program's windows: created in their order, the main window first, and
// destroyed in the reverse order (spelled out in the destructor), so that the
// all-smileys window writes its state before the main window writes its
// settings. The windows meet only here, through signals connected once. The
// preview window and the pane beside the text are the preview's owner's.
#pragma once

#include <QTimer>

#include <memory>

class AboutBox;
class MainWindow;
class PaletteWindow;
class PreviewController;
class ReferenceWindow;

struct ProgramWindows {
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Writes what every window keeps in the settings now, as at exit.
    void saveSettings();

    // A change is saved once the settings have been still this long.
    static constexpr int kSettingsDelayMs = 1000;

    std::unique_ptr<MainWindow> main;
    std::unique_ptr<PaletteWindow> palette;
    std::unique_ptr<AboutBox> about;
    std::unique_ptr<ReferenceWindow> reference;
    std::unique_ptr<PreviewController> previews;

private:
    QTimer settingsDue_;
};
