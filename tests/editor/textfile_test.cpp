/*
 * Holds the reading and writing of text files to exact bytes: the encoding found, the line breaks,
 * the format kept on saving, and the errors raised. Most checks are pairs, where a _data function
 * fills a table and the function of the same name runs once for each row. Texts go through Encode
 * and Decode in memory, or through Write and Read with a file in a temporary folder that the tests
 * share, so a file left by one row or test is still there for the next. The tests of disk
 * behaviour call wholefile::Write directly to choose the durability. Qt is switched to Russian
 * before the first test, because error texts are compared too.
 */
#include "platform/TextFile.h"
#include "platform/FileError.h"
#include "platform/RussianQt.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

using textfile::Encoding;
using textfile::Format;

// Lets the enums and the format be columns of the test tables, which carry their values as
// QVariant.
Q_DECLARE_METATYPE(textfile::Encoding)
Q_DECLARE_METATYPE(textfile::Format)
Q_DECLARE_METATYPE(wholefile::Durability)

namespace textfile {

// For QCOMPARE's message on failure.
char* toString(const Format& format) {
    // Indexed by the number of the encoding, so the order must be that of the enum. A new encoding
    // needs its name here, or the index runs past the array.
    static const char* const names[] = {"Windows-1251", "UTF-8", "UTF-16"};
    // Qt Test frees the returned text with delete[], so it must be a copy made by qstrdup and not
    // a pointer into the temporary QByteArray.
    return qstrdup(QByteArray(names[int(format.encoding)]) +
                   (format.byteOrderMark ? " with mark" : "") +
                   (format.bigEndian ? " big-endian" : ""));
}

}  // namespace textfile

namespace {

// The UTF-8 byte order mark. As a QByteArray it can be joined to a literal with +, which two plain
// literals cannot.
const QByteArray kBom = "\xEF\xBB\xBF";

}  // namespace

class TextFileTest : public QObject {
    Q_OBJECT

private:
    // One folder for the whole run, removed with the test object. Tests that need a file to be
    // absent must use a name of their own or remove it first.
    QTemporaryDir dir_;
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

private slots:
    void initTestCase();
    void windows1251CodecIsAvailable();
    void writesAndReadsBackByteForByte_data();
    void writesAndReadsBackByteForByte();
    void detectsEncodingOnReading_data();
    void detectsEncodingOnReading();
    void everyWindows1251ByteSurvivesReadAndWrite();
    void keepsTheFormatItWasReadIn_data();
    void keepsTheFormatItWasReadIn();
    void converterBytes_data();
    void converterBytes();
    void readingMissingFileRaisesReadError();
    void writingIntoMissingFolderRaisesWriteError();
    void failedWriteLeavesOldFileWhole();
    void failedWriteGivesTheSystemsReason_data();
    void failedWriteGivesTheSystemsReason();
    void newFileIsMadeWithTheUmask_data();
    void newFileIsMadeWithTheUmask();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void tooLargeFileIsRefused();
    void aNameThatIsNotUtf8IsSaidToBeSo();
};

// Qt Test calls this before the other tests, and runs none of them if it fails.
void TextFileTest::initTestCase() {
    // As the program runs: Qt's own texts in Russian.
    QVERIFY(UseRussianQt(*QCoreApplication::instance()));
}

void TextFileTest::windows1251CodecIsAvailable() {
    // Without ICU, Qt knows no Windows-1251 and every text would read wrong.
    QStringDecoder decoder("windows-1251");
    QVERIFY(decoder.isValid());
    // C0 and FF are the first and last Russian letters of the code page; 88, B9 and A0 are the
    // euro, the numero sign and the no-break space, which lie outside that range.
    QCOMPARE(decoder(QByteArray("\xC0\xFF\x88\xB9\xA0")), u"Ая€№\u00A0"_qs);
}

