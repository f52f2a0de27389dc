#include "preview/PageFile.h"

#include "preview/PreviewPage.h"

#include "platform/FileError.h"
#include "platform/TextFile.h"
#include "platform/WholeFile.h"

#include <new>

PageFile::PageFile(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {
    due_.setSingleShot(true);
    due_.setInterval(kDelayMs);
    connect(&due_, &QTimer::timeout, this, &PageFile::writePending);
}

QString PageFile::path() const {
    return path_.isEmpty() ? PreviewPageFile() : path_;
}

PageFile::~PageFile() {
    // The page file is never left behind what was shown.
    writePending();
}

std::optional<QString> PageFile::write(QByteArrayView text, const QObject* writer,
                                       PageLines& lines) {
    if (pendingWriter_ == writer)
        dropPending(writer);
    try {
        std::optional<PageLines> page;
        // Written line by line as it is converted; the viewer reads the file
        // right after this, and a page replaced at once means it never sees
        // half of one. Every preview makes the page afresh, so the write
        // does not wait for the disk.
        wholefile::Write(
            path(),
            [&](QIODevice& file) {
                page = WritePageLines(text, [&file](QByteArrayView piece) {
                    return file.write(piece.data(), piece.size()) == piece.size();
                });
                return page.has_value();
            },
            wholefile::Durability::InPlace);
        lines = std::move(*page);
    } catch (const FileError& error) {
        lines = {};
        return error.message();
    } catch (const std::bad_alloc&) {
        lines = {};
        // A text too large to convert in the memory there is: the program
        // and its text stay.
        return u"Недостаточно памяти, чтобы построить просмотр. Текст не изменён."_qs;
    }
    // Another writer's lines due for the file are older than this page.
    dropPending(pendingWriter_);
    lastWriter_ = writer;
    return std::nullopt;
}

std::optional<QString> PageFile::write(const QString& editorText, const QObject* writer) {
    PageLines lines;
    return write(textfile::ToConverterBytes(editorText), writer, lines);
}

void PageFile::writeLater(const PageLines& lines, const QObject* writer) {
    pending_ = &lines;
    pendingWriter_ = writer;
    due_.start();
}

void PageFile::postpone() {
    if (pending_ != nullptr)
        due_.start();
}

void PageFile::dropPending(const QObject* writer) {
    if (pending_ == nullptr || pendingWriter_ != writer)
        return;
    due_.stop();
    pending_ = nullptr;
    pendingWriter_ = nullptr;
}

void PageFile::writePending() {
    // Not the timer's state: inside its own timeout a single-shot timer is
    // no longer active, and the write is due all the same.
    if (pending_ == nullptr)
        return;
    const PageLines& lines = *pending_;
    const QObject* writer = pendingWriter_;
    due_.stop();
    pending_ = nullptr;
    pendingWriter_ = nullptr;
    if (lines.head.isEmpty())
        return;
    try {
        // The same safe write as a whole one: a crash leaves the old page or
        // the new one, never a cut-short one.
        wholefile::Write(
            path(),
            [&lines](QIODevice& file) {
                return WritePageFromLines(lines, [&file](QByteArrayView piece) {
                    return file.write(piece.data(), piece.size()) == piece.size();
                });
            },
            wholefile::Durability::InPlace);
        lastWriter_ = writer;
        emit pendingWritten(QString());
    } catch (const FileError& error) {
        emit pendingWritten(error.message());
    }
}
