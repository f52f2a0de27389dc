// The message being edited, from start to exit: the text of the last
// session restored at start, the recovery copy kept a moment behind the
// typing, the file commands (New, Open, a dropped file, Save) with the
// window title they give, and the text saved at exit, at logout and on a
// termination signal. Works on the editor control it is given; the window
// around it shows the title and the status messages this sends.
#pragma once

#include "platform/TextFile.h"
#include "platform/WholeFile.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

#include <memory>
#include <optional>

class MemoEdit;
class QStatusBar;
class QTimer;
class QWidget;
class SessionFile;
class TextMirror;

class DocumentSession : public QObject {
    Q_OBJECT

public:
    // editor: the control holding the text. dialogWindow: the window the
    // file choosers, the progress window and the error boxes belong to.
    DocumentSession(MemoEdit* editor, QWidget* dialogWindow, QObject* parent = nullptr);
    ~DocumentSession() override;

    // Takes the autosave file (another copy of the program holding it, a file
    // of its own) and restores the text kept there; a text that cannot be
    // read is reported and left as it is.
    void restore();

    // The file this session keeps its text in: the autosave file, or one of
    // its own when another copy of the program holds that one.
    QString autosaveFile() const;
    // 1 for the usual autosave file, 2 and up for the files of further copies.
    int copyNumber() const;
    // When another copy of the program keeps the usual file, a note in the
    // status bar ("SessionNote") says where this one's text goes.
    void showCopyNote(QStatusBar* status) const;

    QString title() const { return title_; }

    // New, Open and a drop replace the text as one undo step: Undo brings the
    // previous text back, and the autosave never loses it without a trace.
    void newText();
    void open();
    // Open without the chooser: a file of the recent files' list.
    void openFile(const QString& path);
    // A file dropped from the desktop or named on the command line: loaded by
    // its real path; the title shows the path with A-Z in lower case.
    void loadDroppedFile(const QString& path);
    // Save: into the file the text came from, a question first when another
    // program changed that file since it was read or saved here; a file
    // deleted meanwhile is made again, and the status bar says so.
    void saveAs();

    // Writes the text to the autosave file; false (after the error box) when
    // it cannot. The window stays open until this succeeds.
    bool saveAutosave();

    // What must end before the text is saved as the program ends (a
    // Replace all still running), so that neither a close nor logging out
    // keeps half of it.
    void setFinishEdits(std::function<void()> finish) { finishEdits_ = std::move(finish); }
    // The program ends (the window closes, or the desktop logs out): the
    // edits finished, the text saved as saveAutosave saves it.
    bool saveAtExit();

    // Tests wait for the recovery copy without its full delay; nullopt
    // restores it. Takes effect for sessions made afterwards.
    static void OverrideRecoveryDelayForTesting(std::optional<std::chrono::milliseconds> delay);

public slots:
    // The text changed (not merely its colouring): its recovery copy is due.
    void textEdited();

signals:
    void titleChanged(const QString& title);
    void statusMessage(const QString& message);
    // A file was opened, dropped or saved: it belongs in the recent files.
    void fileUsed(const QString& path);

private:
    std::function<void()> finishEdits_;

    // The title after a file command; pathForSave is the file the title
    // stands for when the title does not name it exactly.
    void setTitle(const QString& title, const QString& pathForSave = QString());
    struct AutosaveFailure {
        QString message;
        bool outOfMemory;
    };
    // Loads a text file into the editor as one undo step, with a progress
    // window for a large one; false (after the error box) when it cannot.
    bool loadTextFile(const QString& path);
    // Takes the text (the one step on this thread) and hands its encoding
    // and safe write to a worker thread, so that typing into a long text
    // never waits for the disk. One copy is written at a time; changes made
    // meanwhile go into one more copy with the newest text.
    void writeRecoveryCopy();
    void recoveryCopyWritten();
    void reportRecoveryCopyFailure(const AutosaveFailure& failure);
    // Whether the autosave may be written now: an autosave that could not be
    // read stays, unless the user has written something since.
    bool autosaveMayBeReplaced() const;
    // The one write of the text to the autosave file, where it may be
    // replaced; what went wrong, for the caller to report its own way.
    std::optional<AutosaveFailure> writeAutosave();
    // Encodes and writes text (any thread).
    static std::optional<AutosaveFailure> writeAutosaveFile(const QString& path,
                                                            const QString& text);

    MemoEdit* editor_;
    QWidget* dialogWindow_;
    std::unique_ptr<SessionFile> file_;
    QTimer* recoveryTimer_;
    QFutureWatcher<std::optional<AutosaveFailure>>* recoveryCopy_;
    TextMirror* mirror_;  // owned by the editor's document
    // The text changed while a copy was being written: one more is due.
    bool recoveryCopyDue_ = false;
    QString title_;
    // The real path of a dropped file, whose title is lower-cased: the save
    // command proposes this, not the title.
    QString pathForSave_;
    // A file is going into the editor; the recovery copy waits for all of it.
    bool loadingText_ = false;
    // When the autosaved text could not be restored, an editor left
    // untouched must not overwrite it at exit.
    bool autosaveRestoreFailed_ = false;
    // Running out of memory for the recovery copy is told in a box once.
    bool outOfMemoryReported_ = false;
    // Where the text was last read from or written to, and that file's stamp
    // then: a save into it asks first when the file has changed since.
    QString diskFile_;
    std::optional<wholefile::Stamp> diskStamp_;
    // The form of the file the text came from (encoding, byte-order mark);
    // saving keeps it where the text fits it.
    textfile::Format format_;
};