// Each row gives a text with plain LF breaks, the bytes it must become, and the encoding chosen
// for it. Windows-1251 comes first; UTF-8 with the mark is taken when that cannot hold the text or
// would read back wrong.
void TextFileTest::writesAndReadsBackByteForByte_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");

    const auto cp = Encoding::Windows1251;
    QTest::newRow("empty text, zero-byte file") << QString() << QByteArray() << cp;
    QTest::newRow("no break after last line") << "a\nb" << QByteArray("a\r\nb") << cp;
    QTest::newRow("break after last line kept") << "a\n" << QByteArray("a\r\n") << cp;
    QTest::newRow("only breaks") << "\n\n" << QByteArray("\r\n\r\n") << cp;
    QTest::newRow("Russian") << u"Привет,\nмир"_qs
                             << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2,\r\n\xEC\xE8\xF0") << cp;
    QTest::newRow("euro, no-break space, yo, numero")
        << u"€ и\u00A0ё№"_qs << QByteArray("\x88 \xE8\xA0\xB8\xB9") << cp;
    // One character outside Windows-1251 moves the whole text to UTF-8, and the mark is added so
    // that reading does not have to guess.
    QTest::newRow("check mark needs UTF-8")
        << u"да ✓\nнет"_qs << kBom + u"да ✓\r\nнет"_qs.toUtf8() << Encoding::Utf8;
    QTest::newRow("emoji needs UTF-8") << u"😀"_qs << kBom + "\xF0\x9F\x98\x80" << Encoding::Utf8;
    // "ВЁ" in Windows-1251 is C2 A8, valid UTF-8 for "¨", but reads as
    // Windows-1251, so it stays Windows-1251.
    QTest::newRow("short Windows-1251 that is valid UTF-8")
        << u"ВЁ"_qs << QByteArray("\xC2\xA8") << cp;
    // Windows-1251 "пїЅ" is EF BF BD, UTF-8 for U+FFFD: it would read back
    // as something else, so it is written as UTF-8.
    QTest::newRow("Windows-1251 bytes that read as UTF-8")
        << u"пїЅ"_qs << kBom + u"пїЅ"_qs.toUtf8() << Encoding::Utf8;
}

void TextFileTest::writesAndReadsBackByteForByte() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);

    // Checked in memory first and then through a file, so a failure shows whether the encoding or
    // the file access is at fault.
    const textfile::Encoded encoded = textfile::Encode(text);
    QCOMPARE(encoded.bytes, bytes);
    QCOMPARE(encoded.format.encoding, encoding);

    const QString file = path("roundtrip.txt");
    QCOMPARE(textfile::Write(file, text), encoding);
    QCOMPARE(readBytes(file), bytes);
    Encoding detected{};
    QCOMPARE(textfile::Read(file, &detected), text);
    QCOMPARE(detected, encoding);
}

