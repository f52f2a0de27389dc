// The preview's web page: what it may navigate to. The preview shows a local
// page and never reaches outside the computer on a click: links to other
// places in the page and to local documents and pictures are followed inside
// the window, everything else (web links, mail links) is refused.
#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>

// Whether the preview follows a navigation to target while showing current.
// Programmatic loads (Typed) of local files and of content handed over as
// data are the window's own; anything the page itself asks for must stay
// local.
bool IsPreviewNavigationAllowed(const QUrl& target, QWebEnginePage::NavigationType type,
                                const QUrl& current);

// A script of the preview's own: it runs in the application's world, where
// the page's scripts (which stay off) cannot reach it.
QWebEngineScript ApplicationScript(const QString& name, QWebEngineScript::InjectionPoint at,
                                   const QString& source, bool inSubFrames);

// The text of one of the preview's scripts or style sheets, compiled in from
// editor/preview/web/ ("viewer-look.js", ...).
QString PreviewWebFile(const QString& name);

class PreviewWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    PreviewWebPage(QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // Links meant for a new window stay in this one, under the same rules.
    QWebEnginePage* createWindow(WebWindowType type) override;
};
