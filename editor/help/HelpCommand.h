// The help command: opens the help document with the desktop's program for
// it, or in the program's own viewer when the desktop has none. The document
// is named without a folder, so it is looked for in the process's current
// directory, as a rule the folder the program was started from.
#pragma once

class QWidget;

inline constexpr char kHelpFileName[] = "Help.html";

// Shows "Файл справки не найден!" when the document is missing. When the
// desktop cannot open it, the document is shown in the program's own viewer,
// a window of parent's window.
void OpenHelpFile(QWidget* parent);