void TextFileTest::detectsEncodingOnReading_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");

    const auto cp = Encoding::Windows1251;
    const auto utf8 = Encoding::Utf8;
    // Plain ASCII is the same in both encodings; without a mark it counts as Windows-1251.
    QTest::newRow("ASCII") << QByteArray("abc") << "abc" << cp;
    QTest::newRow("Windows-1251 Russian")
        << QByteArray("\xEF\xF0\xE8\xE2\xE5\xF2") << u"привет"_qs << cp;
    QTest::newRow("UTF-8 Russian") << u"привет"_qs.toUtf8() << u"привет"_qs << utf8;
    QTest::newRow("mark, ASCII only") << kBom + "abc"
                                      << "abc" << utf8;
    QTest::newRow("mark alone") << kBom << "" << utf8;
    // D0 begins a two-byte UTF-8 character that never ends, so the whole text is read as
    // Windows-1251, where D0 is "Р".
    QTest::newRow("UTF-8 cut short at end") << QByteArray("ab\xD0") << u"abР"_qs << cp;
    // C0 80 is a two-byte form of U+0000, which UTF-8 forbids. A lenient decoder would accept it
    // and lose both letters.
    QTest::newRow("overlong UTF-8 form") << QByteArray("\xC0\x80") << u"АЂ"_qs << cp;
    QTest::newRow("UTF-8 surrogate") << QByteArray("\xED\xA0\x80") << u"н\u00A0Ђ"_qs << cp;
    QTest::newRow("CR LF, lone CR, lone LF") << QByteArray("a\r\nb\rc\nd") << "a\nb\nc\nd" << cp;
    // The first CR stands alone and the second pairs with the LF, so there are two breaks, not
    // three and not one.
    QTest::newRow("CR then CR LF") << QByteArray("\r\r\n") << "\n\n" << cp;
    QTest::newRow("LF CR is two breaks") << QByteArray("\n\r") << "\n\n" << cp;
    QTest::newRow("breaks in UTF-8") << kBom + "x\ry"
                                     << "x\ny" << utf8;
    // A mark followed by bytes that are not UTF-8: Windows-1251 after the
    // mark, no byte replaced.
    QTest::newRow("UTF-8 mark, Windows-1251 body")
        << kBom + "\xEF\xF0\xE8\xE2\xE5\xF2" << u"привет"_qs << cp;
    const auto utf16 = Encoding::Utf16;
    // The length is given because the bytes contain zeros, at which a plain literal would be cut
    // short. Read in pairs, low byte first: 043F, 000A, 044B.
    QTest::newRow("UTF-16LE mark")
        << QByteArray("\xFF\xFE\x3F\x04\x0A\x00\x4B\x04", 8) << u"п\nы"_qs << utf16;
    QTest::newRow("UTF-16BE mark")
        << QByteArray("\xFE\xFF\x04\x3F\x00\x0D\x00\x0A", 8) << u"п\n"_qs << utf16;
    // Three bytes after the mark cannot be whole UTF-16 units. The mark is dropped and the rest is
    // read as Windows-1251.
    QTest::newRow("UTF-16 mark, odd length")
        << QByteArray("\xFF\xFE\xE0\xE1\xE2") << u"абв"_qs << cp;
    // The last pair, 00 DC, is U+DC00, half of a surrogate pair with no first half. The four bytes
    // after the mark are then read one by one, the zero byte included.
    QTest::newRow("UTF-16 mark, lone surrogate")
        << QByteArray("\xFF\xFE\x3F\x04\x00\xDC", 6) << QString("?\x04") + QChar(0) + u"Ь"_qs << cp;
    // Short texts valid in both: the UTF-8 reading decides. Letters
    // (Cyrillic or Latin) or characters of three bytes are UTF-8; Latin-1
    // signs, C1 controls and other non-letters alone are Windows-1251, a
    // capital letter followed by a sign there.
    const auto cp1251Bytes = [](const QString& text) -> QByteArray {
        // Makes the bytes of a Windows-1251 file from readable text, so a row shows what must come
        // back rather than what a wrong reading would give.
        return QStringEncoder("windows-1251")(text);
    };
    QTest::newRow("UTF-8 Мир") << u"Мир"_qs.toUtf8() << u"Мир"_qs << utf8;
    QTest::newRow("UTF-8 При") << u"При"_qs.toUtf8() << u"При"_qs << utf8;
    QTest::newRow("UTF-8 Ок") << u"Ок"_qs.toUtf8() << u"Ок"_qs << utf8;
    QTest::newRow("UTF-8 Сегодня") << u"Сегодня"_qs.toUtf8() << u"Сегодня"_qs << utf8;
    QTest::newRow("UTF-8 ВЁ") << u"ВЁ"_qs.toUtf8() << u"ВЁ"_qs << utf8;
    QTest::newRow("UTF-8 yo alone") << u"ё"_qs.toUtf8() << u"ё"_qs << utf8;
    QTest::newRow("UTF-8 café") << u"café"_qs.toUtf8() << u"café"_qs << utf8;
    QTest::newRow("UTF-8 ø") << u"ø"_qs.toUtf8() << u"ø"_qs << utf8;
    // The euro sign is no letter, but it takes three bytes, E2 82 AC, and that is enough for
    // UTF-8.
    QTest::newRow("UTF-8 euro sign") << u"5 €"_qs.toUtf8() << u"5 €"_qs << utf8;
    QTest::newRow("UTF-8 letters and a sign") << u"© Мир"_qs.toUtf8() << u"© Мир"_qs << utf8;
    QTest::newRow("ВЁ") << cp1251Bytes(u"ВЁ"_qs) << u"ВЁ"_qs << cp;
    QTest::newRow("ВЁ twice") << cp1251Bytes(u"ВЁ ВЁ"_qs) << u"ВЁ ВЁ"_qs << cp;
    QTest::newRow("В° and В«") << cp1251Bytes(u"В° В«"_qs) << u"В° В«"_qs << cp;
    // The bytes C3 97 are also valid UTF-8 for the multiplication sign. That is no letter, so the
    // Windows-1251 reading stays.
    QTest::newRow("Г× is a sign") << cp1251Bytes(u"Г—"_qs) << u"Г—"_qs << cp;
    // The bytes DF 85 are also valid UTF-8, for U+07C5, a digit of the N'Ko script. A digit does
    // not count as a letter, so this too is Windows-1251.
    QTest::newRow("Я… is a digit") << cp1251Bytes(u"Я…"_qs) << u"Я…"_qs << cp;
    QTest::newRow("C1 control") << QByteArray("\xC2\x90") << u"Вђ"_qs << cp;
    // As UTF-8 the second word would be the Cyrillic letter "и", but the first would be the
    // control character U+0090, and that outweighs the letter.
    QTest::newRow("C1 control beside a letter") << cp1251Bytes(u"Вђ Рё"_qs) << u"Вђ Рё"_qs << cp;
}

