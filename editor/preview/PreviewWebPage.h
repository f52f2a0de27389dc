// The preview's web page: what it may navigate to. The preview shows what the
// program loads into it and nothing else: a link followed, a form sent, a
// <meta http-equiv="refresh"> (to another address or to the page itself) or
// a frame in the message goes nowhere, whatever its address (web, mail,
// file:, the autosave beside the page). Only a jump to an anchor of the page
// on view is followed. Links open nowhere, inside the window or outside it.
#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>

// Whether the preview follows a navigation of its main frame to target while
// showing current. Programmatic loads (Typed) of local files and of content
// handed over as data are the program's own; of what the page asks for
// itself only a jump within the document on view is followed.
bool IsPreviewNavigationAllowed(const QUrl& target, QWebEnginePage::NavigationType type,
                                const QUrl& current);

// A script of the preview's own: it runs in the application's world, where
// the page's scripts (which stay off) cannot reach it.
QWebEngineScript ApplicationScript(const QString& name, QWebEngineScript::InjectionPoint at,
                                   const QString& source, bool inSubFrames);

// The text of one of the preview's scripts or style sheets, compiled in from
// editor/preview/web/ ("viewer-look.js", ...).
QString PreviewWebFile(const QString& name);

// A script that calls the page's lines object (web/page-lines.js, made
// first where the page has none yet): call is the method and its arguments,
// "show(3, 0.5)".
QString PageLinesCall(const QString& call);

class PreviewWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    PreviewWebPage(QWebEngineProfile* profile, QObject* parent);

signals:
    // The page asked to go to url and stayed where it was.
    void navigationRefused(const QUrl& url);
    // The refused navigation was the page's own: the engine ends it as a
    // failed load (loadFinished(false)) of its own.
    void mainFrameLoadRefused();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // No new window either: links meant for one go nowhere.
    QWebEnginePage* createWindow(WebWindowType type) override;
};
