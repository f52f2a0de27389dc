// The preview page file: the editor's text split into hard lines, each line
// converted by the library with "<br>" appended, framed by the library's head
// and tail, every piece followed by CR LF, written as Windows-1251 bytes.
#include "preview/PageFile.h"

#include "TestFiles.h"
#include "platform/FileError.h"

#include "tagforge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {

// Runs one exported library function on raw bytes. TfString carries a length, so the input needs
// no terminator; its data pointer is not const, hence the const_cast, and arg must outlive the
// call because nothing is copied into the struct.
QByteArray CallLibrary(void (*exported)(const TfString*, TfString*), const QByteArray& arg) {
    const TfString in{const_cast<char*>(arg.constData()), static_cast<size_t>(arg.size())};
    TfString out{nullptr, 0};
    exported(&in, &out);
    // The deep copy has to come before the free: the output buffer belongs to the caller and is
    // released with std::free.
    QByteArray result(out.data, static_cast<qsizetype>(out.length));
    std::free(out.data);
    return result;
}

// The page the file must hold for these source lines (Windows-1251 bytes).
QByteArray ExpectedPage(const QList<QByteArray>& lines) {
    QByteArray page = CallLibrary(Shapka, {}) + "\r\n";
    // No lines means head and tail alone. For {"a", ""} the page is the head, the converted
    // "a<br>", the converted "<br>" and the tail, each followed by CR LF.
    for (const QByteArray& line : lines)
        page += CallLibrary(bbcode2html, line + "<br>") + "\r\n";
    page += CallLibrary(Hvost, {}) + "\r\n";
    return page;
}

}  // namespace

class PreviewPageTest : public QObject {
    Q_OBJECT

private slots:
    void pageFile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QByteArray>>("lines");

