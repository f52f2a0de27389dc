// The all-smileys and BB-code help window: one viewer that shows either the
// table of all the forum's smileys or the BB-code help. A click on a link
// writes its target into the editor. The window keeps its normal, minimised
// or maximised state in the settings file from one run to the next.
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

class HtmlViewer;
class Settings;
class TextInserter;

class ReferenceWindow : public QWidget {
    Q_OBJECT

public:
    // inserter writes into the main window's editor and outlives this window.
    // settings: where the window keeps its state; it must outlive the window.
    ReferenceWindow(TextInserter* inserter, Settings& settings, QWidget* parent = nullptr);
    // Writes the window's state to the settings file. A failed write is shown
    // in the error box; the exit goes on.
    ~ReferenceWindow() override;

    // Keeps the window's state for the settings' next save (done at its end).
    void keepState();

    // Where the window goes the first time it shows, from its outer size;
    // later shows keep where the writer left it.
    void setFirstPlace(std::function<QPoint(QSize frame)> place) { firstPlace_ = std::move(place); }

public slots:
    // The main window's labels "Показать все смайлы" and "BB коды форума".
    void openAllSmileys();
    void openBBcodeHelp();

private:
    void openDocument(const QString& caption, const QString& document);
    void showWithSavedState();
    void focusViewerUnderPointer();
    void insertLinkTarget(const QString& src, bool& handled);

    // Opened before the controls are built (declared before them).
    Settings& settings_;
    TextInserter* inserter_;
    HtmlViewer* viewer_;
    std::function<QPoint(QSize)> firstPlace_;
    bool placed_ = false;
};
