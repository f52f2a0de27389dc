// The preview page file: the editor's text converted to the forum's HTML and
// framed as a forum post, written where the preview window reads it.
#pragma once

#include <QString>

// Converts the editor's text ('\n' line breaks; CR and CR LF are taken alike)
// and writes the whole page to pagePath, creating or replacing the file.
// Raises FileError naming the file and the system's reason when it cannot be
// written; an existing page is then left as it was.
void WritePreviewPage(const QString& editorText, const QString& pagePath);

// Where the preview command writes the page and the preview window reads it.
QString PreviewPageFile();

// Where the page is shown as lying: "Program/Temp.html" in the program
// folder, beside its style sheet and under the smiley folders it names.
// PreviewPageFile() is elsewhere when the program folder is not the user's.
QString PreviewPageAddress();

// Counts the writes of the page file in this run: a write adds one
// (by = 1) and the count is returned; by = 0 only reads it. A view that
// refreshes the page by lines knows by it whether the file it loads is the
// one it wrote.
int NotePreviewPageWritten(int by = 1);
