// Tells which line of the text the caret is on, and where in the editor's
// height it stands, whenever the caret goes to another line (typing, keys,
// a click, a file loaded), so that the preview can show the same line.
#pragma once

#include <QObject>
#include <QTimer>

class QPlainTextEdit;

class CaretLine : public QObject {
    Q_OBJECT
public:
    explicit CaretLine(QPlainTextEdit* editor);

signals:
    // line counts hard lines from 0; heightFraction is the caret's top over
    // the editor's visible height, from 0 to 1.
    void lineChanged(int line, double heightFraction);

private:
    void report();

    QPlainTextEdit* editor_;
    // Reported once the editor has scrolled the caret into view.
    QTimer due_;
    int line_ = -1;
};
