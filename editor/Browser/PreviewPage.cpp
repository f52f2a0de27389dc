#include "Browser/PreviewPage.h"

#include "platform/FileError.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"

#include "preview_page.h"

#include <QSaveFile>

#include <string>
#include <string_view>

void WritePreviewPage(const QString& editorText, const QString& pagePath) {
    const QByteArray text = textfile::ToConverterBytes(editorText);
    const std::string page = tagforge::BuildPreviewPage(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));

    // The viewer reads the file right after this; a page replaced at once
    // means it never sees half of one.
    QSaveFile file(pagePath);
    const auto fail = [&] {
        throw FileError(FileError::Operation::Write, pagePath, file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(page.data(), static_cast<qint64>(page.size())) !=
        static_cast<qint64>(page.size()))
        fail();
    if (!file.commit())
        fail();
}

QString PreviewPageFile() {
    return programfolder::File(QStringLiteral("Program/Temp.html"));
}
