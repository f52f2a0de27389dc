// Quillmark: creates the five windows in their order, runs the message loop
// until the main window closes, then destroys them in the reverse order.
#include "document/DocumentSession.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramWindows.h"
#include "platform/LargeAllocations.h"
#include "platform/RussianQt.h"
#include "platform/TerminationSignals.h"
#include "preview/WebEngineEnvironment.h"

#include <QApplication>

int main(int argc, char** argv) {
    largeallocations::FitAddressSpaceLimit();
    PrepareWebEngineEnvironment();
    ReadSystemDatesAsRussian();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillmark");
    // Ties the windows to the desktop's menu entry and its icon.
    QApplication::setDesktopFileName("net.example.quillmark");
    UseRussianQt(app);
    // Closing the main window ends the program, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);

    // A shutdown, a closed terminal or Ctrl+C closes the window as its close
    // box does: the text is saved on the way. Taken from the first moment: a
    // signal that comes while the windows are being built waits in the
    // handlers' pipe until the message loop runs.
    TerminationSignals endRequests;
    int status = 0;
    {
        ProgramWindows windows;
        QObject::connect(windows.main.get(), &MainWindow::closed, &app, &QApplication::quit);
        QObject::connect(&endRequests, &TerminationSignals::received, windows.main.get(),
                         &QWidget::close);
        // A file handed over by the desktop ("Open with") or named on the
        // command line comes in as one dropped on the window.
        if (const QStringList args = QApplication::arguments(); args.size() > 1)
            windows.main->document().loadDroppedFile(args.at(1));
        windows.main->show();
        status = QApplication::exec();
    }
    return status;
}
