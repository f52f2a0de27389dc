// Where the preview page file lies: the editor's text converted to the
// forum's HTML and framed as a forum post (PageFile writes it).
#pragma once

#include <QString>

// Where the preview command writes the page and the preview window reads it.
QString PreviewPageFile();

// Where the page is shown as lying: "Program/Temp.html" in the program
// folder, beside its style sheet and under the smiley folders it names.
// PreviewPageFile() is elsewhere when the program folder is not the user's.
QString PreviewPageAddress();
