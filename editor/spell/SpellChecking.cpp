/*
 * Connects one editor, its underliner, the on/off switch and the context menu to a spell checker
 * loaded in the background. The editor's first paint, or switching checking on, starts the loading
 * thread; when it finishes, its results are taken over on the object's own thread and the checker
 * goes to the underliner. A non-null loader_ marks a load under way, during which the loaded
 * results belong to the thread. Once taken over, the checker is kept while checking is switched
 * off.
 */
#include "spell/SpellChecking.h"

#include "platform/FileError.h"
#include "spell/PersonalWords.h"
#include "spell/SpellChecker.h"
#include "spell/SpellUnderliner.h"
#include "widgets/ErrorBox.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>

#include <new>
#include <utility>

namespace {

constexpr int kSuggestionLimit = 7;

}  // namespace

SpellChecking::SpellChecking(QPlainTextEdit* editor, const Places& places, bool wanted,
                             QObject* parent)
    : QObject(parent),
      editor_(editor),
      places_(places),
      dictionaries_(FindDictionaries(places.dictionaryFolders, places.dictionaryNames)),
      wanted_(wanted),
      underliner_(new SpellUnderliner(editor, this)) {
    // Loading waits until the editor has been drawn: the two cores are the
    // window's while it is being built and shown.
    if (wanted_ && available()) {
        // Paint events of a scrolling editor go to its viewport, so the filter sits there and not
        // on the editor itself.
        editor_->viewport()->installEventFilter(this);
        editor_->viewport()->update();  // an editor on screen already is drawn once more
    }
}

bool SpellChecking::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        // Only the first paint counts. The filter runs before the viewport draws, so the zero
        // timer puts loading off until this paint is done.
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &SpellChecking::startLoading);
    }
    return QObject::eventFilter(watched, event);
}

SpellChecking::~SpellChecking() {
    // A run closed before the dictionaries came in waits for them.
    if (loader_ != nullptr) {
        // The thread writes into this object's members, and a QThread must not be deleted while it
        // runs.
        loader_->wait();
        delete loader_;
    }
}

bool SpellChecking::active() const {
    return wanted_ && checker_ != nullptr;
}

void SpellChecking::startLoading() {
    // Both the first paint and the switch lead here. Switching off and on during a load must not
    // start a second thread, and a checker already loaded is used again.
    if (!wanted_ || !available() || checker_ != nullptr || loader_ != nullptr)
        return;
    // The file list and the path are copied into the function, so the thread does not read the
    // members they come from.
    loader_ = QThread::create([this, files = dictionaries_, path = places_.personalWords] {
        // Nothing may leave a thread's function: an exception there ends the
        // program, and with it the text on screen.
        try {
            loaded_ = std::make_unique<SpellChecker>(files);
            try {
                loadedWords_ = path.isEmpty() ? QStringList() : personalwords::Read(path);
            } catch (const FileError& error) {
                // Checking works without the list; the user learns why their
                // words are not counted.
                loadError_ = error.message();
            }
        } catch (const std::bad_alloc&) {
            // Memory may also run out while the word list is read, with the checker already built;
            // both are dropped so that takeLoaded finds either a full result or just the flag.
            loaded_.reset();
            loadedWords_.clear();
            outOfMemory_ = true;
        }
    });
    // This object lives in another thread than the one that emits the signal, so takeLoaded is
    // queued to the object's own event loop.
    connect(loader_, &QThread::finished, this, &SpellChecking::takeLoaded);
    // The window being built comes first.
    loader_->start(QThread::LowPriority);
}

void SpellChecking::takeLoaded() {
    // The signal comes shortly before the thread has really ended, hence the wait. Clearing
    // loader_ lets a load that ran out of memory be tried again.
    loader_->wait();
    loader_->deleteLater();
    loader_ = nullptr;
    if (std::exchange(outOfMemory_, false)) {
        // Checking stays off until it is turned on again; the text is untouched.
        ShowErrorBox(editor_->window(),
                     u"Недостаточно памяти, чтобы загрузить словари: проверка орфографии "
                     u"не работает. Текст не изменён."_qs);
        return;
    }
    checker_ = std::move(loaded_);
    // The personal words go in before the underliner gets the checker, or its first refresh would
    // underline them.
    for (const QString& word : std::as_const(loadedWords_))
        checker_->accept(word);
    loadedWords_.clear();
    // The user may have switched checking off during the load; the checker then waits for
    // setWanted.
    if (wanted_)
        underliner_->setChecker(checker_.get());
    emit ready();
    if (!loadError_.isEmpty())
        ShowErrorBox(editor_->window(), std::exchange(loadError_, QString()));
}

