/*
 * Checks where the program's folder is taken to be and how relative names are resolved under it.
 * Without an override the folder is the executable's own; an override stays in force until an
 * empty string takes it back. The table of names pins the spelling rule: backslashes become
 * slashes, and a first component that is the word program, in whatever case, becomes Program.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QTest>

class ProgramFolderTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and data row, so a folder set by one cannot leak into
    // isTheExecutablesFolder.
    void cleanup() { programfolder::OverrideForTesting({}); }

    void isTheExecutablesFolder() {
        QCOMPARE(programfolder::Path(), QCoreApplication::applicationDirPath() + "/");
    }

    void overrideEndsWithSlashAndCanBeUndone() {
        programfolder::OverrideForTesting("/opt/quillmark");
        QCOMPARE(programfolder::Path(), QString("/opt/quillmark/"));
        programfolder::OverrideForTesting("/opt/quillmark/");
        QCOMPARE(programfolder::Path(), QString("/opt/quillmark/"));
        programfolder::OverrideForTesting({});
        QCOMPARE(programfolder::Path(), QCoreApplication::applicationDirPath() + "/");
    }

    void namesFilesUnderIt_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backslash, lower case") << "program\\Temp.txt"
                                               << "/q/Program/Temp.txt";
        QTest::newRow("slash, capital") << "Program/Temp.txt"
                                        << "/q/Program/Temp.txt";
        QTest::newRow("upper case") << "PROGRAM\\Temp.html"
                                    << "/q/Program/Temp.html";
        QTest::newRow("file beside the executable") << "BBcode.ini"
                                                    << "/q/BBcode.ini";
        QTest::newRow("other folder keeps its case") << "smilies\\Smile.gif"
                                                     << "/q/smilies/Smile.gif";
        QTest::newRow("only the first component") << "program\\program\\x"
                                                  << "/q/Program/program/x";
        QTest::newRow("a longer name is not the folder") << "programs/x"
                                                         << "/q/programs/x";
        // The whole component has to match, so program.txt stays as written directly under /q/.
        QTest::newRow("file named like the folder") << "program.txt"
                                                    << "/q/program.txt";
    }

    void namesFilesUnderIt() {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        // Given without its closing slash, so the expected paths also depend on /q becoming /q/.
        programfolder::OverrideForTesting("/q");
        QCOMPARE(programfolder::File(relative), expected);
    }
};

QTEST_GUILESS_MAIN(ProgramFolderTest)
#include "programfolder_test.moc"
