/*
 * Drives the settings-file reader and writer against real files on disk, checking both the values
 * returned and the exact bytes left behind. The read tests put down one fixed fixture and look up
 * a single key per data row. The write tests make changes through one or more objects and compare
 * the whole file, so key order, letter case, blanks and line ends count too. The later tests make
 * the write impossible or put something unusable in the file's place: the write must then raise
 * FileError, and what was there must survive.
 */
#include "platform/IniFile.h"
#include "platform/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"

#include <sys/stat.h>

namespace {

// A settings file as another program might have left it: mixed case, blanks
// round '=', quotes, hex, Windows-1251 text.
const QByteArray kFixture =
    "[Position]\r\n"
    "Top=112\r\n"
    "left = 200\r\n"
    "[editor]\r\n"
    "FontSize=0x0C\r\n"
    "CharSet=abc\r\n"
    "Empty=\r\n"
    "FontColor=-16777208\r\n"
    "EditorColor=0xFF000005\r\n"
    "Huge=99999999999\r\n"
    "Trailing=12abc\r\n"
    "Plus=+7\r\n"
    "Padded=  42  \r\n"
    "QuotedNumber=\"12\"\r\n"
    "WordWpap=5\r\n"
    "Off=0\r\n"
    "Quoted=\"  a b  \"\r\n"
    "Spaced=   hello world   \r\n"
    "Unbalanced=\"abc\r\n"
    "Mixed='abc\"\r\n"
    "OnlyQuote=\"\r\n"
    "Cyrillic=\xCF\xF0\xE8\xE2\xE5\xF2\r\n"
    "NoEquals\r\n"
    "[Browser]\r\n"
    "Current='C:\\Program Files\\Opera\\opera.exe'\r\n";

}  // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot ending in _data
// fills a table first, and its namesake then runs once per row. They all work on one object, so
// its members outlive a single test.
class IniFileTest : public QObject {
    Q_OBJECT

private:
    // Deleted with its contents when the object goes. Files of one test are still there for the
    // next, so each test takes file names of its own; only read.ini is written repeatedly, with
    // the same bytes. Nothing here may create absent.ini, since one test relies on it not
    // existing.
    QTemporaryDir dir_;
    // Joins the name to the folder without creating anything.
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

private slots:
    void readsIntegers_data();
    void readsIntegers();
    void readsBooleans_data();
    void readsBooleans();
    void readsStrings_data();
    void readsStrings();
    void cutsLongStringsAt2047();
    void missingFileGivesDefaultsAndStaysMissing();
    void firstExitCreatesSectionsAndKeysInWriteOrder();
    void writeReplacesKeyInSectionOfOtherCase();
    void writeAddsKeyAtEndOfItsSectionAndLeavesOtherLinesAlone();
    void writesWindows1251();
    void lineBreaksInValueDoNotSplitTheLine();
    void twoObjectsSeeEachOthersWrites();
    void writeIntoMissingFolderRaisesWriteError();
    void failedWriteLeavesOldFileWhole();
    void unreadableFileIsNotOverwritten();
    void hugeFileIsNeitherReadNorOverwritten();
    void whatIsNotASettingsFileIsNeitherReadNorReplaced_data();
    void whatIsNotASettingsFileIsNeitherReadNorReplaced();
    void readOnlyFileIsReadButNotReplaced();
};

