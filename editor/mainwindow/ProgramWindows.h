// The program's five windows: created in their order, the main window first,
// and destroyed in the reverse order (spelled out in the destructor), so that the
// all-smileys window writes its state before the main window writes its
// settings. The windows meet only here, through signals connected once.
#pragma once

#include <memory>

class AboutBox;
class MainWindow;
class PaletteWindow;
class PreviewWindow;
class ReferenceWindow;

struct ProgramWindows {
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    std::unique_ptr<MainWindow> main;
    std::unique_ptr<PaletteWindow> palette;
    std::unique_ptr<AboutBox> about;
    std::unique_ptr<PreviewWindow> preview;
    std::unique_ptr<ReferenceWindow> reference;
};