void TextFileTest::detectsEncodingOnReading() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    // Starts as an encoding other than the expected one, so a Decode that leaves it unset fails.
    Encoding detected = encoding == Encoding::Utf8 ? Encoding::Windows1251 : Encoding::Utf8;
    QCOMPARE(textfile::Decode(bytes, &detected), text);
    QCOMPARE(detected, encoding);
}

void TextFileTest::everyWindows1251ByteSurvivesReadAndWrite() {
    // All bytes but CR and LF, which are line breaks; 0x98, undefined in
    // Windows-1251, included.
    QByteArray bytes;
    // Starts at 1, so the zero byte is left out as well, and 253 bytes remain. With CR and LF
    // among them the sizes would not match, as breaks are changed on reading and writing.
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            bytes += static_cast<char>(b);
    }
    Encoding detected{};
    const QString text = textfile::Decode(bytes, &detected);
    QCOMPARE(detected, Encoding::Windows1251);
    // One character for each byte: nothing was joined, dropped or replaced by more than one.
    QCOMPARE(text.size(), bytes.size());
    const textfile::Encoded encoded = textfile::Encode(text);
    // A default Format is Windows-1251 without a mark.
    QCOMPARE(encoded.format, Format{});
    QCOMPARE(encoded.bytes, bytes);
    QCOMPARE(textfile::ToConverterBytes(text), bytes);
}

// Each row gives the file as it was, the text saved over it, the bytes expected then, and the
// format expected. The last differs from the first one only where the old format cannot carry the
// new text.
void TextFileTest::keepsTheFormatItWasReadIn_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<Format>("format");

    const Format cp;
    const Format utf8{Encoding::Utf8, false};
    const Format utf8Mark{Encoding::Utf8, true};
    const Format utf16le{Encoding::Utf16, true, false};
    const Format utf16be{Encoding::Utf16, true, true};
    // No mark is added to a file that had none, since its Cyrillic letters are enough to tell it
    // as UTF-8 again.
    QTest::newRow("UTF-8 stays UTF-8")
        << u"Мир"_qs.toUtf8() << u"Мир да\n"_qs << u"Мир да\r\n"_qs.toUtf8() << utf8;
    QTest::newRow("UTF-8 mark stays")
        << kBom + "abc" << u"abc да"_qs << kBom + u"abc да"_qs.toUtf8() << utf8Mark;
    QTest::newRow("UTF-16LE stays")
        << QByteArray("\xFF\xFE\x1C\x04", 4) << u"М\nё"_qs
        << QByteArray("\xFF\xFE\x1C\x04\r\0\n\0\x51\x04", 10) << utf16le;
    // The emoji is U+1F600, beyond 16 bits, so it is written as the pair D83D DE00, each half with
    // its high byte first.
    QTest::newRow("UTF-16BE stays") << QByteArray("\xFE\xFF\x04\x1C", 4) << u"М😀"_qs
                                    << QByteArray("\xFE\xFF\x04\x1C\xD8\x3D\xDE\x00", 8) << utf16be;
    QTest::newRow("Windows-1251 stays")
        << QByteArray("\xCC\xE8\xF0") << u"Мир да"_qs << QByteArray("\xCC\xE8\xF0 \xE4\xE0") << cp;
    // Text the file's encoding cannot hold, or that would read back in
    // another: Windows-1251, else UTF-8 with the mark.
    QTest::newRow("Windows-1251 file, check mark")
        << QByteArray("\xCC\xE8\xF0") << u"Мир ✓"_qs << kBom + u"Мир ✓"_qs.toUtf8() << utf8Mark;
    // In Windows-1251 this text is D0 9C D0 B8 D1 80, exactly the UTF-8 bytes of "Мир". Saved so,
    // it would open as another word.
    QTest::newRow("Windows-1251 file, text that reads as UTF-8")
        << QByteArray("\xCC\xE8\xF0") << u"РњРёСЂ"_qs << kBom + u"РњРёСЂ"_qs.toUtf8() << utf8Mark;
    // Without the mark the sign's bytes C2 A9 would be read as two Windows-1251 characters,
    // because the text has no letter to speak for UTF-8.
    QTest::newRow("UTF-8 file, Latin-1 signs alone get the mark")
        << u"Мир"_qs.toUtf8() << u"© 2024"_qs << kBom + u"© 2024"_qs.toUtf8() << utf8Mark;
}

