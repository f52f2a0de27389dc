// The files the program writes for its user: the settings, the text of the
// last session and the preview page. A program folder the user can write to
// (the portable folder the build lays out) keeps them as it always has; an
// installed program, whose folder is not the user's, keeps them in the
// user's own folders, so that nothing is written under the install prefix.
#pragma once

#include <QString>

#include <optional>

namespace userfiles {

enum class UserFile {
    Settings,     // "BBcode.ini"
    Autosave,     // the editor's text at the last exit, "Temp.txt"
    PreviewPage,  // the page the preview window shows, "Temp.html"
};

struct Places {
    bool programFolderWritable = true;
    QString configHome;  // $XDG_CONFIG_HOME, by default ~/.config
    QString dataHome;    // $XDG_DATA_HOME, by default ~/.local/share
};

// Where the file is. In a writable program folder: "BBcode.ini",
// "program\Temp.txt" and "Program/Temp.html" under it; otherwise
// <configHome>/quillmark/BBcode.ini, <dataHome>/quillmark/Temp.txt and
// <dataHome>/quillmark/Temp.html.
QString Locate(UserFile file, const Places& places);

// The places of this run: whether this user may write to the program folder,
// and the user's folders as the XDG variables (or their defaults) name them.
Places CurrentPlaces();

// Where the file is in this run. A per-user folder is created on first use;
// when it cannot be, writing the file reports the error.
QString Path(UserFile file);

// Tests put the files elsewhere; nullopt goes back to the places of the run.
void OverridePlacesForTesting(std::optional<Places> places);

}  // namespace userfiles
