// The program's windows as created together: the main window's requests
// reach the other windows, and the preview window gives the preview button
// back when it closes.
#include "Main/ProgramWindows.h"
#include "About/About.h"
#include "AllSmiel/AllSmiel.h"
#include "Browser/Browser.h"
#include "Browser/WebEngineEnvironment.h"
#include "Main/Main.h"
#include "Palette/Palette.h"
#include "platform/ProgramFolder.h"
#include "widgets/ErrorBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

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
        // The palette is named from the current directory.
        QDir::setCurrent(programDir_.path());
        SetErrorBoxHandlerForTesting([this](const QString& message) { errors_ << message; });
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
        SetErrorBoxHandlerForTesting({});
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

    void previewButtonIsOffWhileThePreviewIsOpen() {
        auto* previewButton = Find<QPushButton>(windows_->main.get(), "PreviewBtn");
        QSignalSpy loaded(windows_->preview.get(), &PreviewWindow::documentLoaded);
        previewButton->click();
        // The window comes with the page loaded, not before.
        QVERIFY(loaded.wait(60000) || !loaded.isEmpty());
        QVERIFY(windows_->preview->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(windows_->preview.get()));
        QVERIFY(!previewButton->isEnabled());

        Find<QToolButton>(windows_->preview.get(), "CloseBtn")->click();
        QVERIFY(windows_->preview->isHidden());
        QTRY_VERIFY(QApplication::activeWindow() != windows_->preview.get());
        QVERIFY(previewButton->isEnabled());
    }
};

int main(int argc, char** argv) {
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    ProgramWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "programwindows_test.moc"
