/*
 * Creates the find bar, the tag completion and the counts for one editor and ties them to the
 * window's actions. Most calls are passed straight on to the tool concerned. Settings come in
 * through apply() and go out through fillExitSettings(), which reads them from the live controls
 * and keeps no copy here. The recent files join later, through attachRecentFiles(); until then
 * recentFiles_ is null.
 */
#include "mainwindow/WriterTools.h"

#include "completion/TagCompleter.h"
#include "counts/CountsStatus.h"
#include "counts/MessageLimit.h"
#include "document/DocumentSession.h"
#include "find/FindBar.h"
#include "mainwindow/MainActions.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/TagCommands.h"
#include "paste/BBCodePaste.h"
#include "recent/RecentFilesMenu.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>

WriterTools::WriterTools(MemoEdit* editor, MainActions& actions, QStatusBar* status,
                         QWidget* window)
    : QObject(window),
      editor_(editor),
      window_(window),
      actions_(actions),
      findBar_(new FindBar(editor)),
      completer_(new TagCompleter(editor)),
      counts_(new CountsStatus(editor, status)) {
    status->addPermanentWidget(counts_);
    completer_->setHints(&TagHint);
    // The slot may be a lambda or a member function. With this as the receiver, the connection
    // ends when this object does.
    const auto on = [this](Command command, auto slot) {
        connect(actions_.get(command), &QAction::triggered, this, slot);
    };
    on(Command::Find, [this] { findBar_->openFind(); });
    on(Command::Replace, [this] { findBar_->openReplace(); });
    on(Command::FindNext, [this] { findBar_->findNext(); });
    on(Command::FindPrevious, [this] { findBar_->findPrevious(); });
    on(Command::MessageLimit, &WriterTools::askMessageLimit);
    on(Command::PasteBBCode, &WriterTools::pasteAsBBCode);
    // toggled also reports a tick set from code, so the completion follows apply() as well as the
    // menu.
    connect(actions_.get(Command::TagHints), &QAction::toggled, completer_,
            &TagCompleter::setEnabled);
}

void WriterTools::attachRecentFiles(QMenu* menu, const QStringList& stored,
                                    DocumentSession* document) {
    recentFiles_ = new RecentFilesMenu(menu, stored, window_);
    connect(document, &DocumentSession::fileUsed, recentFiles_, &RecentFilesMenu::add);
    connect(recentFiles_, &RecentFilesMenu::openRequested, document, &DocumentSession::openFile);
}

void WriterTools::apply(const WritingSettings& writing) {
    actions_.get(Command::TagHints)->setChecked(writing.tagHints);
    // setChecked() sends toggled only when the tick changes. Setting the completion directly
    // covers the case where the tick already had the wanted state.
    completer_->setEnabled(writing.tagHints);
    counts_->setLimit(writing.messageLimit);
}

void WriterTools::fillExitSettings(ExitSettings& settings) const {
    settings.writing.messageLimit = counts_->limit();
    settings.writing.tagHints = actions_.get(Command::TagHints)->isChecked();
    // Without an attached menu the caller's list is left as it came in.
    if (recentFiles_ != nullptr)
        settings.recentFiles = recentFiles_->stored();
}

void WriterTools::askMessageLimit() {
    // The test is whether there is an answer, not whether it is nonzero, so a limit of 0 would be
    // set like any other. No answer keeps the old limit.
    if (const std::optional<int> limit = AskMessageLimit(window_, counts_->limit()))
        counts_->setLimit(*limit);
}

void WriterTools::pasteAsBBCode() {
    const QString text = BBCodeFromClipboard(QGuiApplication::clipboard()->mimeData());
    // With nothing to paste the selection is left alone instead of being replaced by an empty
    // text.
    if (!text.isEmpty())
        editor_->setSelText(text);
}

void WriterTools::finishReplacing() {
    findBar_->finishReplacing();
}

// Belongs before the editor changes its parent, with editorMoved() after it; the find bar does the
// work of both.
void WriterTools::editorMoving() {
    findBar_->editorMoving();
}

void WriterTools::editorMoved() {
    findBar_->editorMoved();
}
