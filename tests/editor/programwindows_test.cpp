// The program's windows as created together: the main window's requests
// reach the other windows, and the preview window gives the preview button
// back when it closes.
#include "mainwindow/ProgramWindows.h"
#include "TestFiles.h"
#include "about/AboutBox.h"
#include "mainwindow/MainWindow.h"
#include "palette/PaletteWindow.h"
#include "platform/ProgramFolder.h"
#include "preview/PreviewController.h"
#include "preview/PreviewPage.h"
#include "preview/PreviewWindow.h"
#include "preview/WebEngineEnvironment.h"
#include "reference/ReferenceWindow.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/resource.h>
#include <memory>

namespace {

QString DebugRect(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class ProgramWindowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir programDir_;
    QStringList errors_;
    std::unique_ptr<ProgramWindows> windows_;

    template <typename T>
    T* Find(QWidget* window, const char* name) {
        T* control = window->findChild<T*>(name);
        if (control == nullptr)
            qWarning("no control %s", name);
        return control;
    }

private slots:
    void initTestCase() {
        QVERIFY(programDir_.isValid());
        const QString source = QStringLiteral(QUILLMARK_SOURCE_DIR "/data/Program");
        QDir program(programDir_.filePath("Program"));
        QVERIFY(program.mkpath("."));
        for (const char* file :
             {"Proimg_default.mlt", "Proimg_all.mlt", "BBcodeHelp.mlt", "palette.mlt", "css_2.css"})
            QVERIFY(QFile::copy(source + u'/' + QLatin1String(file), program.filePath(file)));
        programfolder::OverrideForTesting(programDir_.path());
        OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
    }

    void init() {
        errors_.clear();
        windows_ = std::make_unique<ProgramWindows>();
        windows_->main->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows_->main.get()));
    }

    void cleanup() {
        windows_.reset();
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
    }

    void cleanupTestCase() {
        OverrideErrorBoxForTesting({});
        programfolder::OverrideForTesting({});
    }

    void colourButtonOpensThePalette() {
        QVERIFY(windows_->palette->isHidden());
        Find<QToolButton>(windows_->main.get(), "ToolButton12")->click();
        QVERIFY(windows_->palette->isVisible());
    }

    void labelsOpenTheReferenceWindow_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::newRow("all smileys") << "AllSmailesLabel" << u"Смайлы форума"_qs;
        QTest::newRow("BB-code help") << "BBcodeHelpLabel" << u"BB-коды форума"_qs;
    }

    void labelsOpenTheReferenceWindow() {
        QFETCH(QString, label);
        QFETCH(QString, title);
        auto* link = Find<QLabel>(windows_->main.get(), qPrintable(label));
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QVERIFY(windows_->reference->isVisible());
        QCOMPARE(windows_->reference->windowTitle(), title);
    }

    void aboutItemOpensTheAboutBox() {
        bool shown = false;
        QTimer::singleShot(0, windows_->about.get(), [&] {
            shown = windows_->about->isVisible();
            windows_->about->accept();
        });
        Find<QAction>(windows_->main.get(), "N_about")->trigger();
        QVERIFY(shown);
    }

    // The all-smileys window opens as the preview window does: beside the
    // main window and off its text where the screen has room, centred where
    // not; never at the screen's corner over the main window. Moved, it
    // opens again where it was left.
    void referenceWindowOpensAwayFromTheText() {
        MainWindow* main = windows_->main.get();
        const QRect screen = main->screen()->availableGeometry();
        main->move(screen.topLeft() + QPoint(10, 10));
        QTRY_COMPARE(main->pos(), screen.topLeft() + QPoint(10, 10));
        ReferenceWindow* reference = windows_->reference.get();
        reference->openAllSmileys();
        QVERIFY(QTest::qWaitForWindowExposed(reference));
        const QRect text = main->frameAndText().second;
        const QRect placed = reference->frameGeometry();
        QVERIFY2(screen.contains(placed), qPrintable(DebugRect(placed)));
        // Before its first show the frame round the window is not yet known.
        const bool centred = (placed.center() - screen.center()).manhattanLength() <= 10;
        QVERIFY2(!placed.intersects(text) || centred,
                 qPrintable(DebugRect(placed) + " on " + DebugRect(screen) + ", text " +
                            DebugRect(text)));
        QVERIFY(placed.topLeft() != screen.topLeft());

        reference->move(placed.topLeft() + QPoint(5, 7));
        const QPoint moved = reference->pos();
        reference->close();
        reference->openBBcodeHelp();
        QVERIFY(QTest::qWaitForWindowExposed(reference));
        QCOMPARE(reference->pos(), moved);
        reference->close();
    }

    void previewButtonIsOffWhileThePreviewIsOpen() {
        auto* previewButton = Find<QPushButton>(windows_->main.get(), "PreviewBtn");
        QSignalSpy loaded(windows_->previews->window(), &PreviewWindow::documentLoaded);
        previewButton->click();
        // The window comes with the page loaded, not before.
        QVERIFY(loaded.wait(60000) || !loaded.isEmpty());
        QVERIFY(windows_->previews->window()->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(windows_->previews->window()));
        QVERIFY(!previewButton->isEnabled());

        Find<QToolButton>(windows_->previews->window(), "CloseBtn")->click();
        QVERIFY(windows_->previews->window()->isHidden());
        QTRY_VERIFY(QApplication::activeWindow() != windows_->previews->window());
        QVERIFY(previewButton->isEnabled());
    }

    void previewCommandRefreshesTheOpenPreview() {
        auto* memo = windows_->main->findChild<MemoEdit*>("Memo");
        memo->setText("first");
        QSignalSpy loaded(windows_->previews->window(), &PreviewWindow::documentLoaded);
        Find<QAction>(windows_->main.get(), "N_preview")->trigger();
        // The page is written at once; the window comes a moment later.
        QVERIFY(readBytes(PreviewPageFile()).contains("first"));
        QVERIFY(windows_->previews->window()->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(windows_->previews->window()->isVisible(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 60000);
        // Open already: F5 refreshes it in place with the text as it is now.
        windows_->previews->window()->setLivePreview(false);
        memo->setText("second");
        const int loads = loaded.count();
        Find<QAction>(windows_->main.get(), "N_preview")->trigger();
        QVERIFY(readBytes(PreviewPageFile()).contains("second"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > loads, 60000);
        QVERIFY(windows_->previews->window()->isVisible());
    }

    void anUnwritableSettingsFileIsToldOnceAtExit() {
        // Each window saves what it keeps as the program ends; a settings
        // file that cannot be written is one message, not one per window.
        const QString ini = programDir_.filePath("BBcode.ini");
        QFile::remove(ini);
        QVERIFY(QDir().mkpath(ini));
        const auto removed = qScopeGuard([&] { QDir(ini).removeRecursively(); });
        windows_->main->move(windows_->main->pos() + QPoint(7, 5));  // something to save
        windows_.reset();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains(ini));
        errors_.clear();
    }

    void previewOutOfMemoryKeepsTheText() {
        if (!kAddressSpaceLimitsWork)
            QSKIP("no address-space limit under AddressSanitizer");
        auto* memo = windows_->main->findChild<MemoEdit*>("Memo");
        // Smileys grow to pictures about fifteen times their size; the page is
        // written a line at a time, so it takes one long line to run out.
        const QString text = QString(":) ").repeated(300000) + "\nend";
        memo->setText(text);
        {
            // Memory runs out past this much address space.
            const ResourceLimit limit(RLIMIT_AS, CurrentVirtualMemory() + (rlim_t(8) << 20));
            QVERIFY(limit.set());
            Find<QPushButton>(windows_->main.get(), "PreviewBtn")->click();
        }
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_[0].contains(u"Недостаточно памяти"_qs), qPrintable(errors_[0]));
        errors_.clear();
        QCOMPARE(memo->text(), text);
        // No opening is due: the window is not merely late.
        auto* opening = windows_->previews->window()->findChild<QTimer*>("PreviewOpenDelay");
        QVERIFY(opening != nullptr);
        QVERIFY(!opening->isActive());
        QVERIFY(windows_->previews->window()->isHidden());
    }
};

int main(int argc, char** argv) {
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    ProgramWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "programwindows_test.moc"