// The test passes -1 as the default, so a row expecting -1 says the value was refused or not
// found. A key really holding -1 could not be told apart here.
void IniFileTest::readsIntegers_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << "Position"
                             << "Top" << 112;
    // The fixture has "left = 200" under [Position], so this row also covers blanks on both sides
    // of '='.
    QTest::newRow("section and key in other case") << "POSITION"
                                                   << "LEFT" << 200;
    QTest::newRow("0x hexadecimal") << "Editor"
                                    << "FontSize" << 12;
    QTest::newRow("letters give default") << "Editor"
                                          << "CharSet" << -1;
    // An empty value counts as no number; read as a string, the same key gives an empty text
    // instead of the default.
    QTest::newRow("empty value gives default") << "Editor"
                                               << "Empty" << -1;
    QTest::newRow("missing key gives default") << "Editor"
                                               << "Nothing" << -1;
    QTest::newRow("missing section gives default") << "Nowhere"
                                                   << "Top" << -1;
    QTest::newRow("negative colour") << "Editor"
                                     << "FontColor" << -16777208;
    // 0xFF000005 is 4278190085, more than an int holds. Its 32 bits are taken as a signed number:
    // 4278190085 - 4294967296 = -16777211.
    QTest::newRow("hex colour beyond int is signed") << "Editor"
                                                     << "EditorColor" << -16777211;
    // 99999999999 does not fit in 32 bits even unsigned, so it is refused, not wrapped round like
    // the hex colour above.
    QTest::newRow("out of range gives default") << "Editor"
                                                << "Huge" << -1;
    // The whole value has to be a number: 12abc must not be read as 12.
    QTest::newRow("trailing letters give default") << "Editor"
                                                   << "Trailing" << -1;
    QTest::newRow("plus sign") << "Editor"
                               << "Plus" << 7;
    QTest::newRow("blanks round the number") << "Editor"
                                             << "Padded" << 42;
    // The quotes come off before the conversion, so "12" in quotes is still 12.
    QTest::newRow("quoted number") << "Editor"
                                   << "QuotedNumber" << 12;
    QTest::newRow("line without '=' is no key") << "Editor"
                                                << "NoEquals" << -1;
}

// The fixture is written anew for each row and read by a fresh object, so the rows do not depend
// on each other.
void IniFileTest::readsIntegers() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, expected);
    writeBytes(path("read.ini"), kFixture);
    QCOMPARE(IniFile(path("read.ini")).readInteger(section, key, -1), expected);
}

// Where a stored number decides, the default is the opposite of the expected result, so a reader
// that merely returned its default would fail. The other rows expect the default itself.
void IniFileTest::readsBooleans_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    QTest::newRow("any non-zero is true") << "WordWpap" << false << true;
    QTest::newRow("zero is false") << "Off" << true << false;
    QTest::newRow("missing gives default true") << "Nothing" << true << true;
    QTest::newRow("missing gives default false") << "Nothing" << false << false;
    // Text that is no number follows the integer rule and gives the default, not false.
    QTest::newRow("letters give default") << "CharSet" << true << true;
    QTest::newRow("hex non-zero") << "FontSize" << false << true;
}

void IniFileTest::readsBooleans() {
    QFETCH(QString, key);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    writeBytes(path("read.ini"), kFixture);
    QCOMPARE(IniFile(path("read.ini")).readBool("editor", key, defaultValue), expected);
}

// "nil" is the default the test passes, and no value in the fixture equals it, so a fallback
// cannot pass for a stored text.
void IniFileTest::readsStrings_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Blanks outside the quotes are dropped, those inside belong to the value: quoting is how a
    // text keeps its outer blanks.
    QTest::newRow("quotes removed, blanks inside kept") << "Editor"
                                                        << "Quoted"
                                                        << "  a b  ";
    QTest::newRow("blanks round value dropped") << "Editor"
                                                << "Spaced"
                                                << "hello world";
    QTest::newRow("unbalanced quote kept") << "Editor"
                                           << "Unbalanced"
                                           << "\"abc";
    QTest::newRow("different quotes kept") << "Editor"
                                           << "Mixed"
                                           << "'abc\"";
    // One quote character cannot be opening and closing quote at once, so a value of length 1 has
    // to stay as it is.
    QTest::newRow("single quote character kept") << "Editor"
                                                 << "OnlyQuote"
                                                 << "\"";
    // The key exists, so its empty text wins over the default.
    QTest::newRow("empty value is empty, not default") << "Editor"
                                                       << "Empty"
                                                       << "";
    QTest::newRow("Windows-1251 text") << "Editor"
                                       << "Cyrillic" << u"Привет"_qs;
    // Single quotes are removed as well as double ones, and backslashes in the file are plain
    // characters, not escapes.
    QTest::newRow("browser path with blanks") << "browser"
                                              << "current"
                                              << "C:\\Program Files\\Opera\\opera.exe";
    QTest::newRow("missing gives default") << "Browser"
                                           << "Other"
                                           << "nil";
}

