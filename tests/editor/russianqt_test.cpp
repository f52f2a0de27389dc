// Qt's own texts in Russian: the standard buttons of every dialog and the
// locale the dialogs format sizes and dates with.
#include "platform/RussianQt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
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
};

QTEST_MAIN(RussianQtTest)
#include "russianqt_test.moc"