void TextFileTest::keepsTheFormatItWasReadIn() {
    // Open, edit, save: the file is written in the form it was read in.
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(QByteArray, after);
    QFETCH(Format, format);
    const QString file = path("kept.txt");
    writeBytes(file, before);
    // Starts as UTF-16 with the high byte first, which only one row expects; in the others a Read
    // that leaves it unset would be noticed.
    Format read{Encoding::Utf16, true, true};
    textfile::Read(file, &read);
    // Write returns the format it really used, which the caller has to keep for the next save, as
    // it may not be the one passed in.
    QCOMPARE(textfile::Write(file, text, read), format);
    QCOMPARE(readBytes(file), after);
    Format reread{};
    QCOMPARE(textfile::Read(file, &reread), text);
    QCOMPARE(reread, format);
}

// The converter gets Windows-1251 whatever the text holds. A character outside it becomes a
// decimal reference, where a file would change to UTF-8 instead.
void TextFileTest::converterBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("Russian and euro") << u"Цена 5€"_qs << QByteArray("\xD6\xE5\xED\xE0 5\x88");
    QTest::newRow("no-break space is one byte")
        << QStringLiteral(u"[*]a\u00A0[/list]") << QByteArray("[*]a\xA0[/list]");
    QTest::newRow("check mark") << u"ok ✓!"_qs << QByteArray("ok &#10003;!");
    // The emoji is two QChars, a surrogate pair, but must give one reference with the full number:
    // 0x1F600 is 128512.
    QTest::newRow("emoji is one reference") << u"a😀b"_qs << QByteArray("a&#128512;b");
    QTest::newRow("Latin letter outside Windows-1251") << u"café"_qs << QByteArray("caf&#233;");
    // 9002 QChars become 30003 bytes: 3000 times 1 + 9, then CR LF and one letter. Output space
    // reckoned from the text's length would be too small.
    QTest::newRow("references longer than the text")
        << u"ж😀"_qs.repeated(3000) + u"\nя"_qs
        << QByteArray("\xe6&#128512;").repeated(3000) + "\r\n\xff";
    QTest::newRow("line breaks") << "a\nb\n" << QByteArray("a\r\nb\r\n");
}

void TextFileTest::converterBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(textfile::ToConverterBytes(text), bytes);
}

void TextFileTest::readingMissingFileRaisesReadError() {
    const QString file = path("absent.txt");
    try {
        textfile::Read(file);
        // Reached only if Read raised nothing. QFAIL records the failure and returns, so the
        // checks in the handler cannot be passed over unnoticed.
        QFAIL("no error raised");
    } catch (const FileError& error) {
        QCOMPARE(error.operation(), FileError::Operation::Read);
        QCOMPARE(error.fileName(), file);
        QVERIFY(!error.reason().isEmpty());
        QCOMPARE(error.message(),
                 u"Не удаётся прочитать файл «%1».\n%2"_qs.arg(file, error.reason()));
        // what() must carry the same Russian message in UTF-8, for code that knows only
        // std::exception.
        QCOMPARE(QString::fromUtf8(error.what()), error.message());
    }
}

