/*
 * Builds the real desktop once, from Qt's dialogs and the platform's openers, and hands it out
 * unless a test has set a replacement; the choice is made at each call of TheDesktop(), so a
 * replacement takes effect at the next one.
 */
#include "widgets/Desktop.h"

#include "platform/DesktopOpener.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSystemTrayIcon>

namespace {

Desktop RealDesktop() {
    Desktop d;
    d.openFile = [](QWidget* parent, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
    };
    d.saveFile = [](QWidget* parent, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, QString(), proposed, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    d.chooseBrowser = [](QWidget* parent, const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    };
    d.chooseFont = [](QWidget* parent, const QFont& initial) -> std::optional<QFont> {
        bool ok = false;
        // getFont returns a font even on cancel, so only ok tells the two apart.
        const QFont font = QFontDialog::getFont(&ok, initial, parent);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    d.chooseColour = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
        const QColor color = QColorDialog::getColor(initial, parent);
        // Cancelling gives an invalid colour.
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    };
    d.askYesNo = [](QWidget* parent, const QString& question) {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), question,
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setObjectName("QuestionBox");
        box.setDefaultButton(QMessageBox::No);
        // Closing the box with Escape gives No as well.
        return box.exec() == QMessageBox::Yes;
    };
    d.startProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    d.openAddress = OpenWithDesktop;
    d.openPage = OpenPageWithDesktop;
    // The function itself is stored, not its answer, so each call sees whether there is a tray at
    // that moment.
    d.hasTray = &QSystemTrayIcon::isSystemTrayAvailable;
    return d;
}

std::optional<Desktop>& Replacement() {
    static std::optional<Desktop> replacement;
    return replacement;
}

}  // namespace

// The reference is for immediate use: a later override overwrites or destroys the replacement it
// may point to.
const Desktop& TheDesktop() {
    static const Desktop real = RealDesktop();
    return Replacement() ? *Replacement() : real;
}

void OverrideDesktopForTesting(std::optional<Desktop> desktop) {
    Replacement() = std::move(desktop);
}
