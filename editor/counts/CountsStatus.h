// The counts in the status bar: "Символов: N  Слов: M" for the whole text,
// the same for the selection when there is one, and, past the message limit,
// the count in red with "на N больше лимита". A long text is counted by a
// scan in slices after the typing pauses, so typing never waits for it.
#pragma once

#include "counts/TextCounts.h"

#include <QWidget>

class BlockScan;
class MemoEdit;
class QLabel;
class MemoEdit;
class QTimer;

class CountsStatus : public QWidget {
    Q_OBJECT

public:
    CountsStatus(MemoEdit* editor, QWidget* parent);

    // 0 = no limit.
    void setLimit(int characters);
    int limit() const { return limit_; }

    TextCounts textCounts() const { return total_; }

private:
    void recount();
    void showCounts();
    void showSelection();

    MemoEdit* editor_;
    BlockScan* scan_;
    QTimer* pause_;
    QLabel* selection_;
    QLabel* text_;
    QLabel* overLimit_;
    TextCounts counting_;
    TextCounts total_;
    int limit_ = 0;
};
