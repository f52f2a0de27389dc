/*
 * Runs a modal number prompt that tells cancelling apart from an accepted 0.
 */
#include "counts/MessageLimit.h"

#include <QInputDialog>

std::optional<int> AskMessageLimit(QWidget* parent, int current) {
    QInputDialog dialog(parent);
    dialog.setObjectName("MessageLimitDialog");
    dialog.setWindowTitle(u"Лимит сообщения"_qs);
    dialog.setLabelText(
        u"Сколько символов форум принимает в одном сообщении\n(0 — без лимита):"_qs);
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(0, 10'000'000);
    dialog.setIntStep(100);
    // Set after the range: the spin box clamps its value, and its default range ends at 99.
    dialog.setIntValue(current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.intValue();
}
