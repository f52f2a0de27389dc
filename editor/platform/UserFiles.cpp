/*
 * Path takes the places from CurrentPlaces, has Locate turn them into a file name, and creates the
 * folder when it is a per-user one. An override replaces the detected places as a whole, so Path
 * then creates folders under the overriding homes.
 */
#include "platform/UserFiles.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace userfiles {
namespace {

const QString kFolder = QStringLiteral("quillmark");

std::optional<Places>& OverridePlaces() {
    static std::optional<Places> places;
    return places;
}

}  // namespace

QString Locate(UserFile file, const Places& places) {
    if (places.programFolderWritable) {
        switch (file) {
            case UserFile::Settings:
                return programfolder::File(QStringLiteral("BBcode.ini"));
            case UserFile::Autosave:
                return programfolder::File(QStringLiteral("program\\Temp.txt"));
            case UserFile::PreviewPage:
                return programfolder::File(QStringLiteral("Program/Temp.html"));
        }
    }
    switch (file) {
        case UserFile::Settings:
            return places.configHome + u'/' + kFolder + QStringLiteral("/BBcode.ini");
        case UserFile::Autosave:
            return places.dataHome + u'/' + kFolder + QStringLiteral("/Temp.txt");
        case UserFile::PreviewPage:
            return places.dataHome + u'/' + kFolder + QStringLiteral("/Temp.html");
    }
    // Only a value outside the enum gets here.
    return {};
}

Places CurrentPlaces() {
    if (OverridePlaces())
        return *OverridePlaces();
    Places places;
    // Nothing is cached: the permission is checked again at each call, so a change during the run
    // can move the files.
    places.programFolderWritable = QFileInfo(programfolder::Path()).isWritable();
    places.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    places.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return places;
}

QString Path(UserFile file) {
    // Taken once, so that the path and the decision to create its folder rest on the same answer.
    const Places places = CurrentPlaces();
    const QString path = Locate(file, places);
    // mkpath also makes missing parents and accepts an existing folder, so repeated calls do no
    // harm.
    if (!places.programFolderWritable)
        QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

void OverridePlacesForTesting(std::optional<Places> places) {
    OverridePlaces() = std::move(places);
}

}  // namespace userfiles