void TextFileTest::writingIntoMissingFolderRaisesWriteError() {
    // The folder "Program" is missing (a regular file in its place stops
    // even root).
    writeBytes(path("Program"), "x");
    const QString file = path("Program") + "/Temp.txt";
    try {
        textfile::Write(file, "text");
        QFAIL("no error raised");
    } catch (const FileError& error) {
        QCOMPARE(error.operation(), FileError::Operation::Write);
        QCOMPARE(error.fileName(), file);
        QCOMPARE(error.message(),
                 u"Не удаётся записать файл «%1».\n%2"_qs.arg(file, error.reason()));
    }
}

// The old file must survive both a small and a large failed write, and no temporary file may stay
// beside it.
void TextFileTest::failedWriteLeavesOldFileWhole() {
    const QString file = path("Temp.txt");
    writeBytes(file, "old text");
    {
        // A full disk: no file may grow past 1 KiB.
        FileSizeLimit limit(1024);
        // In Windows-1251 each "ж" is one byte, so both texts are over the 1024 allowed: 4000
        // bytes and 100000 bytes.
        QVERIFY_THROWS_EXCEPTION(FileError, textfile::Write(file, QString(4000, u'ж')));
        QVERIFY_THROWS_EXCEPTION(FileError, textfile::Write(file, QString(100000, u'ж')));
    }
    QCOMPARE(readBytes(file), QByteArray("old text"));
    // The pattern also matches names that go on after "Temp.txt", hidden ones included, so a
    // leftover of the failed write would show up in the list.
    QCOMPARE(QDir(dir_.path()).entryList({"Temp.txt*"}, QDir::Files | QDir::Hidden),
             QStringList{"Temp.txt"});
}

void TextFileTest::failedWriteGivesTheSystemsReason_data() {
    QTest::addColumn<wholefile::Durability>("durability");
    QTest::addColumn<int>("size");
    const auto onDisk = wholefile::Durability::OnDisk;
    const auto inPlace = wholefile::Durability::InPlace;
    // Cut short: the first kilobyte is written, then the write fails, and
    // Qt knows only "Unknown error" ("Неизвестная ошибка").
    QTest::newRow("cut short") << onDisk << 100000;
    QTest::newRow("cut short, in place") << inPlace << 100000;
    // Small enough for the file's buffer, so the write call itself may succeed and the error
    // appear only when the buffer is written out. The reason must not be lost on that path either.
    QTest::newRow("cut short in the buffer") << onDisk << 4000;
    QTest::newRow("cut short in the buffer, in place") << inPlace << 4000;
}

