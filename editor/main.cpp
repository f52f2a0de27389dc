// Quillmark: creates the five windows in their order, runs the message loop
// until the main window closes, then destroys them in the reverse order.
#include "About/About.h"
#include "AllSmiel/AllSmiel.h"
#include "Browser/Browser.h"
#include "Browser/WebEngineEnvironment.h"
#include "Main/Main.h"
#include "Palette/Palette.h"

#include <QApplication>
#include <QPushButton>

#include <memory>

int main(int argc, char** argv) {
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillmark");
    // Closing the main window ends the program, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);

    auto form1 = std::make_unique<TForm1>();
    auto form2 = std::make_unique<TForm2>(form1.get(), form1.get());
    auto aboutBox = std::make_unique<TAboutBox>(form1.get());
    auto form4 = std::make_unique<TForm4>(form1->PreviewBtn());
    auto form3 = std::make_unique<TForm3>(form1.get());
    form1->AttachWindows(form2.get(), aboutBox.get(), form4.get(), form3.get());
    QObject::connect(form1.get(), &TForm1::closed, &app, &QApplication::quit);

    form1->show();
    const int status = QApplication::exec();

    // Reverse order of creation; the smileys window writes its state, the
    // main window its settings.
    form3.reset();
    form4.reset();
    aboutBox.reset();
    form2.reset();
    form1.reset();
    return status;
}
