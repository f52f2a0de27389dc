// A file that could not be read or written: the error every file operation
// of the program raises, with a message for the user that names the file and
// the system's reason.
#pragma once

#include <QString>

#include <stdexcept>

class FileError : public std::runtime_error {
public:
    enum class Operation { Read, Write };

    FileError(Operation operation, const QString& fileName, const QString& reason);

    Operation operation() const { return operation_; }
    const QString& fileName() const { return fileName_; }
    const QString& reason() const { return reason_; }
    // The text of the error box, in Russian, naming the file and the reason.
    QString message() const;

private:
    Operation operation_;
    QString fileName_;
    QString reason_;
};
