// Where the settings, the text of the last session and the preview page go:
// the program folder while the user may write to it, the user's XDG folders
// once the program is installed where the user may not.
#include "platform/UserFiles.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using userfiles::UserFile;

// The program folder, the places and the XDG variables are state of the whole process, so the
// tests depend on cleanup() to start from a known point.
class UserFilesTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this after each test and each data row, failed ones included, so no override
    // leaks into the next. The XDG variables end up unset, not put back to the values they had
    // before the run.
    void cleanup() {
        programfolder::OverrideForTesting({});
        userfiles::OverridePlacesForTesting(std::nullopt);
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }

    // A writable program folder takes all three files. Otherwise the settings go under the config
    // home and the other two under the data home, each in a quillmark subfolder.
    void locate_data() {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<UserFile>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("portable settings") << true << UserFile::Settings << "/q/BBcode.ini";
        QTest::newRow("portable autosave") << true << UserFile::Autosave << "/q/Program/Temp.txt";
        QTest::newRow("portable page") << true << UserFile::PreviewPage << "/q/Program/Temp.html";
        QTest::newRow("installed settings")
            << false << UserFile::Settings << "/home/u/.config/quillmark/BBcode.ini";
        QTest::newRow("installed autosave")
            << false << UserFile::Autosave << "/home/u/.local/share/quillmark/Temp.txt";
        QTest::newRow("installed page")
            << false << UserFile::PreviewPage << "/home/u/.local/share/quillmark/Temp.html";
    }

    void locate() {
        QFETCH(bool, writable);
        QFETCH(UserFile, file);
        QFETCH(QString, expected);
        // None of these folders needs to exist: Locate() derives the path from the program folder
        // and the places it is handed, and the row decides whether the program folder counts as
        // writable.
        programfolder::OverrideForTesting("/q");
        const userfiles::Places places{writable, "/home/u/.config", "/home/u/.local/share"};
        QCOMPARE(userfiles::Locate(file, places), expected);
    }

    void userFoldersComeFromTheXdgVariables() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("conf")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        const userfiles::Places places = userfiles::CurrentPlaces();
        // The bare variable comes back, without the quillmark subfolder that Locate() adds. The
        // folder has not been created, so the result does not depend on its existence.
        QCOMPARE(places.configHome, home.filePath("conf"));
        QCOMPARE(places.dataHome, home.filePath("data"));
    }

    void aWritableProgramFolderKeepsTheFiles() {
        QTemporaryDir program;
        QVERIFY(program.isValid());
        programfolder::OverrideForTesting(program.path());
        QVERIFY(userfiles::CurrentPlaces().programFolderWritable);
        // No places are overridden here, so Path() has to find out for itself that the real folder
        // is writable.
        QCOMPARE(userfiles::Path(UserFile::Settings), program.filePath("BBcode.ini"));
    }

    void aProgramFolderTheUserCannotWriteSendsThemHome() {
        // Permission bits do not stop root from writing, so the folder below would still count as
        // writable.
        if (geteuid() == 0)
            QSKIP("root may write to any folder");
        QTemporaryDir program;
        QVERIFY(program.isValid());
        QVERIFY(QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner));
        programfolder::OverrideForTesting(program.path());
        // Kept in a variable so that the permissions can be restored before the check. A failing
        // QVERIFY returns at once and would leave the folder read-only.
        const bool writable = userfiles::CurrentPlaces().programFolderWritable;
        QFile::setPermissions(program.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!writable);
    }

    // The per-user folders are made when a file in them is asked for, and
    // nothing is made in a program folder that keeps the files.
    void userFoldersAreCreatedOnFirstUse() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        programfolder::OverrideForTesting(home.filePath("program"));
        userfiles::OverridePlacesForTesting(
            userfiles::Places{false, home.filePath("conf"), home.filePath("data")});
        QCOMPARE(userfiles::Path(UserFile::Settings), home.filePath("conf/quillmark/BBcode.ini"));
        QVERIFY(QFileInfo(home.filePath("conf/quillmark")).isDir());
        // Asking for the settings makes only the config folder; the data folder waits until a file
        // in it is wanted.
        QVERIFY(!QFileInfo::exists(home.filePath("data")));
        QCOMPARE(userfiles::Path(UserFile::Autosave), home.filePath("data/quillmark/Temp.txt"));
        QVERIFY(QFileInfo(home.filePath("data/quillmark")).isDir());
        QVERIFY(!QFileInfo::exists(home.filePath("program")));

        userfiles::OverridePlacesForTesting(
            userfiles::Places{true, home.filePath("conf2"), home.filePath("data2")});
        // The path itself is of no interest here. The call is made for its side effects, and with
        // a writable program folder there must be none.
        userfiles::Path(UserFile::PreviewPage);
        QVERIFY(!QFileInfo::exists(home.filePath("data2")));
        QVERIFY(!QFileInfo::exists(home.filePath("program")));
    }

    // A folder that cannot be made is reported when the file is written.
    void aFolderThatCannotBeMadeGivesAPathAnyway() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile blocker(home.filePath("data"));
        // Opening for writing creates a plain file named data, just where a folder of that name is
        // needed. Creating data/quillmark then fails whatever the user's rights, even for root.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        userfiles::OverridePlacesForTesting(
            userfiles::Places{false, home.filePath("conf"), home.filePath("data")});
        const QString path = userfiles::Path(UserFile::Autosave);
        QCOMPARE(path, home.filePath("data/quillmark/Temp.txt"));
        QFile file(path);
        // The path is well formed but runs through a plain file, so the failure surfaces here,
        // where the caller can report it.
        QVERIFY(!file.open(QIODevice::WriteOnly));
    }
};

// Nothing here needs a window, so a QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(UserFilesTest)
#include "userfiles_test.moc"
