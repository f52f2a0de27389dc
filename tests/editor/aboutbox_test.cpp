// The About box (texts, pictures, links handed to the desktop while the box
// stays open) and the help command (the help document looked up in the
// current directory).
#include "about/AboutBox.h"
#include "help/HelpCommand.h"
#include "help/HelpViewer.h"
#include "platform/DesktopOpener.h"
#include "widgets/Desktop.h"

#include "platform/Addresses.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the next modal box that opens: keeps its text and buttons, presses OK.
struct ModalBoxWatcher {
    // The text and buttons of the box answered last. They stay empty as long as seen is 0.
    QString text;
    QMessageBox::StandardButtons buttons;
    // How many boxes were answered. Poll() does not start itself again after an answer, so one
    // Arm() adds at most 1.
    int seen = 0;

    // Call this before the code that opens the box. The zero timer needs a running event loop, and
    // a box run modally brings its own: Poll() fires inside it, while the call that opened the box
    // is still waiting.
    void Arm() {
        QTimer::singleShot(0, &alive_, [this] { Poll(); });
    }

private:
    // Looks again after 10 ms until the active modal widget is a QMessageBox. Other modal widgets,
    // an AboutBox for one, give a null cast and are left alone.
    void Poll() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++seen;
            text = box->text();
            buttons = box->standardButtons();
            // A box without an OK button is rejected instead, so the code waiting on it goes on
            // and the test ends with a failed comparison rather than hanging.
            box->button(QMessageBox::Ok) != nullptr ? box->button(QMessageBox::Ok)->click()
                                                    : box->reject();
            return;
        }
        QTimer::singleShot(10, &alive_, [this] { Poll(); });
    }

    // Polling ends with the watcher: a box of a later test is not its.
    QObject alive_;
};

}  // namespace

// Tests run against a desktop that only records. init() installs it before each test and each data
// row, and cleanup() takes it away, so no browser or mail program starts and opened_ holds just
// what the current row handed over.
class AboutBoxTest : public QObject {
    Q_OBJECT

private:
    // The addresses in the order they were handed over. An address goes in before the answer is
    // given, so refused ones are here as well.
    QList<QUrl> opened_;
    // The desktop records what it is handed and answers with result.
    void Record(bool result = true) {
        // Only the two openers are set; the other members keep their defaults. A second Record()
        // takes the place of the first, which is how a test turns the success installed by init()
        // into a failure.
        Desktop desktop;
        // The answer is captured by value because the function is called long after Record() has
        // returned.
        desktop.openAddress = [this, result](const QUrl& url) {
            opened_ << url;
            return result;
        };
        desktop.openPage = desktop.openAddress;
        OverrideDesktopForTesting(desktop);
    }

private slots:
    void init() {
        opened_.clear();
        Record();
    }
    // Runs after a failed check too, so one test's desktop does not reach the next.
    void cleanup() { OverrideDesktopForTesting(std::nullopt); }

