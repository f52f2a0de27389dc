#include "counts/CountsStatus.h"

#include "widgets/BlockScan.h"
#include "widgets/MemoEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include "widgets/Contrast.h"

namespace {
// Texts up to this size are counted at every change; longer ones after a pause.
constexpr int kCountAtOnce = 2'000'000;
constexpr int kPause = 300;  // milliseconds
}  // namespace

CountsStatus::CountsStatus(MemoEdit* editor, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      scan_(new BlockScan(
          editor->document(),
          [this](const QTextBlock& block) {
              counting_ += CountLine(block.text());
              if (block.next().isValid())
                  counting_.characters += 2;  // CR LF
          },
          this)),
      pause_(new QTimer(this)),
      selection_(new QLabel(this)),
      text_(new QLabel(this)),
      overLimit_(new QLabel(this)) {
    setObjectName("Counts");
    selection_->setObjectName("SelectionCounts");
    text_->setObjectName("TextCounts");
    overLimit_->setObjectName("OverLimit");
    // Red as dark as the bar's ground needs for text contrast.
    overLimit_->setStyleSheet("color: " + WarningColour(overLimit_->palette()).name() + ';');
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(10);
    row->addWidget(selection_);
    row->addWidget(text_);
    row->addWidget(overLimit_);
    selection_->hide();
    overLimit_->hide();

    pause_->setSingleShot(true);
    connect(pause_, &QTimer::timeout, this, &CountsStatus::recount);
    connect(scan_, &BlockScan::finished, this, [this] {
        total_ = counting_;
        showCounts();
        showSelection();
    });
    connect(editor_, &MemoEdit::textEdited, this, [this] {
        // Counted once the edit is over, never from inside it: the change
        // still being told would stop the count it started.
        pause_->start(editor_->document()->characterCount() <= kCountAtOnce ? 0 : kPause);
    });
    connect(editor_, &QPlainTextEdit::selectionChanged, this, &CountsStatus::showSelection);
    recount();
}

void CountsStatus::setLimit(int characters) {
    limit_ = std::max(0, characters);
    showCounts();
}

void CountsStatus::recount() {
    counting_ = {};
    scan_->restart();
}

void CountsStatus::showCounts() {
    text_->setText(CountsCaption(total_));
    const QString over = OverLimitCaption(total_.characters, limit_);
    overLimit_->setText(over);
    overLimit_->setVisible(!over.isEmpty());
    text_->setStyleSheet(over.isEmpty() ? QString()
                                        : "color: " + WarningColour(text_->palette()).name() + ';');
    text_->setToolTip(limit_ > 0 ? u"Лимит сообщения: %1 символов"_qs.arg(limit_) : QString());
}

void CountsStatus::showSelection() {
    const QTextCursor cursor = editor_->textCursor();
    if (!cursor.hasSelection()) {
        selection_->hide();
        return;
    }
    TextCounts counts;
    if (cursor.selectionStart() == 0 &&
        cursor.selectionEnd() == editor_->document()->characterCount() - 1 && !scan_->running())
        counts = total_;  // all of it: no need to read it again
    else
        counts = CountText(cursor.selectedText());
    selection_->setText(u"Выделено — %1"_qs.arg(CountsCaption(counts)));
    selection_->show();
}