void IniFileTest::readsStrings() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeBytes(path("read.ini"), kFixture);
    QCOMPARE(IniFile(path("read.ini")).readString(section, key, "nil"), expected);
}

// The value goes through a write and a read, so the test fixes the length the caller gets back,
// 2047 of 3000 characters, without saying which of the two steps cuts it.
void IniFileTest::cutsLongStringsAt2047() {
    IniFile ini(path("long.ini"));
    const QString value(3000, u'x');
    ini.writeString("S", "K", value);
    QCOMPARE(ini.readString("S", "K", {}), value.left(2047));
}

// Looking up a value must not create the file as a side effect; only a write may do that.
void IniFileTest::missingFileGivesDefaultsAndStaysMissing() {
    const IniFile ini(path("absent.ini"));
    QCOMPARE(ini.readInteger("Position", "Top", 112), 112);
    QCOMPARE(ini.readBool("Editor", "WordWpap", true), true);
    QCOMPARE(ini.readString("Browser", "Current", "nil"), QString("nil"));
    QVERIFY(!QFile::exists(path("absent.ini")));
    QVERIFY(!QFile::exists(path("absent.ini")));
}

void IniFileTest::firstExitCreatesSectionsAndKeysInWriteOrder() {
    const QString file = path("first.ini");
    // The smileys window writes first, then the main window.
    IniFile(file).writeInteger("Position", "WindowState1", 0);
    // A second object on the same path has to find the key just written and add to its section,
    // not start a new [Position].
    IniFile ini(file);
    ini.writeInteger("Position", "Top", 112);
    ini.writeInteger("Position", "Left", 200);
    ini.writeInteger("Position", "Width", 802);
    ini.writeInteger("Position", "Height", 606);
    ini.writeInteger("Position", "WindowState", 0);
    ini.writeInteger("Editor", "CharSet", 204);
    ini.writeInteger("Editor", "FontColor", -16777208);
    ini.writeInteger("Editor", "FontSize", 10);
    ini.writeInteger("Editor", "FontStyle", 0);
    ini.writeInteger("Editor", "EditorColor", -16777211);
    // Booleans are stored as 1 or 0, which is why true appears as WordWpap=1 below.
    ini.writeBool("Editor", "WordWpap", true);

    QCOMPARE(readBytes(file), QByteArray("[Position]\r\n"
                                         "WindowState1=0\r\n"
                                         "Top=112\r\n"
                                         "Left=200\r\n"
                                         "Width=802\r\n"
                                         "Height=606\r\n"
                                         "WindowState=0\r\n"
                                         "[Editor]\r\n"
                                         "CharSet=204\r\n"
                                         "FontColor=-16777208\r\n"
                                         "FontSize=10\r\n"
                                         "FontStyle=0\r\n"
                                         "EditorColor=-16777211\r\n"
                                         "WordWpap=1\r\n"));
    // Reads the values back through the writing object, once under a section name in another case.
    QCOMPARE(ini.readInteger("position", "WindowState", -1), 0);
    QCOMPARE(ini.readInteger("Editor", "FontColor", 0), -16777208);
}

// Names match without regard to case, and the spelling already in the file stays. What precedes
// the value is kept up to and including '=', so "TOP = 1" becomes "TOP =5": the blank before '='
// stays, the one after it goes with the old value.
void IniFileTest::writeReplacesKeyInSectionOfOtherCase() {
    const QString file = path("case.ini");
    writeBytes(file, "[position]\r\nTOP = 1\r\nLeft=2\r\n");
    IniFile ini(file);
    ini.writeInteger("Position", "Top", 5);
    ini.writeBool("POSITION", "left", false);
    QCOMPARE(readBytes(file), QByteArray("[position]\r\nTOP =5\r\nLeft=0\r\n"));
}

