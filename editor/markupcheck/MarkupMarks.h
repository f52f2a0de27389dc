// The markup problems marked in the editor: a dashed line under each, in a
// blue of its own (the spelling's is a red wave), painted over the lines on
// view, with the problem's reason as the tooltip.
#pragma once

#include "markup_check.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QPlainTextEdit;

class MarkupMarks : public QWidget {
    Q_OBJECT

public:
    explicit MarkupMarks(QPlainTextEdit* editor);

    // The marks' colour on the editor's background: at least 3:1.
    static QColor MarkColour(const QColor& background);

    void setProblems(const std::vector<tagforge::check::Problem>* problems);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* editor_;
    const std::vector<tagforge::check::Problem>* problems_ = nullptr;
};
