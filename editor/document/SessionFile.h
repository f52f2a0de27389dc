// The file that keeps the editor's text between runs and against a crash.
// Two copies of the program on one program folder must not write over each
// other's text: the first takes the usual file ("Temp.txt"), a copy that
// finds it locked takes the next free one ("Temp2.txt", "Temp3.txt", ...),
// restores what that file holds and keeps its own text there. A lock left
// by a program that died is taken over.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

class SessionFile {
public:
    // usualPath: the autosave file of the first copy of the program.
    explicit SessionFile(const QString& usualPath);
    ~SessionFile();
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;

    const QString& path() const { return path_; }
    // 1 for the usual file, 2 and up for the files of further copies.
    int number() const { return number_; }

private:
    std::unique_ptr<QLockFile> lock_;
    QString path_;
    int number_ = 1;
};
