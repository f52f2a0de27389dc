// Drives the installed program from inside, as a user would, without a hook
// in the program: preloaded into it (LD_PRELOAD), it waits for the main
// window, notes the text the editor starts with, types, presses the preview
// button, looks at the page the preview window shows, and closes the main
// window. What it saw goes to the file named by QM_DRIVER_REPORT, one
// "key=value" a line; the text to type comes from QM_DRIVER_TYPE (UTF-8).
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kGiveUpMs = 120000;

QWidget* TopLevel(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(name))
            return widget;
    return nullptr;
}

class Driver : public QObject {
public:
    Driver() : report_(QString::fromLocal8Bit(qgetenv("QM_DRIVER_REPORT"))) {}

    void Start() {
        // Whatever happens, the run ends.
        QTimer::singleShot(kGiveUpMs, [] {
            std::fputs("driver: gave up waiting\n", stderr);
            std::_Exit(4);
        });
        WaitFor([] { return TopLevel("Form1") != nullptr && TopLevel("Form1")->isVisible(); },
                [this] { Type(); });
    }

private:
    QFile report_;

    void Note(const QByteArray& key, const QByteArray& value) {
        if (!report_.isOpen() && !report_.open(QIODevice::WriteOnly | QIODevice::Append))
            Fail("cannot write the report");
        report_.write(key + '=' + value + '\n');
        report_.flush();
    }

    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "driver: %s\n", what);
        std::_Exit(3);
    }

    template <typename Ready, typename Then>
    void WaitFor(Ready ready, Then then) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [timer, ready, then] {
            if (!ready())
                return;
            timer->deleteLater();
            timer->stop();
            then();
        });
        timer->start(100);
    }

    void Type() {
        QWidget* main = TopLevel("Form1");
        auto* memo = main->findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
        auto* preview = main->findChild<QAbstractButton*>(QStringLiteral("PreviewBtn"));
        if (memo == nullptr || preview == nullptr)
            Fail("no editor or preview button");
        Note("start_text", memo->toPlainText().toUtf8().toPercentEncoding());
        const QString text = QString::fromUtf8(qgetenv("QM_DRIVER_TYPE"));
        if (text.isEmpty()) {
            main->close();
            return;
        }
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        // Key by key, as the keyboard delivers typed text.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(memo, &press);
            QCoreApplication::sendEvent(memo, &release);
        }
        preview->click();
        WaitFor([] { return TopLevel("Form4") != nullptr && TopLevel("Form4")->isVisible(); },
                [this] { WatchPreview(); });
    }

    void WatchPreview() {
        auto* view = TopLevel("Form4")->findChild<QWebEngineView*>(QStringLiteral("HTMLpreview"));
        if (view == nullptr)
            Fail("no preview viewer");
        // The page is laid out once its pictures are in; ask until they are.
        WaitFor(
            [this, view] {
                Ask(view->page(),
                    "document.images.length > 0 && document.images[0].complete && "
                    "document.images[0].naturalWidth > 0 ? "
                    "getComputedStyle(document.querySelector('.quotetop')).backgroundColor : ''");
                return !answer_.isEmpty();
            },
            [this] {
                Note("quote_background", answer_.toUtf8());
                Note("page_url",
                     TopLevel("Form4")->findChild<QWebEngineView*>()->page()->url().toEncoded());
                TopLevel("Form4")->close();
                TopLevel("Form1")->close();
            });
    }

    void Ask(QWebEnginePage* page, const char* script) {
        page->runJavaScript(QString::fromLatin1(script), QWebEngineScript::ApplicationWorld,
                            [this](const QVariant& value) { answer_ = value.toString(); });
    }

    QString answer_;
};

void StartDriver() {
    // Called while the application object is being made; it is whole once
    // the event loop runs.
    auto* driver = new Driver;
    driver->setParent(QCoreApplication::instance());
    QTimer::singleShot(0, driver, [driver] {
        // The preload reaches the web engine's helper processes too; only
        // the editor is driven.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
            driver->Start();
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)
