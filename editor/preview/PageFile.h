// The preview page file, and the only code that writes it. The window's
// pane and the pane beside the text show the same file, so they share one
// of these: it knows which of them wrote the page last, and so whether the
// page a pane loads is the one it holds the lines of.
//
// A whole write converts the text as the preview command does. After a
// refresh by lines the screen is ahead of the file; the file follows once
// the text has been quiet for a second (the external browser and the next
// start read it), or at once when asked (the pane hidden or going).
#pragma once

#include "preview/LineRefresh.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class PageFile : public QObject {
    Q_OBJECT

public:
    // The file at path; empty for the usual place (PreviewPageFile), taken
    // at each write, as the user's folders may be set later.
    explicit PageFile(QString path = {}, QObject* parent = nullptr);
    ~PageFile() override;

    QString path() const;

    // Writes the page of text (the editor's text as the converter takes it)
    // whole for writer, and returns its lines; the reason when it cannot be
    // written (the file then as it was) or memory ran out.
    std::optional<QString> write(QByteArrayView text, const QObject* writer, PageLines& lines);
    // The same for the editor's text as a QString ('\n' line breaks).
    std::optional<QString> write(const QString& editorText, const QObject* writer = nullptr);

    // The screen shows lines that the file does not have yet: written from
    // them once the delay has passed without a further call, or when
    // writePending is called. lines must live until then (writer's own).
    void writeLater(const PageLines& lines, const QObject* writer);
    // The text changed again: a write still due waits for the typing to pause.
    void postpone();
    // Writes what writeLater left due, now; nothing when nothing is due.
    void writePending();
    // Forgets a write due for writer (which is going, or has new lines).
    void dropPending(const QObject* writer);
    bool behind() const { return pending_ != nullptr; }

    // Whether writer made the file as it is now.
    bool lastWrittenBy(const QObject* writer) const {
        return writer != nullptr && lastWriter_ == writer;
    }

    // After a refresh by lines, the file is written once the text has been
    // quiet this long: the screen needs no file.
    static constexpr int kDelayMs = 1000;

signals:
    // A due write was made (message empty) or failed (its reason).
    void pendingWritten(const QString& message);

private:
    QString path_;
    QTimer due_;
    const PageLines* pending_ = nullptr;
    const QObject* pendingWriter_ = nullptr;
    const QObject* lastWriter_ = nullptr;
};
