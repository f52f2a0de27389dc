#include "preview/PreviewPage.h"

#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"
#include "platform/UserFiles.h"
#include "platform/WholeFile.h"

#include "preview_page.h"

#include <string_view>

void WritePreviewPage(const QString& editorText, const QString& pagePath) {
    const QByteArray text = textfile::ToConverterBytes(editorText);
    // Written line by line as it is converted, never held whole; the viewer
    // reads the file right after this, and a page replaced at once means it
    // never sees half of one. Every preview makes the page afresh, so the
    // write does not wait for the disk.
    wholefile::Write(
        pagePath,
        [&text](QIODevice& file) {
            return tagforge::WritePreviewPage(
                std::string_view(text.constData(), std::size_t(text.size())),
                [&file](std::string_view piece) {
                    return file.write(piece.data(), qint64(piece.size())) == qint64(piece.size());
                });
        },
        wholefile::Durability::InPlace);
    NotePreviewPageWritten();
}

int NotePreviewPageWritten(int by) {
    static int writes = 0;
    writes += by;
    return writes;
}

QString PreviewPageFile() {
    return userfiles::Path(userfiles::UserFile::PreviewPage);
}

QString PreviewPageAddress() {
    return programfolder::File(QStringLiteral("Program/Temp.html"));
}