void IniFileTest::writeAddsKeyAtEndOfItsSectionAndLeavesOtherLinesAlone() {
    const QString file = path("insert.ini");
    // Bare LF line ends, a comment, a blank line before the next section and
    // a byte (0x98) Windows-1251 leaves undefined: all must survive.
    writeBytes(file, "; kept\n[Position]\nTop=1\n\n[Editor]\nOdd=\x98\n");
    IniFile ini(file);
    // The new key goes after the last key of its section, before the blank line that sets off
    // [Editor]. The rewrite also turns the bare LF line ends into CR LF.
    ini.writeInteger("Position", "Left", 2);
    // There is no [Browser] yet, so the section is added at the end of the file. The quotes are
    // written as given and come off only on reading.
    ini.writeString("Browser", "Current", "'/usr/bin/firefox'");
    QCOMPARE(readBytes(file),
             QByteArray("; kept\r\n[Position]\r\nTop=1\r\nLeft=2\r\n\r\n[Editor]\r\nOdd=\x98\r\n"
                        "[Browser]\r\nCurrent='/usr/bin/firefox'\r\n"));
    QCOMPARE(ini.readString("Browser", "Current", "nil"), QString("/usr/bin/firefox"));
}

void IniFileTest::writesWindows1251() {
    const QString file = path("cp1251.ini");
    IniFile ini(file);
    // In the bytes expected below the euro sign is 0x88, which Windows-1251 has, while the check
    // mark has no place in it and becomes '?'.
    ini.writeString(u"Раздел"_qs, u"Ключ"_qs, u"Привет € ✓"_qs);
    // A character Windows-1251 lacks is written as '?', as the ANSI profile
    // functions write it.
    QCOMPARE(
        readBytes(file),
        QByteArray(
            "[\xD0\xE0\xE7\xE4\xE5\xEB]\r\n\xCA\xEB\xFE\xF7=\xCF\xF0\xE8\xE2\xE5\xF2 \x88 ?\r\n"));
    // Case is ignored for Cyrillic names too, so the comparison cannot be limited to ASCII
    // letters. The '?' stays: the lost character does not come back.
    QCOMPARE(ini.readString(u"раздел"_qs, u"КЛЮЧ"_qs, {}), u"Привет € ?"_qs);
}

void IniFileTest::lineBreaksInValueDoNotSplitTheLine() {
    const QString file = path("breaks.ini");
    IniFile ini(file);
    // CR and LF are dropped from the value and the rest is joined up. Written as they stand, they
    // would start a section [Evil] with a key B, which the last check looks for.
    ini.writeString("S", "A", "one\r\n[Evil]\nB=2\r");
    ini.writeInteger("S", "C", 3);
    QCOMPARE(readBytes(file), QByteArray("[S]\r\nA=one[Evil]B=2\r\nC=3\r\n"));
    QCOMPARE(ini.readString("S", "A", {}), QString("one[Evil]B=2"));
    QCOMPARE(ini.readInteger("Evil", "B", -1), -1);
}

// The writes alternate between two objects that are both open, so neither may answer from a copy
// taken earlier, nor write such a copy back over the other's change.
void IniFileTest::twoObjectsSeeEachOthersWrites() {
    const QString file = path("shared.ini");
    IniFile main(file);
    IniFile help(file);
    main.writeInteger("Position", "Top", 10);
    QCOMPARE(help.readInteger("Position", "Top", -1), 10);
    help.writeInteger("Position", "WindowState1", 2);
    QCOMPARE(main.readInteger("Position", "WindowState1", -1), 2);
    main.writeInteger("Position", "Top", 11);
    QCOMPARE(help.readInteger("Position", "Top", -1), 11);
    // The second write by main must have kept the key that help added in between.
    QCOMPARE(help.readInteger("Position", "WindowState1", -1), 2);
}

