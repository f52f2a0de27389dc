/*
 * Shows a message in a modal box, or passes it to the test handler when one is set; both overloads
 * end in the same function.
 */
#include "widgets/ErrorBox.h"

#include "platform/FileError.h"

#include <QApplication>
#include <QMessageBox>

namespace {
std::function<void(const QString&)>& TestHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}
}  // namespace

void ShowErrorBox(QWidget* parent, const QString& message) {
    // An empty std::function tests false, so without a handler, or after it was cleared, the box
    // is shown.
    if (TestHandler()) {
        TestHandler()(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message,
                    QMessageBox::Ok, parent);
    box.setObjectName("ErrorBox");
    // A screen reader speaks the box by its message, not the program's name.
    box.setAccessibleName(message);
    box.setAccessibleDescription(message);
    box.exec();
}

void ShowErrorBox(QWidget* parent, const FileError& error) {
    ShowErrorBox(parent, error.message());
}

void OverrideErrorBoxForTesting(std::function<void(const QString&)> handler) {
    TestHandler() = std::move(handler);
}
