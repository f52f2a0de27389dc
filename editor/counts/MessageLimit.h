// Опции > "Лимит сообщения…": asks how many characters the forum takes in
// one message (0 = no limit).
#pragma once

#include <optional>

class QWidget;

// Empty when the writer cancels.
std::optional<int> AskMessageLimit(QWidget* parent, int current);