void IniFileTest::writeIntoMissingFolderRaisesWriteError() {
    // A regular file where the folder should be stops even root.
    writeBytes(path("notafolder"), "x");
    const QString file = path("notafolder") + "/BBcode.ini";
    IniFile ini(file);
    try {
        ini.writeInteger("Position", "Top", 1);
        // Reached only if the write returned normally; without it, a write that failed silently
        // would pass the test.
        QFAIL("no error raised");
    } catch (const FileError& error) {
        QCOMPARE(error.operation(), FileError::Operation::Write);
        QCOMPARE(error.fileName(), file);
        QVERIFY(!error.reason().isEmpty());
        // The message opens with the full file name in a fixed Russian sentence; the text after
        // the line break is left open here, as the system's reason varies.
        QVERIFY(error.message().startsWith(u"Не удаётся записать файл «%1».\n"_qs.arg(file)));
    }
}

void IniFileTest::failedWriteLeavesOldFileWhole() {
    const QString file = path("full.ini");
    const QByteArray old = "[Position]\r\nTop=1\r\n";
    writeBytes(file, old);
    IniFile ini(file);
    {
        // A full disk: no file may grow past 1 KiB.
        FileSizeLimit limit(1024);
        // The old file has 19 bytes and fits the limit. The new value does not, even if cut to
        // 2047 characters, so the write has to break off part way. The limit object ends with this
        // block, before the checks.
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 ini.writeString("Position", "Long", QString(4000, u'x')));
    }
    QCOMPARE(readBytes(file), old);
    QCOMPARE(ini.readInteger("Position", "Top", -1), 1);
    // The pattern also finds names that merely begin with full.ini, so a half-written temporary
    // file left beside the original would show up here.
    QCOMPARE(QDir(dir_.path()).entryList({"full.ini*"}, QDir::Files | QDir::Hidden),
             QStringList{"full.ini"});
}

void IniFileTest::unreadableFileIsNotOverwritten() {
    // A folder in the file's place cannot be read; a write must not take it
    // for an empty file.
    const QString file = path("folder.ini");
    // The inner folder makes the one in the file's place non-empty; its survival is checked at the
    // end.
    QVERIFY(QDir(dir_.path()).mkpath("folder.ini/inside"));
    IniFile ini(file);
    QCOMPARE(ini.readInteger("Position", "Top", 7), 7);
    QVERIFY_THROWS_EXCEPTION(FileError, ini.writeInteger("Position", "Top", 1));
    QVERIFY(QDir(file + "/inside").exists());
}

void IniFileTest::hugeFileIsNeitherReadNorOverwritten() {
    // Each read reads the whole file: 100 MB in its place held the start up
    // for minutes. Past 1 MB it counts as unreadable.
    const QString file = path("huge.ini");
    // A valid Top=5 stands at the very start, so getting the default 7 shows that the file was
    // refused as a whole and not read up to the limit.
    const QByteArray huge = "[Position]\r\nTop=5\r\n" + QByteArray(2 * 1024 * 1024, 'x');
    {
        // The inner block closes the file, and so flushes it, before the settings object looks at
        // it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(huge), huge.size());
    }
    IniFile ini(file);
    QCOMPARE(ini.readInteger("Position", "Top", 7), 7);
    QVERIFY_THROWS_EXCEPTION(FileError, ini.writeInteger("Position", "Top", 1));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), huge);
}

// Things in the settings file's place that are not a settings file: reading
// gives the defaults at once (a pipe must not wait for a writer), and a write
// raises an error instead of replacing what it could not read.
void IniFileTest::whatIsNotASettingsFileIsNeitherReadNorReplaced_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("link in a loop") << "loop";
    QTest::newRow("zero bytes") << "zeros";
    QTest::newRow("UTF-16 with keys") << "utf16";
    QTest::newRow("binary with a key line") << "binary";
}

