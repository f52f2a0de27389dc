/*
 * Shows the problems as one list row each, and turns the user's choices into goToRequested and
 * fixRequested signals that carry the row as the problem's index; nothing is changed in the text
 * here. setProblems copies each fix into fixes_, parallel to the rows, so the caller's vector is
 * not needed afterwards. Each change of row passes through updateFixButton, which reads the fix
 * for that row.
 */
#include "markupcheck/ProblemList.h"

#include "markupcheck/CheckedText.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ProblemList::ProblemList(QWidget* parent)
    : QDialog(parent, Qt::Tool),
      list_(new QListWidget(this)),
      summary_(new QLabel(this)),
      fix_(new QPushButton(u"&Исправить"_qs, this)) {
    setObjectName("MarkupProblems");
    setWindowTitle(u"Проверка разметки"_qs);
    resize(640, 300);
    list_->setObjectName("MarkupProblemList");
    list_->setAccessibleName(u"Ошибки разметки"_qs);
    summary_->setObjectName("MarkupProblemSummary");
    fix_->setObjectName("MarkupFixButton");
    fix_->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(this);
    auto* go = buttons->addButton(u"&Перейти"_qs, QDialogButtonBox::ActionRole);
    go->setObjectName("MarkupGoButton");
    go->setAutoDefault(false);
    buttons->addButton(fix_, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close)->setText(u"Закрыть"_qs);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    summary_->setBuddy(list_);

    // Closing only hides the dialog, so its rows and chosen row are still there when it is shown
    // again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(list_, &QListWidget::itemActivated, this,
            [this] { emit goToRequested(list_->currentRow()); });
    connect(go, &QPushButton::clicked, this, [this] { emit goToRequested(list_->currentRow()); });
    connect(fix_, &QPushButton::clicked, this, [this] {
        if (list_->currentRow() >= 0)
            emit fixRequested(list_->currentRow());
    });
    connect(list_, &QListWidget::currentRowChanged, this, &ProblemList::updateFixButton);
}

void ProblemList::setProblems(const std::vector<tagforge::check::Problem>& problems) {
    // Read before clear(), which drops the current row; with no row chosen, -1 becomes 0 and the
    // first problem gets selected.
    const int row = std::max(0, list_->currentRow());
    const bool hadFocus = list_->hasFocus();
    list_->clear();
    fixes_.clear();
    for (const auto& p : problems) {
        // Lines count from zero in the problem and from one on screen. The reason is filled in
        // last, so a percent marker inside it is not replaced.
        list_->addItem(u"Строка %1: %2"_qs.arg(p.line + 1).arg(QString::fromStdString(p.reason)));
        fixes_.push_back(p.fix);
    }
    summary_->setText(problems.empty() ? u"Ошибок разметки нет"_qs
                                       : markupcheck::CountText(problems.size()));
    // If row 4 was chosen and three problems remain, the last one, row 2, is chosen.
    if (!problems.empty())
        list_->setCurrentRow(std::min(row, int(problems.size()) - 1));
    if (hadFocus)
        list_->setFocus();
    updateFixButton();
}

int ProblemList::currentProblem() const {
    return list_->currentRow();
}

void ProblemList::setCurrentProblem(int index) {
    list_->setCurrentRow(index);
}

void ProblemList::updateFixButton() {
    const int row = list_->currentRow();
    // The size check covers a row change arriving while setProblems is refilling and fixes_ is
    // still shorter than the list.
    const bool fixable = row >= 0 && std::size_t(row) < fixes_.size() &&
                         fixes_[std::size_t(row)].kind != markupcheck::FixKind::None;
    fix_->setEnabled(fixable);
    fix_->setText(fixable ? u"&Исправить: "_qs +
                                QString::fromStdString(fixes_[std::size_t(row)].caption)
                          : u"&Исправить"_qs);
}
