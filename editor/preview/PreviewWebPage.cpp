#include "preview/PreviewWebPage.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

bool IsPreviewNavigationAllowed(const QUrl& target, QWebEnginePage::NavigationType type,
                                const QUrl& current) {
    if (type == QWebEnginePage::NavigationTypeTyped) {
        const QString scheme = target.scheme().toLower();
        return target.isLocalFile() || scheme == QLatin1String("data") ||
               scheme == QLatin1String("about");
    }
    // A jump to an anchor of the document on view: no load, no reload.
    return target.hasFragment() && type != QWebEnginePage::NavigationTypeReload &&
           type != QWebEnginePage::NavigationTypeFormSubmitted &&
           target.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment);
}

QWebEngineScript ApplicationScript(const QString& name, QWebEngineScript::InjectionPoint at,
                                   const QString& source, bool inSubFrames) {
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(at);
    script.setRunsOnSubFrames(inSubFrames);
    script.setSourceCode(source);
    return script;
}

// Outside any namespace, as Qt's resource initialisation asks: the files are
// compiled into a static library, where nothing else would keep them.
static void InitPreviewResources() {
    Q_INIT_RESOURCE(preview);
}

QString PreviewWebFile(const QString& name) {
    static const bool initialised = (InitPreviewResources(), true);
    Q_UNUSED(initialised);
    // Decoded once: the place scripts go with every live refresh.
    static QHash<QString, QString> decoded;
    if (const auto known = decoded.constFind(name); known != decoded.cend())
        return *known;
    QFile file(QStringLiteral(":/preview/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("preview resource %s missing", qPrintable(name));
    return decoded.insert(name, QString::fromUtf8(file.readAll())).value();
}

QString PageLinesCall(const QString& call) {
    return PreviewWebFile(QStringLiteral("page-lines.js")) +
           QStringLiteral("window[Symbol.for('quillmark.lines')].") + call;
}

PreviewWebPage::PreviewWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // Pictures of [img] tags live on the web.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // Otherwise a mail link would start the desktop's mail program.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // Pages and dropped files without a declared character set are the
    // forum's Windows-1251.
    s->setDefaultTextEncoding(QStringLiteral("windows-1251"));
    // For documents without a style sheet of their own: 14 points on a
    // 96 dpi screen.
    s->setFontFamily(QWebEngineSettings::StandardFont, QStringLiteral("Times New Roman"));
    s->setFontFamily(QWebEngineSettings::SerifFont, QStringLiteral("Times New Roman"));
    s->setFontFamily(QWebEngineSettings::FixedFont, QStringLiteral("Courier New"));
    s->setFontSize(QWebEngineSettings::DefaultFontSize, 19);
    setBackgroundColor(Qt::white);

    // A click on a link that leaves the computer does nothing (see the
    // script). It runs in the
    // application's world, so the page's own scripts (which stay off) cannot undo it.
    scripts().insert(ApplicationScript(QStringLiteral("outside-link-guard"),
                                       QWebEngineScript::DocumentCreation,
                                       PreviewWebFile(QStringLiteral("outside-link-guard.js")),
                                       /*inSubFrames=*/true));
}

bool PreviewWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                             bool isMainFrame) {
    // A frame in the message is a navigation of its own: it loads nothing.
    if (isMainFrame && IsPreviewNavigationAllowed(url, type, this->url()))
        return true;
    if (isMainFrame)
        emit mainFrameLoadRefused();
    emit navigationRefused(url);
    return false;
}

namespace {

// Stands in for a new window just long enough to learn where it was meant to
// go, which it refuses as the preview's own page would.
class NewWindowCatcher : public QWebEnginePage {
public:
    NewWindowCatcher(QWebEngineProfile* profile, PreviewWebPage* preview)
        : QWebEnginePage(profile, preview), preview_(preview) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        emit preview_->navigationRefused(url);
        deleteLater();
        return false;
    }

private:
    PreviewWebPage* preview_;
};

}  // namespace

QWebEnginePage* PreviewWebPage::createWindow(WebWindowType) {
    return new NewWindowCatcher(profile(), this);
}
