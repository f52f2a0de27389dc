// Paints every match of the search in the lines on view, over the editor's
// text in a see-through colour. It reads the lines on view itself, so a
// match shows as soon as its line is on screen, whether or not the count of
// a long text has come that far.
#pragma once

#include <QRegularExpression>
#include <QWidget>

class QPlainTextEdit;

class MatchHighlights : public QWidget {
    Q_OBJECT

public:
    explicit MatchHighlights(QPlainTextEdit* editor);

    void setExpression(const QRegularExpression& expression);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* editor_;
    QRegularExpression expression_;
};