void IniFileTest::whatIsNotASettingsFileIsNeitherReadNorReplaced() {
    QFETCH(QString, kind);
    // A new folder for each row, so that the count of entries at the end is exact and no pipe or
    // link carries over to the next row.
    QTemporaryDir folder;
    const QString file = folder.filePath("BBcode.ini");
    QByteArray bytes;
    if (kind == "pipe") {
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == "loop") {
        // The first argument is the target, the second the link made: the settings path points to
        // other.ini, and other.ini points back, so following the links never reaches a file.
        QVERIFY(QFile::link(folder.filePath("other.ini"), file));
        QVERIFY(QFile::link(file, folder.filePath("other.ini")));
    } else {
        // The lengths are given because a plain C string would end at its first zero byte. '5' is
        // written \x35 since \0 followed by 5 would be read as one octal escape, and "ELF" is a
        // separate literal since E would continue the hex escape before it.
        if (kind == "zeros")
            bytes = QByteArray(4096, '\0');
        else if (kind == "utf16")
            bytes = QByteArray("\xFF\xFE[\0P\0]\0\r\0\n\0T\0o\0p\0=\0\x35\0\r\0\n\0", 26);
        else
            bytes = QByteArray(
                "\x7F"
                "ELF\x02\x01\0\0\n[Position]\nTop=5\n\xFF\r\x01",
                29);
        writeBytes(file, bytes);
    }
    IniFile ini(file);
    // The two byte blocks with a key line hold Top=5, so 7 shows that no value was picked out of
    // them.
    QCOMPARE(ini.readInteger("Position", "Top", 7), 7);
    try {
        ini.writeInteger("Position", "Top", 1);
        QFAIL("the write replaced what it could not read");
    } catch (const FileError& error) {
        QCOMPARE(error.operation(), FileError::Operation::Write);
        QCOMPARE(error.fileName(), file);
        QVERIFY(!error.reason().isEmpty());
    }
    const QFileInfo after(file);
    // Comparing bytes would mean opening the pipe, which could block, so only its kind is checked:
    // it exists and is still no regular file.
    if (kind == "pipe") {
        QVERIFY(!after.isFile() && after.exists());
    } else if (kind == "loop") {
        // The link itself must remain and point where it did, neither replaced by a regular file
        // nor redirected.
        QVERIFY(after.isSymLink());
        QCOMPARE(after.symLinkTarget(), folder.filePath("other.ini"));
    } else {
        QCOMPARE(readBytes(file), bytes);
    }
    // Counts what is in the folder to catch leftover temporary files: one entry, or two for the
    // pair of links. QDir::System is needed because pipes and links that lead nowhere are
    // otherwise not listed.
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                 .size(),
             kind == "loop" ? 2 : 1);
}

void IniFileTest::readOnlyFileIsReadButNotReplaced() {
    // Made read-only by its owner: the settings in it are used, and the
    // program's own changes are not written over it, root or not.
    QTemporaryDir folder;
    const QString file = folder.filePath("BBcode.ini");
    const QByteArray old = "[Position]\r\nTop=5\r\n";
    writeBytes(file, old);
    // Root may write in spite of these bits, so a failed open is not enough to stop the write
    // below; the permission itself has to be respected.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    IniFile ini(file);
    QCOMPARE(ini.readInteger("Position", "Top", 7), 5);
    QVERIFY_THROWS_EXCEPTION(FileError, ini.writeInteger("Position", "Top", 1));
    QCOMPARE(readBytes(file), old);
    // The owner's write bit is still off, so the file was neither made writable nor exchanged for
    // a new one with ordinary permissions.
    QCOMPARE(QFileInfo(file).permissions() & QFile::WriteOwner, QFileDevice::Permissions());
}

// Sets up an application object without a GUI, so the tests run without a display. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(IniFileTest)
#include "inifile_test.moc"
