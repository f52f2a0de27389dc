// Qt's own texts in Russian: the standard buttons of every dialog and the
// locale the dialogs format sizes and dates with.
#include "platform/RussianQt.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class RussianQtTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(UseRussianQt(*qApp)); }

    void defaultLocaleIsRussian() { QCOMPARE(QLocale().language(), QLocale::Russian); }

    void standardButtonsSpeakRussian_data() {
        QTest::addColumn<QDialogButtonBox::StandardButton>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancel") << QDialogButtonBox::Cancel << QStringLiteral(u"Отмена");
        QTest::newRow("save") << QDialogButtonBox::Save << QStringLiteral(u"Сохранить");
        QTest::newRow("open") << QDialogButtonBox::Open << QStringLiteral(u"Открыть");
    }

    void standardButtonsSpeakRussian() {
        QFETCH(QDialogButtonBox::StandardButton, button);
        QFETCH(QString, text);
        QDialogButtonBox box(button);
        QCOMPARE(box.button(button)->text().remove(u'&'), text);
    }

    // The context menu a line edit (the dialogs' file name box) builds.
    void builtInContextMenuSpeaksRussian() {
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text().remove(u'&').section(u'\t', 0, 0);
        QVERIFY2(texts.contains(QStringLiteral(u"Копировать")), qPrintable(texts.join(u'|')));
    }

    // The file dialog's type column and its dates: "Folder" and "Dec" came
    // through in English while only part of Qt's texts was Russian.
    void fileDialogColumnsSpeakRussian() {
        QTemporaryDir dir;
        QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(dir.path())), QStringLiteral(u"Папка"));
        const QDateTime december(QDate(2026, 12, 18), QTime(6, 5));
        const QString date = QLocale::system().toString(december, QLocale::ShortFormat);
        QVERIFY2(!date.contains(u"Dec"), qPrintable(date));
        QVERIFY2(date.contains(u"18.12") || date.contains(u"дек"), qPrintable(date));
    }

    // A module outside the "qt_ru" bundle: the web engine's own texts.
    void webEngineCatalogueLoaded() {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFileInfo::exists(folder + QStringLiteral(u"/qtwebengine_ru.qm")))
            QSKIP("no Russian catalogue of the web engine installed");
        // "Back" of the page's context menu ("Назад").
        QCOMPARE(QCoreApplication::translate("RenderViewContextMenuQt", "Back"),
                 QStringLiteral(u"Назад"));
    }
};

// As the program does: the system locale is read as Russian before the
// application object exists.
int main(int argc, char** argv) {
    ReadSystemDatesAsRussian();
    QApplication app(argc, argv);
    RussianQtTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "russianqt_test.moc"
