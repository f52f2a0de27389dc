#include "platform/RussianQt.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts newer Qt versions moved to a context the installed Russian catalogue
// does not have yet; without these the file dialog's type column reads
// "Folder". Qt's own catalogues, installed after this one, win where they
// carry a text.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        struct Text {
            const char* context;
            const char* source;
            const char16_t* russian;
        };
        static constexpr Text kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", u"Папка"},
            {"QAbstractFileIconProvider", "File Folder", u"Папка"},
            {"QAbstractFileIconProvider", "Drive", u"Диск"},
            {"QAbstractFileIconProvider", "Alias", u"Ярлык"},
            {"QAbstractFileIconProvider", "Shortcut", u"Ярлык"},
            {"QAbstractFileIconProvider", "Unknown", u"Неизвестный"},
        };
        for (const Text& text : kTexts)
            if (qstrcmp(context, text.context) == 0 && qstrcmp(sourceText, text.source) == 0)
                return QString::fromUtf16(text.russian);
        return QString();
    }
};

}  // namespace

void ReadSystemDatesAsRussian() {
    const QByteArray saved = qgetenv("LC_TIME");
    const bool had = qEnvironmentVariableIsSet("LC_TIME");
    const QByteArray all = qgetenv("LC_ALL");
    const bool hadAll = qEnvironmentVariableIsSet("LC_ALL");
    qunsetenv("LC_ALL");
    qputenv("LC_TIME", "ru_RU.UTF-8");
    (void)QLocale::system().name();
    if (had)
        qputenv("LC_TIME", saved);
    else
        qunsetenv("LC_TIME");
    if (hadAll)
        qputenv("LC_ALL", all);
}

bool UseRussianQt(QCoreApplication& app) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    // "qt_ru" gathers the common modules; the rest (the web engine's
    // dialogs among them) have catalogues of their own beside it.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList names = QDir(folder).entryList({QStringLiteral("qt*_ru.qm")}, QDir::Files);
    names.removeAll(QStringLiteral("qt_ru.qm"));
    names.prepend(QStringLiteral("qt_ru.qm"));
    bool any = false;
    for (const QString& name : names) {
        auto* translator = new QTranslator(&app);
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator))
            any = true;
        else
            delete translator;
    }
    return any;
}
