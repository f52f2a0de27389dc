/*
 * Keeps apart where the page is stored and where it appears to lie.
 */
#include "preview/PreviewPage.h"

#include "platform/ProgramFolder.h"
#include "platform/UserFiles.h"

QString PreviewPageFile() {
    return userfiles::Path(userfiles::UserFile::PreviewPage);
}

QString PreviewPageAddress() {
    return programfolder::File(QStringLiteral("Program/Temp.html"));
}
