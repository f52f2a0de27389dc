#include "Browser/PreviewPage.h"

#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"
#include "platform/UserFiles.h"
#include "platform/WholeFile.h"

#include "preview_page.h"

#include <string>
#include <string_view>

void WritePreviewPage(const QString& editorText, const QString& pagePath) {
    const QByteArray text = textfile::ToConverterBytes(editorText);
    const std::string page = tagforge::BuildPreviewPage(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));

    // The viewer reads the file right after this; a page replaced at once
    // means it never sees half of one.
    wholefile::Write(pagePath, QByteArray::fromRawData(page.data(), qsizetype(page.size())));
}

QString PreviewPageFile() {
    return userfiles::Path(userfiles::UserFile::PreviewPage);
}

QString PreviewPageAddress() {
    return programfolder::File(QStringLiteral("Program/Temp.html"));
}
