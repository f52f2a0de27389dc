/*
 * Resolves the help file's name against the current directory, then tries the desktop first and
 * the built-in viewer second. A missing file ends in a modal message box.
 */
#include "help/HelpCommand.h"

#include "help/HelpViewer.h"
#include "widgets/Desktop.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

void ShowHelpNotFound(QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                    u"Файл справки не найден!"_qs, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("HelpNotFound"));
    box.exec();
}

}  // namespace

void OpenHelpFile(QWidget* parent) {
    const QFileInfo help(QDir::current(), QString::fromLatin1(kHelpFileName));
    // A folder of that name is not a file and gets the message too.
    if (!help.isFile()) {
        ShowHelpNotFound(parent);
        return;
    }
    if (!TheDesktop().openPage(QUrl::fromLocalFile(help.absoluteFilePath())))
        HelpViewer::showDocument(parent, help.absoluteFilePath());
}
