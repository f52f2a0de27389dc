// Spelling over Debian's own Russian and English Hunspell dictionaries: a
// word is wrong only when neither knows it; suggestions in the word's
// alphabet come first; a dictionary in KOI8-R works as one in UTF-8; the
// personal word list survives and is never left cut short.
#include "spell/SpellChecker.h"
#include "TestFiles.h"
#include "platform/FileError.h"
#include "spell/Dictionaries.h"
#include "spell/PersonalWords.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// One checker over the installed Russian and English dictionaries is built once and shared by the
// cases that ask about words or suggestions. Cases that accept words, or need other dictionaries,
// build a checker of their own, so the shared one keeps answering from the dictionaries alone. The
// personal word list is tested apart from any checker, through real files in temporary folders
// that are compared byte for byte.
class SpellCheckerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SpellChecker> checker_;

    // The Russian dictionary re-encoded into KOI8-R, its SET line to match.
    static bool WriteKoi8Dictionary(const QString& folder) {
        for (const char* ext : {".aff", ".dic"}) {
            QProcess iconv;
            // The redirection has to be set before start(); iconv then writes the new file itself
            // and nothing passes through this process.
            iconv.setStandardOutputFile(folder + "/ru_KOI8" + ext);
            iconv.start("iconv", {"-f", "UTF-8", "-t", "KOI8-R",
                                  QString("/usr/share/hunspell/ru_RU") + ext});
            // waitForFinished() is also false when iconv could not be started, and it is asked
            // first because the exit code means something only after the process has ended. A
            // character without a KOI8-R form makes iconv exit with an error, so a partly
            // converted dictionary is not used.
            if (!iconv.waitForFinished(60000) || iconv.exitCode() != 0)
                return false;
        }
        // iconv changes the bytes but not what the file says about itself: the SET line would
        // still name UTF-8 and every Cyrillic entry would be misread.
        QByteArray aff = readBytes(folder + "/ru_KOI8.aff");
        aff.replace("SET UTF-8", "SET KOI8-R");
        writeBytes(folder + "/ru_KOI8.aff", aff);
        // replace() does nothing when the text is not found, so the first bytes are checked to
        // prove the header was really changed.
        return aff.startsWith("SET KOI8-R");
    }

