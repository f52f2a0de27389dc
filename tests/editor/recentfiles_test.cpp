// The recent files: the list's rules, the form paths take in the settings
// file, and the menu as a writer uses it.
#include "recent/RecentFiles.h"
#include "TestFiles.h"
#include "platform/IniFile.h"
#include "recent/RecentFilesMenu.h"
#include "widgets/ErrorBox.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class RecentFilesTest : public QObject {
    Q_OBJECT

private slots:
    void newestFirstEachOnceAtMostTen() {
        QStringList files;
        // Twelve files go into a list of ten: each new one is put first, so 12 leads, and 1 and 2
        // have dropped off the end, leaving 3 last.
        for (int i = 1; i <= 12; ++i)
            files = WithRecentFile(files, QString("/t/%1.txt").arg(i));
        QCOMPARE(files.size(), 10);
        QCOMPARE(files.first(), QString("/t/12.txt"));
        QCOMPARE(files.last(), QString("/t/3.txt"));
        // Paths are compared by the file they name, not by spelling. The old /t/7.txt gives way to
        // the new entry, which keeps the spelling it came with, so the list stays at ten.
        files = WithRecentFile(files, "/t/./7.txt");  // the same file, written otherwise
        QCOMPARE(files.size(), 10);
        QCOMPARE(files.first(), QString("/t/./7.txt"));
        QCOMPARE(files.count("/t/7.txt"), 0);
    }

    void pathsTheSettingsFileCannotHoldGoAsAddresses_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("asIs");
        QTest::newRow("latin") << "/home/u/letter.txt" << true;
        QTest::newRow("cyrillic") << u"/home/u/письмо.txt"_qs << true;
        QTest::newRow("greek") << u"/home/u/γράμμα.txt"_qs << false;
        QTest::newRow("blanks and percent") << u"/a b/100% ä ✓.txt"_qs << false;
        QTest::newRow("line break") << u"/home/u/a\nb.txt"_qs << false;
        QTest::newRow("carriage return and tab") << u"/home/u/a\rb\tc.txt"_qs << false;
        // What Qt makes of a name with bytes that are not UTF-8.
        QTest::newRow("undecodable bytes") << QFile::decodeName("/home/u/\xff\xfe.txt") << false;
    }
    void pathsTheSettingsFileCannotHoldGoAsAddresses() {
        QFETCH(QString, path);
        QFETCH(bool, asIs);
        const QString stored = StoredRecentPath(path);
        // The asIs column says whether the stored form equals the path. Latin and Cyrillic names
        // stay readable in the file; the others are stored in another form.
        QCOMPARE(stored == path, asIs);
        // Through the settings file and back, the path names the same file.
        QTemporaryDir folder;
        IniFile ini(folder.filePath("BBcode.ini"));
        ini.writeString("Recent", "File1", stored);
        QCOMPARE(RecentPathFromStored(ini.readString("Recent", "File1", {})), path);
    }

    void captionsCarryAltDigits() {
        // The index counts from 0 but the digit from 1, so index 8 shows 9.
        QCOMPARE(RecentFileCaption(0, "/a/b.txt"), QString("&1 /a/b.txt"));
        QCOMPARE(RecentFileCaption(8, "/x"), QString("&9 /x"));
        // The tenth entry has no single digit of its own: it shows 10 with Alt on the 0. An
        // ampersand in the path is doubled, as a menu would otherwise take it for the mark of a
        // shortcut letter.
        QCOMPARE(RecentFileCaption(9, "/R&D.txt"), QString("1&0 /R&&D.txt"));
    }

    void theMenuOpensRemovesAndClears() {
        QTemporaryDir folder;
        const QString kept = folder.filePath("kept.txt");
        const QString gone = folder.filePath("gone.txt");
        writeBytes(kept, "x");
        QStringList messages;
        OverrideErrorBoxForTesting([&](const QString& m) { messages << m; });
        QMenu menu;
        // The first entry names a file that is not created, the second one that exists; the list
        // is passed in its stored form, as the settings file holds it.
        RecentFilesMenu recent(&menu, {StoredRecentPath(gone), StoredRecentPath(kept)}, nullptr);
        QSignalSpy opened(&recent, &RecentFilesMenu::openRequested);
        // Looks the item up by name on each call, because a change of the list can replace the
        // actions and leave an old pointer dangling.
        auto item = [&](const char* name) { return menu.findChild<QAction*>(name); };
        QVERIFY(item("RecentFile1")->text().startsWith("&1 "));
        QVERIFY(item("RecentFile1")->text().endsWith("gone.txt"));

        item("RecentFile2")->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), kept);

        // A missing file gives one message and no openRequested, and its entry leaves the list.
        item("RecentFile1")->trigger();  // no longer there
        QCOMPARE(opened.size(), 1);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains("gone.txt"));
        QCOMPARE(recent.files(), QStringList{kept});
        // Items removed with deleteLater go only when their deletion events are delivered. No
        // event loop runs here, so they are sent by hand; otherwise the lookup by name could still
        // find the old ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(item("RecentFile1")->text().endsWith("kept.txt"));
        QVERIFY(item("RecentFile2") == nullptr);

        // Adding does not check that the file exists; that is found out when the item is chosen.
        recent.add(gone);
        QCOMPARE(recent.files(), (QStringList{gone, kept}));
        item("N_clearrecent")->trigger();
        QVERIFY(recent.files().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!item("N_clearrecent")->isEnabled());
        QCOMPARE(item("N_clearrecent")->text(), u"Очистить список"_qs);
        OverrideErrorBoxForTesting({});
    }

    void aPipeInTheListIsRefusedWithoutWaitingForAWriter() {
        QTemporaryDir folder;
        const QString pipe = folder.filePath("pipe.txt");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QStringList messages;
        OverrideErrorBoxForTesting([&](const QString& m) { messages << m; });
        QMenu menu;
        RecentFilesMenu recent(&menu, {StoredRecentPath(pipe)}, nullptr);
        QSignalSpy opened(&recent, &RecentFilesMenu::openRequested);
        // Opening a pipe for reading blocks until something opens it for writing, and nothing here
        // does. The kind of file therefore has to be found out without such an open, or the test
        // would hang at this call.
        menu.findChild<QAction*>("RecentFile1")->trigger();
        QCOMPARE(opened.size(), 0);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains("pipe.txt"));
        QVERIFY(messages[0].contains(u"не обычный файл"_qs));
        // A refused entry is dropped from the list just as a missing file is.
        QVERIFY(recent.files().isEmpty());
        OverrideErrorBoxForTesting({});
    }
};

QTEST_MAIN(RecentFilesTest)
#include "recentfiles_test.moc"
