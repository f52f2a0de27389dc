// Where the program's files are: the folder that holds the executable, and
// the data files named relative to it.
#pragma once

#include <QString>

namespace programfolder {

// The folder of the executable, ending with '/'.
QString Path();

// The program folder followed by a relative name. The program names its data
// folder both "Program/" and "program\"; on a file system that tells letter
// case apart both must reach the one folder "Program", so backslashes become
// slashes and a first component spelt "program" in any case becomes "Program".
QString File(const QString& relative);

// Tests point the program folder elsewhere; an empty path restores the real one.
void OverrideForTesting(const QString& folder);

}  // namespace programfolder
