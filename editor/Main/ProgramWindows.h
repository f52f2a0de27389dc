// The program's five windows: created in their order, the main window first,
// and destroyed in the reverse order (the members' own order), so that the
// smileys window writes its state before the main window writes its settings.
#pragma once

#include <memory>

class TAboutBox;
class TForm1;
class TForm2;
class TForm3;
class TForm4;

struct ProgramWindows {
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TAboutBox> aboutBox;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm3> form3;
};
