#include "Main/ProgramWindows.h"

#include "About/About.h"
#include "AllSmiel/AllSmiel.h"
#include "Browser/Browser.h"
#include "Main/Main.h"
#include "Palette/Palette.h"

#include <QPushButton>

ProgramWindows::ProgramWindows()
    : form1(std::make_unique<TForm1>()),
      form2(std::make_unique<TForm2>(form1.get(), form1.get())),
      aboutBox(std::make_unique<TAboutBox>(form1.get())),
      form4(std::make_unique<TForm4>(form1->PreviewBtn())),
      form3(std::make_unique<TForm3>(form1.get())) {
    form1->AttachWindows(form2.get(), aboutBox.get(), form4.get(), form3.get());
}

ProgramWindows::~ProgramWindows() = default;
