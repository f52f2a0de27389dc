// The standard error box, where the program reports a failed file operation.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class FileError;

void ShowErrorBox(QWidget* parent, const QString& message);
void ShowErrorBox(QWidget* parent, const FileError& error);

// Tests take the messages instead of modal boxes; an empty handler restores the boxes.
void OverrideErrorBoxForTesting(std::function<void(const QString&)> handler);