    // The names are object names, which findChild() looks up. The two host captions come from the
    // address constants and follow a change there; the other texts are spelled out and have to be
    // changed here as well.
    void boxTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("ProductName") << "ProductName" << u"Quillmark для"_qs;
        QTest::newRow("ForumLabel")
            << "ForumLabel" << QString::fromLatin1(addresses::kForumHostCaption);
        QTest::newRow("Version") << "Version" << u"Версия 2.1"_qs;
        QTest::newRow("Comments")
            << "Comments"
            << QStringLiteral(
                   u"Программа для написания сообщений с использованием bbcode "
                   u"и предосмотром во встроенном браузере.");
        QTest::newRow("Label1") << "Label1" << u"Сайт :"_qs;
        QTest::newRow("URLLabel") << "URLLabel"
                                  << QString::fromLatin1(addresses::kAuthorHostCaption);
        QTest::newRow("Label2") << "Label2" << QStringLiteral("E-mail :");
        QTest::newRow("MailLabel1") << "MailLabel1" << QStringLiteral("author@example.net");
        QTest::newRow("MailLabel2") << "MailLabel2" << QStringLiteral("quillmark@example.net");
    }

    // The label's geometry() is in its parent's coordinates and the parent's rect() starts at 0,0,
    // so the two can be compared without mapping.
    void boxTexts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        AboutBox box(nullptr);
        auto* label = box.findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), text);
        // Every text fits the panel it stands in.
        QVERIFY2(label->parentWidget()->rect().contains(label->geometry()), qPrintable(name));
    }

    void boxLayout() {
        QWidget owner;
        // The box is not shown in this test: sizes, flags and texts are read as construction
        // leaves them.
        AboutBox box(&owner);
        QCOMPARE(box.windowTitle(), u"О программе"_qs);
        QCOMPARE(box.size(), QSize(298, 247));
        QVERIFY(box.isModal());
        QVERIFY(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!box.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(box.findChild<QWidget*>("Panel1")->size(), QSize(281, 190));

        auto* ok = box.findChild<QPushButton*>("OKButton");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->size(), QSize(75, 25));
        QVERIFY(ok->isDefault());

        auto* icon = box.findChild<QLabel*>("ProgramIcon");
        QCOMPARE(icon->size(), QSize(51, 51));
        QVERIFY(!icon->pixmap().isNull());
        QCOMPARE(icon->toolTip(), u"Перейти на домашнюю страницу автора программы"_qs);
        auto* site = box.findChild<QLabel*>("SiteImage");
        QCOMPARE(site->size(), QSize(35, 35));
        QVERIFY(!site->pixmap().isNull());
        QVERIFY(site->toolTip().contains(QStringLiteral("example.org")));

        auto* comments = box.findChild<QLabel*>("Comments");
        QVERIFY(comments->wordWrap());
        QCOMPARE(comments->size(), QSize(140, 65));
        // heightForWidth(140) is the height the wrapped text needs at the label's own width. More
        // than 65 would mean that the last line is cut off.
        QVERIFY(comments->heightForWidth(140) <= 65);

        // The forum's name continues the product name's row.
        auto* product = box.findChild<QLabel*>("ProductName");
        auto* forum = box.findChild<QLabel*>("ForumLabel");
        // right() is the last column inside the label, so a forum label starting one pixel after
        // it already passes.
        QVERIFY(forum->x() > product->geometry().right());
        // Same row means that the vertical spans overlap, not that the tops are equal: spans 10 to
        // 25 and 12 to 27 pass, since 12 < 25 and 10 < 27.
        QVERIFY(forum->geometry().top() < product->geometry().bottom() &&
                product->geometry().top() < forum->geometry().bottom());
    }

    void linkOpensItsAddressAndTheBoxStays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QUrl>("address");
        QTest::newRow("ProgramIcon") << "ProgramIcon" << QUrl(addresses::kAuthorHomePage);
        QTest::newRow("URLLabel") << "URLLabel" << QUrl(addresses::kAuthorHomePage);
        QTest::newRow("MailLabel1") << "MailLabel1" << QUrl(addresses::kAuthorMail);
        QTest::newRow("MailLabel2") << "MailLabel2" << QUrl(addresses::kSecondMail);
        QTest::newRow("ForumLabel") << "ForumLabel" << QUrl(addresses::kForumHomePage);
        QTest::newRow("SiteImage") << "SiteImage" << QUrl(addresses::kForumSiteFrontPage);
    }

    // exec() blocks until the box closes, so the clicks come from a zero timer that fires inside
    // its event loop.
    void linkOpensItsAddressAndTheBoxStays() {
        QFETCH(QString, name);
        QFETCH(QUrl, address);
        QWidget owner;
        owner.show();
        // The desktop failing to open a link changes nothing either.
        Record(false);
        AboutBox box(&owner);
        auto* link = box.findChild<QLabel*>(name);
        QVERIFY(link != nullptr);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

        bool visibleAfterClick = false;
        QWidget* modalAfterClick = nullptr;
        // The lambda only notes what it sees. A failed QVERIFY here would leave the lambda before
        // OK is pressed, and exec() would not return; the checks therefore follow after it.
        QTimer::singleShot(0, &box, [&] {
            QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
            visibleAfterClick = box.isVisible();
            // Still being the active modal widget shows that no message box went up over the About
            // box when the desktop refused the link.
            modalAfterClick = QApplication::activeModalWidget();
            QTest::mouseClick(box.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        });
        QCOMPARE(box.exec(), int(QDialog::Accepted));

        // The whole list is compared, so a link opened twice fails like a wrong address.
        QCOMPARE(opened_, QList<QUrl>{address});
        QVERIFY(visibleAfterClick);
        QCOMPARE(modalAfterClick, &box);
        QVERIFY(!box.isVisible());
    }

    void enterClosesTheBox() {
        AboutBox box(nullptr);
        // The key goes to the box and not to the button: QDialog passes Return on to its default
        // button, which boxLayout() checks to be OK.
        QTimer::singleShot(0, &box, [&] { QTest::keyClick(&box, Qt::Key_Return); });
        QCOMPARE(box.exec(), int(QDialog::Accepted));
        QVERIFY(opened_.isEmpty());
    }

    // The first opening centres the box on its owner, give or take 2 pixels. Later openings have
    // to keep the place the user moved it to.
    void placement() {
        QWidget owner;
        owner.setGeometry(100, 80, 600, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        AboutBox box(&owner);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(qAbs(box.frameGeometry().center().x() - owner.frameGeometry().center().x()) <= 2);
        QVERIFY(qAbs(box.frameGeometry().center().y() - owner.frameGeometry().center().y()) <= 2);

        // A shift of 30 and 20 pixels is well beyond the tolerance, so a box that centred itself
        // again would be noticed. accept() hides the box, and the same object is shown once more.
        const QPoint moved = box.pos() + QPoint(30, -20);
        box.move(moved);
        box.accept();
        box.show();
        QCOMPARE(box.pos(), moved);
    }

    // "opens" means that the desktop was asked, not that it succeeded. In the last row it is asked
    // first and refuses, and then the program's own viewer takes over. With the file missing it is
    // not asked at all and a message appears.
    void helpCommand_data() {
        QTest::addColumn<bool>("helpPresent");
        QTest::addColumn<bool>("openerSucceeds");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("reports");
        QTest::addColumn<bool>("ownViewer");
        QTest::newRow("present") << true << true << true << false << false;
        QTest::newRow("missing") << false << true << false << true << false;
        QTest::newRow("nothing can open it") << true << false << true << false << true;
    }

    void helpCommand() {
        QFETCH(bool, helpPresent);
        QFETCH(bool, openerSucceeds);
        QFETCH(bool, opens);
        QFETCH(bool, reports);
        QFETCH(bool, ownViewer);
        QTemporaryDir startDir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(startDir.path()));
        const QString helpPath = QDir(startDir.path()).filePath(QStringLiteral("Help.html"));
        if (helpPresent) {
            // The file object ends with this block, which flushes the document to disk before the
            // command looks for it.
            QFile help(helpPath);
            QVERIFY(help.open(QIODevice::WriteOnly));
            help.write(QStringLiteral(u"<html><head><meta charset=\"utf-8\">"
                                      u"<title>Справка Quillmark</title></head>"
                                      u"<body><a href=\"#end\">В конец</a><p>Начало</p>"
                                      u"<h2 id=\"end\">Конец</h2></body></html>")
                           .toUtf8());
        }

        QWidget owner;
        ModalBoxWatcher watcher;
        watcher.Arm();
        Record(openerSucceeds);
        OpenHelpFile(&owner);
        // The current directory belongs to the whole process. It is put back before the checks,
        // because a failed one returns at once and would leave later tests in a deleted folder.
        QDir::setCurrent(previous);

        auto* viewer = owner.findChild<HelpViewer*>();
        QCOMPARE(viewer != nullptr, ownViewer);
        if (ownViewer) {
            QVERIFY(viewer->isVisible());
            QVERIFY(viewer->isWindow());
            QCOMPARE(viewer->windowTitle(), QStringLiteral(u"Справка Quillmark"));
            QVERIFY(viewer->toPlainText().contains(QStringLiteral(u"Конец")));
            // A second help command reuses the window.
            QVERIFY(QDir::setCurrent(startDir.path()));
            Record(false);
            OpenHelpFile(&owner);
            QDir::setCurrent(previous);
            QCOMPARE(owner.findChildren<HelpViewer*>().size(), 1);
        }

        // In the viewer row the second command has added a second entry, so the first address is
        // compared and not the list.
        QCOMPARE(opened_.isEmpty(), !opens);
        if (opens)
            QCOMPARE(opened_.constFirst(),
                     QUrl::fromLocalFile(QFileInfo(helpPath).absoluteFilePath()));
        if (reports) {
            QTRY_COMPARE(watcher.seen, 1);
            QCOMPARE(watcher.text, u"Файл справки не найден!"_qs);
            QCOMPARE(watcher.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        } else {
            // An error box is modal: shown, it would have been answered
            // before the command returned.
            QCOMPARE(watcher.seen, 0);
        }
    }

    void helpInTheProgramFolderIsNotFoundFromElsewhere() {
        // Looked up by its bare name: a help document elsewhere is no help.
        QTemporaryDir programDir, startDir;
        // Opening for writing creates the file; it stays empty, since only its being there
        // matters. The current directory below is the other, empty folder.
        QFile help(QDir(programDir.path()).filePath(QStringLiteral("Help.html")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(startDir.path()));
        ModalBoxWatcher watcher;
        watcher.Arm();
        OpenHelpFile(nullptr);
        QDir::setCurrent(previous);
        QVERIFY(opened_.isEmpty());
        QCOMPARE(watcher.seen, 1);
    }

    // Whether xdg-open would find a program for a page, with stand-ins for
    // xdg-mime and the browser on the search path.
    void xdgPageHandler_data() {
        QTest::addColumn<QByteArray>("mimeDefault");
        QTest::addColumn<bool>("wwwBrowser");
        QTest::addColumn<QByteArray>("browserVariable");
        QTest::addColumn<bool>("expected");
        // Each source of a browser is tried alone, which shows that any one of them is enough.
        QTest::newRow("registered program")
            << QByteArray("firefox-esr.desktop") << false << QByteArray() << true;
        // Here xdg-mime ends with success but prints nothing: the empty answer counts, not the
        // exit status.
        QTest::newRow("nothing at all") << QByteArray() << false << QByteArray() << false;
        QTest::newRow("x-www-browser") << QByteArray() << true << QByteArray() << true;
        QTest::newRow("BROWSER") << QByteArray() << false << QByteArray("lynx") << true;
    }

    void xdgPageHandler() {
        QFETCH(QByteArray, mimeDefault);
        QFETCH(bool, wwwBrowser);
        QFETCH(QByteArray, browserVariable);
        QFETCH(bool, expected);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // The file is closed before it is made executable and run: its text must be on disk, and
        // Linux refuses to execute a file still open for writing.
        const auto script = [&](const QString& name, const QByteArray& body) {
            QFile file(bin.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + body + "\n");
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        };
        script(QStringLiteral("xdg-mime"),
               mimeDefault.isEmpty() ? QByteArray("exit 0") : "echo " + mimeDefault);
        if (wwwBrowser)
            script(QStringLiteral("x-www-browser"), "exit 0");
        const QByteArray savedPath = qgetenv("PATH");
        const QByteArray savedBrowser = qgetenv("BROWSER");
        // The search path holds just the temporary folder, so programs installed on the machine
        // cannot change the result. The scripts still run, as /bin/sh is an absolute path and echo
        // and exit are built into the shell.
        qputenv("PATH", QFile::encodeName(bin.path()));
        // Set even when the row's value is empty, so that the machine's own BROWSER does not
        // count.
        qputenv("BROWSER", browserVariable);
        const bool found = XdgHasPageHandler();
        qputenv("PATH", savedPath);
        qputenv("BROWSER", savedBrowser);
        QCOMPARE(found, expected);
    }
};

QTEST_MAIN(AboutBoxTest)
#include "aboutbox_test.moc"