void TextFileTest::failedWriteGivesTheSystemsReason() {
    // A full disk or a file-size limit names the system's reason, not Qt's
    // "Unknown error", whatever language Qt speaks.
    QFETCH(wholefile::Durability, durability);
    QFETCH(int, size);
    const QByteArray bytes(size, 'x');
    FileSizeLimit limit(1024);
    try {
        // The function given to Write fills the file and tells by its result whether the bytes
        // were taken; Write turns a failure into a FileError.
        wholefile::Write(
            path("big.txt"), [&](QIODevice& file) { return file.write(bytes) == bytes.size(); },
            durability);
        QFAIL("no error raised");
    } catch (const FileError& error) {
        // strerror answers in the system's language and encoding, so it is asked here as well
        // rather than compared with a fixed text.
        QCOMPARE(error.reason(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
    // There was no big.txt before, so after the failure there must be none, not even a first
    // kilobyte of one. This holds for the in-place write too.
    QCOMPARE(QDir(dir_.path()).entryList({"big.txt*"}, QDir::Files | QDir::Hidden), QStringList());
}

void TextFileTest::newFileIsMadeWithTheUmask_data() {
    QTest::addColumn<wholefile::Durability>("durability");
    QTest::addColumn<int>("mask");
    // Octal, as umasks are written. The row names put the leading 0 back, since number(mask, 8)
    // gives only "77".
    for (const int mask : {077, 022, 027}) {
        const QByteArray name = "umask 0" + QByteArray::number(mask, 8);
        QTest::newRow(name) << wholefile::Durability::OnDisk << mask;
        QTest::newRow(name + ", in place") << wholefile::Durability::InPlace << mask;
    }
}

void TextFileTest::newFileIsMadeWithTheUmask() {
    QFETCH(wholefile::Durability, durability);
    QFETCH(int, mask);
    const QString file = path("new.html");
    // The previous row left this file with its own permissions. Only a newly made file shows what
    // the umask does.
    QFile::remove(file);
    // The umask belongs to the whole process, so it is put back on both ways out, before any check
    // can return from the test.
    const mode_t saved = ::umask(mode_t(mask));
    try {
        wholefile::Write(
            file, [](QIODevice& out) { return out.write("page") == 4; }, durability);
    } catch (...) {
        ::umask(saved);
        throw;
    }
    ::umask(saved);
    struct stat made {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &made), 0);
    // A new file asks for 0666 and the mask takes bits away: 077 leaves 0600, 022 leaves 0644 and
    // 027 leaves 0640. A temporary file's private 0600 must not remain.
    QCOMPARE(made.st_mode & 0777, mode_t(0666 & ~mask));
    QCOMPARE(readBytes(file), QByteArray("page"));
}

void TextFileTest::onlyRegularFilesAreRead_data() {
    QTest::addColumn<QString>("file");
    const QString fifo = path("fifo");
    // Made here and not in the test, since the table is filled once, while the test runs for each
    // row and a second mkfifo on the same name would fail.
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("FIFO") << fifo;
    QTest::newRow("endless device") << QStringLiteral("/dev/zero");
}

void TextFileTest::onlyRegularFilesAreRead() {
    // Without the check the FIFO waits for a writer forever and /dev/zero
    // grows memory until the program dies.
    QFETCH(QString, file);
    try {
        textfile::Read(file);
        QFAIL("no error raised");
    } catch (const FileError& error) {
        QCOMPARE(error.operation(), FileError::Operation::Read);
        QVERIFY(error.message().contains(file));
        QVERIFY(error.reason().contains(u"не обычный файл"_qs));
    }
}

void TextFileTest::tooLargeFileIsRefused() {
    // A sparse file one byte past the limit costs no disk space.
    const QString file = path("huge.txt");
    {
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // resize sets the length without writing data, which is what makes the file sparse. One
        // byte more than the limit is the smallest size that must be refused.
        QVERIFY(huge.resize(wholefile::kMaxReadSize + 1));
    }
    try {
        textfile::Read(file);
        QFAIL("no error raised");
    } catch (const FileError& error) {
        QVERIFY(error.reason().contains(u"слишком велик"_qs));
    }
    // Below the limit the file is read.
    QVERIFY(QFile::resize(file, 1000));
    // The shortened file holds 1000 zero bytes, and each comes back as one character.
    QCOMPARE(textfile::Read(file).size(), 1000);
}

void TextFileTest::aNameThatIsNotUtf8IsSaidToBeSo() {
    // Qt reads such a name with U+FFFD in place of the bytes and can never
    // reach the file: the error says why, not that there is no file.
    const QByteArray raw = QFile::encodeName(path("x")) + "\xFF\xFE.txt";
    // Made with the system call, because a QString cannot carry these bytes. O_EXCL makes it fail
    // if the name is already taken.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    // The name as a file dialog or folder listing in Qt would give it. Encoded again it yields
    // other bytes, so opening it looks for a file that does not exist.
    const QString named = QFile::decodeName(raw);
    try {
        textfile::Read(named);
        QFAIL("no error raised");
    } catch (const FileError& error) {
        QCOMPARE(error.fileName(), named);
        QVERIFY2(error.reason().contains("UTF-8"), qPrintable(error.reason()));
    }
    ::unlink(raw.constData());
}

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TextFileTest)
#include "textfile_test.moc"