private slots:
    void initTestCase() {
        const QList<DictionaryFiles> found =
            FindDictionaries(DefaultDictionaryFolders(), DefaultDictionaryNames());
        // A failure here ends initTestCase(), and Qt Test then runs none of the cases, so they
        // need not check checker_ for null.
        QCOMPARE(found.size(), 2);  // hunspell-ru and hunspell-en-us are installed
        checker_ = std::make_unique<SpellChecker>(found);
        // The count above says the files were found; this one says they could also be loaded.
        QCOMPARE(checker_->dictionaryCount(), 2);
    }

    void findsOnlyWhatIsThere() {
        QTemporaryDir empty;
        // Three names give two entries: the unknown xx_XX leaves no gap, and the empty folder
        // listed first does not stop the search in the second.
        const QList<DictionaryFiles> found =
            FindDictionaries({empty.path(), "/usr/share/hunspell"}, {"xx_XX", "en_US", "ru_RU"});
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].name, QString("en_US"));
        QCOMPARE(found[0].aff, QString("/usr/share/hunspell/en_US.aff"));
        QCOMPARE(found[1].dic, QString("/usr/share/hunspell/ru_RU.dic"));
        QVERIFY(FindDictionaries({empty.path()}, DefaultDictionaryNames()).isEmpty());
        // A lone .aff is no dictionary.
        writeBytes(empty.filePath("ru_RU.aff"), "SET UTF-8\n");
        // The same call as before the .aff was written, with the same result: without a ru_RU.dic
        // beside it the name is not reported.
        QVERIFY(FindDictionaries({empty.path()}, DefaultDictionaryNames()).isEmpty());
    }

    void wrongOnlyWhenNeitherDictionaryKnowsIt_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("correct");
        QTest::newRow("Russian") << u"молоко"_qs << true;
        QTest::newRow("Russian, inflected") << u"молоком"_qs << true;
        QTest::newRow("Russian, capitalised") << u"Москва"_qs << true;
        QTest::newRow("Russian with ё") << u"ещё"_qs << true;
        QTest::newRow("English") << u"world"_qs << true;
        QTest::newRow("English, capitalised") << u"Hello"_qs << true;
        QTest::newRow("English, apostrophe") << u"don't"_qs << true;
        QTest::newRow("English, typographic apostrophe") << u"don’t"_qs << true;
        QTest::newRow("Russian compound") << u"кто-то"_qs << true;
        QTest::newRow("compound of known parts") << u"интернет-магазин"_qs << true;
        QTest::newRow("Russian typo") << u"ошипка"_qs << false;
        QTest::newRow("English typo") << u"wrold"_qs << false;
        // One unknown part spoils the whole compound, although the other part is a word.
        QTest::newRow("compound with a typo") << u"кто-тоо"_qs << false;
        // The second letter is a Latin p that looks just like the Cyrillic one. Retyping this row
        // in plain Cyrillic would turn it into a correct word and make the case fail.
        QTest::newRow("Latin letter inside a Russian word") << u"пpивет"_qs << false;
    }

    void wrongOnlyWhenNeitherDictionaryKnowsIt() {
        QFETCH(QString, word);
        QFETCH(bool, correct);
        QCOMPARE(checker_->isCorrect(word), correct);
        // The cached answer is the same.
        QCOMPARE(checker_->isCorrect(word), correct);
    }

    void suggestionsInTheWordsAlphabetFirst() {
        QStringList russian = checker_->suggestions(u"ошипка"_qs, 7);
        QVERIFY2(russian.contains(u"ошибка"_qs), qPrintable(russian.join(' ')));
        QVERIFY(russian.size() <= 7);
        // The script is checked on the first entry alone, so suggestions in the other alphabet may
        // still follow. The list cannot be empty here, since the check for the expected word has
        // already passed.
        QCOMPARE(russian.first().front().script(), QChar::Script_Cyrillic);
        // removeDuplicates() returns how many entries it took out, so 0 means there were no
        // repeats; it changes the list, which is why this one is not const.
        QCOMPARE(russian.removeDuplicates(), 0);

        const QStringList english = checker_->suggestions(u"wrold"_qs, 7);
        QVERIFY2(english.contains("world"), qPrintable(english.join(' ')));
        QCOMPARE(english.first().front().script(), QChar::Script_Latin);

        // Seven above was an upper bound; here the limit is below what is on offer, so exactly two
        // must come back.
        QCOMPARE(checker_->suggestions(u"ошипка"_qs, 2).size(), 2);
    }

    void acceptedWordsAreKnown() {
        SpellChecker checker(FindDictionaries(DefaultDictionaryFolders(), {"ru_RU"}));
        QVERIFY(!checker.isCorrect(u"Квилмарк"_qs));  // asked once: the answer is cached
        // accept() has to overrule the "wrong" answer cached by the line above, or the word would
        // stay wrong until the program ends.
        checker.accept(u"Квилмарк"_qs);
        QVERIFY(checker.isCorrect(u"Квилмарк"_qs));
        // Case counts in one direction: a word accepted with a capital does not cover its
        // lower-case form, while the lower-case тудой below also covers Тудой.
        QVERIFY(!checker.isCorrect(u"квилмарк"_qs));  // a capital was meant
        checker.accept(u"тудой"_qs);
        QVERIFY(checker.isCorrect(u"Тудой"_qs));  // at the start of a sentence
    }

    void dictionaryInItsOwnEncoding() {
        QTemporaryDir folder;
        QVERIFY(WriteKoi8Dictionary(folder.path()));
        SpellChecker koi8(FindDictionaries({folder.path()}, {"ru_KOI8"}));
        QCOMPARE(koi8.dictionaryCount(), 1);
        QVERIFY(koi8.isCorrect(u"молоко"_qs));
        // In KOI8-R the letter ё lies apart from the rest of the alphabet, so a conversion that
        // knows just the main range would pass the line before and fail here.
        QVERIFY(koi8.isCorrect(u"ещё"_qs));
        QVERIFY(!koi8.isCorrect(u"ошипка"_qs));
        QVERIFY(koi8.suggestions(u"ошипка"_qs, 7).contains(u"ошибка"_qs));
        // Characters KOI8-R lacks: no such word in it, and no harm.
        QVERIFY(!koi8.isCorrect(u"café"_qs));
        QVERIFY(koi8.suggestions(u"café"_qs, 7).isEmpty());
    }

    void unreadableDictionaryIsLeftOut() {
        QTemporaryDir folder;
        writeBytes(folder.filePath("xx.aff"), "SET NO-SUCH-ENCODING\n");
        writeBytes(folder.filePath("xx.dic"), "1\nword\n");
        // The list is written by hand because FindDictionaries() would leave out the entry whose
        // files do not exist. The first entry fails on its encoding, the second on opening.
        SpellChecker checker({{"xx", folder.filePath("xx.aff"), folder.filePath("xx.dic")},
                              {"gone", folder.filePath("gone.aff"), folder.filePath("gone.dic")}});
        QCOMPARE(checker.dictionaryCount(), 0);
        // The word stands in the rejected .dic, so this shows that nothing of it was taken in.
        // Without dictionaries such a word counts as wrong, so dictionaryCount() is what tells a
        // caller whether checking makes sense.
        QVERIFY(!checker.isCorrect("word"));
    }

    void personalWordsFile() {
        QTemporaryDir folder;
        const QString path = folder.filePath("UserDictionary.txt");
        // A file that does not exist yet is an empty list, not an error.
        QVERIFY(personalwords::Read(path).isEmpty());
        personalwords::Add(path, u"Квилмарк"_qs);
        personalwords::Add(path, u"bbcode"_qs);
        personalwords::Add(path, u"Квилмарк"_qs);
        // The third Add() repeated the first word and left no second line. Words keep the order
        // they were added in, and each line ends in CR LF.
        QCOMPARE(readBytes(path), u"Квилмарк\r\nbbcode\r\n"_qs.toUtf8());
        // Another run added a word meanwhile, with bare line feeds and blanks.
        writeBytes(path, u"Квилмарк\r\nbbcode\n\n  тудой  \n"_qs.toUtf8());
        personalwords::Add(path, u"смайлик"_qs);
        // Reading accepts both line endings, drops the empty line and trims the blanks around
        // тудой. The word from the other run is kept because Add() goes by what the file holds
        // now.
        QCOMPARE(personalwords::Read(path),
                 (QStringList{u"Квилмарк"_qs, "bbcode", u"тудой"_qs, u"смайлик"_qs}));
    }

    void personalWordsFileStaysWholeWhenTheDiskIsFull() {
        QTemporaryDir folder;
        const QString path = folder.filePath("UserDictionary.txt");
        QByteArray before;
        for (int i = 0; i < 200; ++i)
            before += "word" + QByteArray::number(i) + "\r\n";
        writeBytes(path, before);
        {
            // The list is 1690 bytes long (70 + 720 + 900), so a limit of 64 bytes makes any full
            // rewrite fail part of the way. The block keeps the limit to this one call.
            FileSizeLimit full(64);
            QVERIFY_THROWS_EXCEPTION(FileError, personalwords::Add(path, u"новое"_qs));
        }
        QCOMPARE(readBytes(path), before);

        QVERIFY_THROWS_EXCEPTION(FileError,
                                 personalwords::Add(folder.filePath("no/such/folder.txt"), "x"));
    }

    void personalWordsFileHasASizeLimit() {
        // Lines of 9 bytes ("w000000" CR LF) up to 4 bytes short of the limit.
        QTemporaryDir folder;
        const QString path = folder.filePath("UserDictionary.txt");
        QByteArray list;
        for (int i = 0; i < personalwords::kMaxFileSize / 9; ++i)
            list += QByteArray::number(i).rightJustified(6, '0').prepend('w') + "\r\n";
        // Guards the sums below: "ab" with CR LF is 4 bytes and fills the list exactly. If the
        // limit changes and leaves another remainder, this line fails first and says why.
        QCOMPARE(personalwords::kMaxFileSize - list.size(), 4);
        writeBytes(path, list);

        // A word that fills the list to the limit is added and read back.
        personalwords::Add(path, "ab");
        const QByteArray full = list + "ab\r\n";
        QCOMPARE(readBytes(path), full);
        QCOMPARE(personalwords::Read(path).size(), list.size() / 9 + 1);
        // One more is refused with the reason; the list stays as it was.
        try {
            personalwords::Add(path, "c");
            // QFAIL returns from the case, so what follows the try block is reached only after the
            // expected exception.
            QFAIL("no error raised");
        } catch (const FileError& error) {
            // The operation tells the two refusals apart: a word too many is a failed write, while
            // the oversized file further down already fails as a read.
            QCOMPARE(error.operation(), FileError::Operation::Write);
            QVERIFY2(error.reason().contains(u"Список слов полон"_qs), qPrintable(error.reason()));
        }
        QCOMPARE(readBytes(path), full);

        // A list made larger elsewhere is not read, and never rewritten.
        writeBytes(path, full + "d\r\n");
        try {
            personalwords::Read(path);
            QFAIL("no error raised");
        } catch (const FileError& error) {
            QCOMPARE(error.operation(), FileError::Operation::Read);
            QVERIFY2(error.reason().contains(u"слишком велик"_qs), qPrintable(error.reason()));
        }
        // Add() must refuse as well: writing back a list that could not be read would lose the
        // words in it.
        QVERIFY_THROWS_EXCEPTION(FileError, personalwords::Add(path, "e"));
        QCOMPARE(readBytes(path), full + "d\r\n");
    }
};

QTEST_GUILESS_MAIN(SpellCheckerTest)
#include "spellchecker_test.moc"