void SpellChecking::bindToggle(QAction* toggle) {
    toggle_ = toggle;
    toggle_->setCheckable(true);
    toggle_->setChecked(wanted_ && available());
    toggle_->setEnabled(available());
    if (!available()) {
        toggle_->setToolTip(MissingDictionaryHint());
        toggle_->setStatusTip(MissingDictionaryHint());
    }
    // Connected after the initial setChecked, which would otherwise call setWanted: with no
    // dictionary the switch shows off while wanted_ keeps the user's choice.
    connect(toggle_, &QAction::toggled, this, &SpellChecking::setWanted);
}

void SpellChecking::setWanted(bool wanted) {
    if (!available() || wanted == wanted_)
        return;
    // Set before the switch is updated: setChecked emits toggled, which calls this method again,
    // and that inner call must find nothing to change.
    wanted_ = wanted;
    if (toggle_ != nullptr)
        toggle_->setChecked(wanted_);
    if (wanted_)
        startLoading();
    // During a load checker_ is still null, so nothing is underlined until takeLoaded hands it
    // over.
    underliner_->setChecker(wanted_ ? checker_.get() : nullptr);
}

void SpellChecking::addMenuItems(QMenu* menu, const QPoint& viewportPoint) {
    qDeleteAll(menuItems_);
    menuItems_.clear();
    if (!active())
        return;
    const QTextCursor word = underliner_->wordAt(viewportPoint);
    if (word.isNull() || checker_->isCorrect(word.selectedText()))
        return;
    const QString text = word.selectedText();

    // Taken before anything is added: each item goes in front of this action, so they appear in
    // the order of the add calls. In an empty menu it is null and the items are appended.
    QAction* first = menu->actions().value(0);
    const auto add = [&](QAction* item) {
        menu->insertAction(first, item);
        menuItems_.append(item);
    };
    const QStringList suggestions = checker_->suggestions(text, kSuggestionLimit);
    for (const QString& suggestion : suggestions) {
        auto* item = new QAction(suggestion, menu);
        item->setObjectName("P_suggestion");
        connect(item, &QAction::triggered, this,
                [this, word, suggestion] { replaceWord(word, suggestion); });
        add(item);
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(u"Нет вариантов"_qs, menu);
        none->setObjectName("P_nosuggestion");
        none->setEnabled(false);
        add(none);
    }
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    add(separator);
    auto* skip = new QAction(u"Пропустить"_qs, menu);
    skip->setObjectName("P_skipword");
    connect(skip, &QAction::triggered, this, [this, text] { skipWord(text); });
    add(skip);
    auto* keep = new QAction(u"Добавить в словарь"_qs, menu);
    keep->setObjectName("P_addword");
    connect(keep, &QAction::triggered, this, [this, text] { addWord(text); });
    add(keep);
    auto* below = new QAction(menu);
    below->setSeparator(true);
    add(below);
}

void SpellChecking::replaceWord(const QTextCursor& word, const QString& replacement) {
    // One undo step; the cursor has followed the word through any edit since.
    QTextCursor edit = word;
    edit.beginEditBlock();
    // Inserting replaces the selected word and leaves the cursor behind the new text, where the
    // caret is then put.
    edit.insertText(replacement);
    edit.endEditBlock();
    editor_->setTextCursor(edit);
}

void SpellChecking::skipWord(const QString& word) {
    checker_->accept(word);
    underliner_->refreshNow();
}

void SpellChecking::addWord(const QString& word) {
    if (!places_.personalWords.isEmpty()) {
        try {
            // Written to the file first: if that fails, the word is not accepted and stays
            // underlined. Without a path it is accepted for this run only.
            personalwords::Add(places_.personalWords, word);
        } catch (const FileError& error) {
            ShowErrorBox(editor_->window(), error);
            return;
        }
    }
    checker_->accept(word);
    underliner_->refreshNow();
}