        // 12 characters repeated 800 times give 9600 with no break among them, so any splitting by
        // length would show as extra CR LF pairs.
        const QString paragraph = QStringLiteral("[b]word[/b] ").repeated(800);
        QTest::newRow("empty text") << QString() << QList<QByteArray>{};
        QTest::newRow("one letter") << QStringLiteral("a") << QList<QByteArray>{"a"};
        // A break ends a line and does not start another: "a\n" is one line, while "a\n\n" adds
        // one empty line.
        QTest::newRow("one letter, break") << QStringLiteral("a\n") << QList<QByteArray>{"a"};
        QTest::newRow("two trailing breaks")
            << QStringLiteral("a\n\n") << QList<QByteArray>{"a", ""};
        QTest::newRow("only a break") << QStringLiteral("\n") << QList<QByteArray>{""};
        QTest::newRow("lone LF") << QStringLiteral("a\nb") << QList<QByteArray>{"a", "b"};
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QList<QByteArray>{"a", "b"};
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QList<QByteArray>{"a", "b"};
        // Only CR followed by LF counts as one break. Here LF ends "a", CR ends an empty line, and
        // "b" is the third.
        QTest::newRow("LF then CR is two")
            << QStringLiteral("a\n\rb") << QList<QByteArray>{"a", "", "b"};
        // The paragraph is pure ASCII, where Latin-1 and Windows-1251 have the same bytes.
        QTest::newRow("long paragraph is one line")
            << paragraph << QList<QByteArray>{paragraph.toLatin1()};
        // A character the code page lacks becomes a decimal HTML reference: U+263A is 9786.
        QTest::newRow("Cyrillic and a character outside Windows-1251")
            << u"[i]Привет[/i] ☺ мир"_qs
            << QList<QByteArray>{"[i]\xCF\xF0\xE8\xE2\xE5\xF2[/i] &#9786; \xEC\xE8\xF0"};
    }

    void pageFile() {
        QFETCH(QString, text);
        QFETCH(QList<QByteArray>, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Temp.html"));

        // write returns an error text or nothing, so the negation means success.
        QVERIFY(!PageFile(path).write(text));

        const QByteArray page = readBytes(path);
        QCOMPARE(page, ExpectedPage(lines));
        // The expected page comes from the same library calls, so these literals catch a head or
        // tail that is wrong on both sides.
        QVERIFY(page.startsWith("<html><head>\r\n"));
        QVERIFY(page.endsWith("</body></html>\r\n"));
    }

    void convertedLineKeepsTheConverterOutput() {
        // One known conversion, so that the table above cannot pass by
        // running the converter on the wrong input.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Temp.html"));
        QVERIFY(!PageFile(path).write(QStringLiteral("[b]x[/b]")));
        QVERIFY(readBytes(path).contains("\r\n<b>x</b><br>\r\n"));
    }

    void replacesAnOlderPageCompletely() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Temp.html"));
        // The first page is far longer than the second, so bytes left from it would follow the new
        // tail.
        const QString longText = QStringLiteral("line\n").repeated(500);

        QVERIFY(!PageFile(path).write(longText));
        QVERIFY(!PageFile(path).write(QStringLiteral("short")));
        QCOMPARE(readBytes(path), ExpectedPage({"short"}));

        QVERIFY(!PageFile(path).write(QStringLiteral("short")));
        QCOMPARE(readBytes(path), ExpectedPage({"short"}));
    }

    void missingFolderFailsThenSucceedsOnce() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Program"));
        const QString path = folder + QStringLiteral("/Temp.html");

        // write does not create the missing folder; it reports an error that names the path.
        const std::optional<QString> error = PageFile(path).write(QStringLiteral("a"));
        QVERIFY(error);
        QVERIFY(error->contains(path));
        QVERIFY(!QFile::exists(path));

        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!PageFile(path).write(QStringLiteral("a")));
        QCOMPARE(readBytes(path), ExpectedPage({"a"}));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Temp.html")});
    }

    void fullDiskFailsAndKeepsTheOldPage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Temp.html"));
        QVERIFY(!PageFile(path).write(QStringLiteral("old")));
        // Taken before the failing write, to be compared byte for byte afterwards.
        const QByteArray old = readBytes(path);

        // A page of some 10 KB on a disk that takes 4 KB more: small enough to
        // sit in the write buffer until the file is closed.
        std::optional<QString> error;
        {
            // The limit lives only inside these braces, so error is declared outside them. Each
            // line becomes "<b>new line</b><br>" and CR LF, 21 bytes, so 400 lines make 8400, well
            // past 4096.
            const FileSizeLimit fullDisk(4096);
            error = PageFile(path).write(QStringLiteral("[b]new line[/b]\n").repeated(400));
        }
        QVERIFY(error);
        QVERIFY(error->contains(path));
        QCOMPARE(readBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Temp.html")});
    }

    void pathThatIsAFolderFails() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Temp.html")));
        const QString path = dir.filePath(QStringLiteral("Temp.html"));
        const std::optional<QString> error = PageFile(path).write(QStringLiteral("a"));
        QVERIFY(error);
        QVERIFY(error->contains(path));
        QVERIFY(QFileInfo(path).isDir());
        // QDir::Files leaves out folders, so the folder named Temp.html is not listed and the
        // expected list is empty.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void newPageHasTheUsualModeAndAReplacedOneKeepsItsOwn() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Temp.html"));
        QVERIFY(!PageFile(path).write(QStringLiteral("a")));
        const auto usual = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // The mask drops Qt's ReadUser, WriteUser and ExeUser bits, which describe the current
        // user's access and would otherwise be added to the owner, group and other bits compared
        // here.
        QCOMPARE(QFileInfo(path).permissions() & ~QFileDevice::Permissions(0x0F00), usual);

        // Differs from the usual mode by lacking ReadOther, so a replacement that took a new
        // file's mode would be noticed.
        const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, kept));
        QVERIFY(!PageFile(path).write(QStringLiteral("b")));
        QCOMPARE(QFileInfo(path).permissions() & ~QFileDevice::Permissions(0x0F00), kept);
        QCOMPARE(readBytes(path), ExpectedPage({"b"}));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(PreviewPageTest)
#include "previewpage_test.moc"
