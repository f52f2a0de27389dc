/*
 * Composes the text from the same three parts for both readers: as UTF-8 for what(), and again as
 * a QString whenever message() is called.
 */
#include "platform/FileError.h"

namespace {

QString ComposeMessage(FileError::Operation operation, const QString& fileName,
                       const QString& reason) {
    const QString head = operation == FileError::Operation::Read
                             ? u"Не удаётся прочитать файл «%1»."_qs.arg(fileName)
                             : u"Не удаётся записать файл «%1»."_qs.arg(fileName);
    // With no reason the text is the first line alone, without a trailing line break.
    return reason.isEmpty() ? head : head + u'\n' + reason;
}

}  // namespace

FileError::FileError(Operation operation, const QString& fileName, const QString& reason)
    : std::runtime_error(ComposeMessage(operation, fileName, reason).toStdString()),
      operation_(operation),
      fileName_(fileName),
      reason_(reason) {}

QString FileError::message() const {
    return ComposeMessage(operation_, fileName_, reason_);
}
