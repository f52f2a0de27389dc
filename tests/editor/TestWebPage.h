// Questions a test asks the preview's web page, waiting for the answer.
#pragma once

#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>

// The web engine answers within this, or the test goes on without it.
constexpr int kWebAnswerTimeoutMs = 60000;

// Runs a script beside the page's own scripts (which are off in the preview),
// so the test can look at the laid-out document.
inline QVariant Evaluate(QWebEnginePage* page, const QString& script) {
    QVariant value;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& result) {
        value = result;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kWebAnswerTimeoutMs))
        qWarning("the web engine did not answer");
    return value;
}
