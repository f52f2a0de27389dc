/*
 * Ties the search field, its options and its buttons to a DocumentSearch and a MatchHighlights on
 * the same editor. A changed text or option goes through searchChanged, which compiles the
 * expression at once or on another thread, and then through applySearch to both. Moves to a match
 * go through step; one the search cannot answer in time waits in pendingStep_ for the complete
 * count, and one typed during a compile waits in stepWhenCompiled_. open, place and leaveEditor
 * share editorPlace_, the editor's full rectangle, which has to be taken while the bar is not yet
 * in it.
 */
#include "find/FindBar.h"

#include <utility>

#include "find/DocumentSearch.h"
#include "find/MatchHighlights.h"
#include "find/TextSearch.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include "widgets/AccessibleControls.h"
#include "widgets/Contrast.h"

namespace {

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // In a dialog an auto-default button would also be pressed by Enter, which the fields use for
    // finding and replacing.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* Check(const QString& caption, const QString& name, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

}  // namespace

FindBar::FindBar(MemoEdit* editor)
    : QFrame(editor->parentWidget()),
      editor_(editor),
      editorAlive_(editor),
      search_(new DocumentSearch(editor, this)),
      highlights_(new MatchHighlights(editor)),
      compile_(new QFutureWatcher<CompiledSearch>(this)) {
    setObjectName("FindBar");
    connect(compile_, &QFutureWatcherBase::finished, this, [this] {
        // A dropped compile still runs to its end and arrives here with compileDue_ false. The
        // count of results is asked first because result() needs one to return.
        if (!compileDue_ || compile_->future().resultCount() == 0)
            return;
        compileDue_ = false;
        applySearch(compile_->result());
        // The step comes after applySearch, since it needs the new expression, and exchange clears
        // the request so that it is done once.
        if (std::exchange(stepWhenCompiled_, false) && search_->expression().isValid())
            step(false, true);
    });
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    auto* findLabel = new QLabel(u"Найти"_qs, this);
    findText_ = new QLineEdit(this);
    findText_->setObjectName("FindText");
    findText_->setAccessibleName(u"Найти"_qs);
    findText_->setClearButtonEnabled(true);
    // Qt's clear button has neither a caption nor a hint of its own.
    for (QAction* action : findText_->actions()) {
        action->setText(u"Очистить"_qs);
        action->setToolTip(u"Очистить поле поиска"_qs);
    }
    for (QToolButton* button : findText_->findChildren<QToolButton*>())
        button->setAccessibleName(u"Очистить поле поиска"_qs);
    findLabel->setBuddy(findText_);
    auto* next = Button(u"Далее"_qs, "FindNext", this);
    auto* previous = Button(u"Назад"_qs, "FindPrevious", this);
    count_ = new QLabel(this);
    count_->setObjectName("MatchCount");
    count_->setMinimumWidth(80);
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName("CloseFind");
    closeButton->setText(u"✕"_qs);
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(u"Закрыть (Esc)"_qs);
    closeButton->setAccessibleName(u"Закрыть поиск"_qs);

    matchCase_ = Check(u"Учитывать регистр"_qs, "MatchCase", this);
    wholeWord_ = Check(u"Слово целиком"_qs, "WholeWord", this);
    regularExpression_ = Check(u"Регулярное выражение"_qs, "RegularExpression", this);
    message_ = new QLabel(this);
    message_->setObjectName("FindMessage");
    // A long message is cut, not the bar widened; its tooltip has it all.
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    message_->hide();

    // The label, field and buttons share this parent, so that open shows or hides the whole row
    // with one call.
    replaceRow_ = new QWidget(this);
    auto* replaceLabel = new QLabel(u"Заменить на"_qs, replaceRow_);
    replaceText_ = new QLineEdit(replaceRow_);
    replaceText_->setObjectName("ReplaceText");
    replaceText_->setAccessibleName(u"Заменить на"_qs);
    replaceLabel->setBuddy(replaceText_);
    auto* replace = Button(u"Заменить"_qs, "Replace", replaceRow_);
    auto* replaceAll = Button(u"Заменить все"_qs, "ReplaceAll", replaceRow_);
    replace_ = replace;
    replaceAll_ = replaceAll;

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(findText_, 1);
    findRow->addWidget(next);
    findRow->addWidget(previous);
    findRow->addWidget(count_);
    findRow->addWidget(closeButton);
    rows->addLayout(findRow);
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(matchCase_);
    optionsRow->addWidget(wholeWord_);
    optionsRow->addWidget(regularExpression_);
    optionsRow->addStretch(1);
    rows->addLayout(optionsRow);
    // Its own line, there only while it has something to say.
    rows->addWidget(message_);
    auto* replaceLayout = new QHBoxLayout(replaceRow_);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(replaceLabel);
    replaceLayout->addWidget(replaceText_, 1);
    replaceLayout->addWidget(replace);
    replaceLayout->addWidget(replaceAll);
    rows->addWidget(replaceRow_);
    // The close button comes last here although it sits in the first row, so that Tab goes through
    // the fields and options before it.
    const QList<QWidget*> order = {
        findText_,          next,         previous, matchCase_, wholeWord_,
        regularExpression_, replaceText_, replace,  replaceAll, closeButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // textEdited comes from the user's typing and not from setText, so open has to call
    // searchChanged itself. Going back to searchStart_ lets a longer word match where the shorter
    // one did: with the start at 10 and "ab" found at 30, typing "c" looks from 10 again and can
    // find "abc" at 30, which a search from the selection's end at 32 would pass.
    connect(findText_, &QLineEdit::textEdited, this, [this] {
        searchChanged();
        // Typing finds from where the search began, as in a browser.
        QTextCursor from = editor_->textCursor();
        from.setPosition(searchStart_);
        editor_->setTextCursor(from);
        if (compileDue_)
            stepWhenCompiled_ = true;
        else if (search_->expression().isValid() && !search_->expression().pattern().isEmpty())
            step(false, true);
    });
    connect(findText_, &QLineEdit::returnPressed, this,
            [this] { step(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(replaceText_, &QLineEdit::returnPressed, this, &FindBar::replaceOne);
    // A toggle renews the matches and highlights but takes no step, so the selection stays where
    // it is.
    for (QCheckBox* box : {matchCase_, wholeWord_, regularExpression_})
        connect(box, &QCheckBox::toggled, this, &FindBar::searchChanged);
    connect(next, &QPushButton::clicked, this, [this] { step(false); });
    connect(previous, &QPushButton::clicked, this, [this] { step(true); });
    connect(replace, &QPushButton::clicked, this, &FindBar::replaceOne);
    connect(replaceAll, &QPushButton::clicked, this, &FindBar::replaceEvery);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    // Esc in the bar or in the editor closes it.
    for (QObject* watched : std::initializer_list<QObject*>{findText_, replaceText_, editor_})
        watched->installEventFilter(this);
    connect(search_, &DocumentSearch::matchesChanged, this, [this] {
        showCount();
        // The waiting step is cleared before it is run. With the count complete, findNext answers
        // from the list, so the step cannot end up waiting again.
        if (pendingStep_ && search_->complete()) {
            const PendingStep pending = *std::exchange(pendingStep_, std::nullopt);
            step(pending.backward, pending.typing);
        }
    });
    connect(search_, &DocumentSearch::replaceAllProgressed, this, [this](qsizetype replaced) {
        // Said once at the end; meanwhile only shown.
        message_->setText(u"Заменено: %1…"_qs.arg(replaced));
        message_->setToolTip(message_->text());
        message_->setStyleSheet(QString());
        if (message_->isHidden()) {
            message_->show();
            // place also shows the bar, so it must not be called while the bar is closed: a
            // replacement running on after close would bring it back.
            if (isVisible())
                place();
        }
    });
    connect(search_, &DocumentSearch::replaceAllFinished, this, &FindBar::replacingEnded);
    connect(editor_, &QPlainTextEdit::selectionChanged, this, &FindBar::showCount);
    // An explicit hide keeps the bar closed when its parent is shown later.
    hide();
}

// Done here and not left to the search's destructor, which blocks its signals: replacingEnded
// still has to run to give the pointer back.
FindBar::~FindBar() {
    finishReplacing();
}

void FindBar::finishReplacing() {
    search_->finishReplacing();
}

// Returning true keeps Esc from going on to the field or the editor. With the bar closed, or with
// a modifier held, the key passes through as usual.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (isVisible() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void FindBar::openFind() {
    open(false);
}

void FindBar::openReplace() {
    open(true);
}

void FindBar::open(bool replacing) {
    const QTextCursor cursor = editor_->textCursor();
    searchStart_ = cursor.selectionStart();
    // A selection within one line is what the writer wants to find.
    const QString selected = cursor.selectedText();
    // selectedText marks a line break with the paragraph separator, not with a newline, hence this
    // test. A selection of 199 characters is still taken; from 200 on the field keeps what it had.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) &&
        selected.size() < 200) {
        findText_->setText(selected);
    }
    replaceRow_->setVisible(replacing);
    // An open bar may already have shortened the editor, and taking that geometry would shorten it
    // again at each opening: with a bar 60 high, 400 would become 340 and then 280.
    if (!isVisible())
        editorPlace_ = editor_->geometry();
    place();
    // Needed even when the text is the same, because close has emptied the expression.
    searchChanged();
    if (replacing && !findText_->text().isEmpty())
        replaceText_->setFocus();
    else
        findText_->setFocus();
    findText_->selectAll();
}

bool FindBar::inLayout() const {
    return parentWidget() != nullptr && parentWidget()->layout() != nullptr &&
           parentWidget()->layout()->indexOf(this) >= 0;
}

// Can be called again while the bar is open, to fit a changed height. A change of parent hides a
// widget, so show follows in both branches. In a box layout the bar is inserted once, right after
// the editor; otherwise both rectangles are worked out from editorPlace_, not from the current
// geometry, so repeated calls do not add up.
void FindBar::place() {
    QWidget* around = editor_->parentWidget();
    if (parentWidget() != around) {
        setParent(around);
        // The bar comes after the editor in the focus chain wherever it is.
        QWidget::setTabOrder(editor_, this);
    }
    if (auto* column = qobject_cast<QBoxLayout*>(around->layout())) {
        if (column->indexOf(this) < 0)
            column->insertWidget(column->indexOf(editor_) + 1, this);
        show();
        return;
    }
    show();
    const int height = sizeHint().height();
    editor_->setGeometry(editorPlace_.x(), editorPlace_.y(), editorPlace_.width(),
                         editorPlace_.height() - height);
    // QRect's bottom() is the last row inside, hence the 1. For a place at y 0 with height 400 and
    // a bar 60 high, the editor gets 340 rows and the bar starts at 399 + 1 - 60 = 340, with no
    // gap.
    setGeometry(editorPlace_.x(), editorPlace_.bottom() + 1 - height, editorPlace_.width(), height);
    raise();
}

// Gives up the place and nothing more: the field, expression and highlights stay, so that
// editorMoved can bring the bar back as it was. close clears the expression itself.
void FindBar::leaveEditor() {
    const bool laidOut = inLayout();
    hide();
    if (laidOut)
        parentWidget()->layout()->removeWidget(this);
    else
        editor_->setGeometry(editorPlace_);
}

// Must come before the editor changes parent, since leaveEditor works on the layout or geometry
// the bar was placed in. A closed bar leaves reopen_ false, and editorMoved then does nothing.
void FindBar::editorMoving() {
    if (!isVisible())
        return;
    reopen_ = true;
    leaveEditor();
}

void FindBar::editorMoved() {
    if (!reopen_)
        return;
    reopen_ = false;
    // The old rectangle belonged to the former parent, so the place is taken anew before the bar
    // cuts into it.
    editorPlace_ = editor_->geometry();
    place();
}

void FindBar::close() {
    // Cleared even for a hidden bar, so that a close between editorMoving and editorMoved keeps it
    // from coming back.
    reopen_ = false;
    if (!isVisible())
        return;
    leaveEditor();
    // Without this a late compile would set its expression again behind the closed bar. A step
    // still waiting is used up below: the empty expression counts as complete, matchesChanged
    // takes the step up, and step returns at once.
    dropCompile();
    highlights_->setExpression(QRegularExpression());
    search_->setExpression(QRegularExpression());
    editor_->setFocus();
}

void FindBar::findNext() {
    if (findText_->text().isEmpty() || !isVisible()) {
        if (findText_->text().isEmpty()) {
            openFind();
            return;
        }
        // A closed bar has left the search without an expression; open sets it again from the
        // field before the step.
        open(replaceRow_->isVisible());
    }
    step(false);
}

void FindBar::findPrevious() {
    if (findText_->text().isEmpty() || !isVisible()) {
        if (findText_->text().isEmpty()) {
            openFind();
            return;
        }
        open(replaceRow_->isVisible());
    }
    step(true);
}

void FindBar::searchChanged() {
    SearchOptions options;
    options.caseSensitive = matchCase_->isChecked();
    options.wholeWord = wholeWord_->isChecked();
    options.regularExpression = regularExpression_->isChecked();
    // A waiting step belonged to the old expression. It has to go before the search is given
    // another, whose matchesChanged could otherwise carry it out.
    pendingStep_.reset();
    dropCompile();
    const QString text = findText_->text();
    if (options.regularExpression && text.size() >= kCompileAsideFrom) {
        // The last expression no longer stands for what the field holds.
        highlights_->setExpression(QRegularExpression());
        search_->setExpression(QRegularExpression());
        showMessage(QString(), false);
        compileDue_ = true;
        // The text and options are copied into the lambda, so typing on does not touch what the
        // other thread reads. The watcher follows the newest future, and an older compile still
        // running is no longer heard.
        compile_->setFuture(
            QtConcurrent::run([text, options] { return CompileSearch(text, options); }));
        return;
    }
    applySearch(CompileSearch(text, options));
}

void FindBar::dropCompile() {
    compileDue_ = false;
    stepWhenCompiled_ = false;
}

void FindBar::applySearch(const CompiledSearch& compiled) {
    // A bad expression is shown, never applied.
    QPalette palette = findText_->palette();
    // The red made readable on the field's ground, dark palettes' among them.
    palette.setColor(QPalette::Text, compiled.error.isEmpty()
                                         ? QPalette().color(QPalette::Text)
                                         : ReadableOn(Qt::red, QPalette().color(QPalette::Base)));
    findText_->setPalette(palette);
    showMessage(compiled.error, true);
    // Passed on with an error too: an invalid or empty expression empties the match list, so that
    // old matches do not stay for text that no longer asks for them.
    highlights_->setExpression(compiled.expression);
    search_->setExpression(compiled.expression);
}

void FindBar::step(bool backward, bool typing) {
    // Returns before a message is touched, so an error shown by applySearch stays in view.
    if (!search_->expression().isValid() || search_->expression().pattern().isEmpty())
        return;
    const DocumentSearch::Step result = search_->findNext(backward);
    if (result.pending) {
        // Taken up again once the count is complete.
        pendingStep_ = PendingStep{backward, typing};
        showCount();
        return;
    }
    pendingStep_.reset();
    if (typing)
        showMessage(result.found ? QString() : u"Не найдено"_qs, false);
    else if (!result.found)
        showMessage(u"Не найдено"_qs, false);
    else if (result.wrapped)
        showMessage(backward ? u"Начало текста пройдено: поиск продолжен с конца"_qs
                             : u"Конец текста пройден: поиск продолжен с начала"_qs,
                    false);
    else
        showMessage(QString(), false);
    showCount();
}

void FindBar::showCount() {
    if (!isVisible())
        return;
    if (!search_->expression().isValid() || search_->expression().pattern().isEmpty()) {
        count_->clear();
        return;
    }
    const QString caption = MatchCountCaption(
        search_->currentNumber(), qsizetype(search_->matches().size()), search_->complete());
    // This runs at changes of the selection as well as of the matches; an unchanged caption stops
    // here, so that it is not announced over and over.
    if (caption == count_->text())
        return;
    count_->setText(caption);
    Announce(count_, caption);
}

void FindBar::showMessage(const QString& text, bool error) {
    message_->setText(text);
    message_->setToolTip(text);
    message_->setVisible(!text.isEmpty());
    // Red as dark as the bar's ground needs for text contrast.
    message_->setStyleSheet(error ? "color: " + WarningColour(palette()).name() + ';' : QString());
    if (!text.isEmpty())
        Announce(message_, text);
    // The message line changes the bar's height, which place has to work out anew where no layout
    // does it.
    if (isVisible())
        place();
}

// When the selection is not a match, replaceCurrent changes nothing and the step selects the next
// one. The first press may thus find a match and the second replace it.
void FindBar::replaceOne() {
    if (!search_->expression().isValid() || search_->replacing())
        return;
    search_->replaceCurrent(replaceText_->text(), regularExpression_->isChecked());
    step(false);
}

void FindBar::replaceEvery() {
    if (search_->replacing())
        return;
    // Every match of a long text takes a moment: the pointer says so, and
    // the replace buttons wait.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // Set, like the pointer and the buttons, before the start: a short text is finished within
    // startReplaceAll, and replacingEnded must find them set to undo them.
    replacingFromBar_ = true;
    replace_->setEnabled(false);
    replaceAll_->setEnabled(false);
    search_->startReplaceAll(replaceText_->text(), regularExpression_->isChecked());
}

void FindBar::replacingEnded(qsizetype replaced) {
    // Override pointers form a stack. A replacement started through search() and not from the bar
    // has pushed none here, and restoring would take away someone else's.
    if (replacingFromBar_)
        QGuiApplication::restoreOverrideCursor();
    replacingFromBar_ = false;
    replace_->setEnabled(true);
    replaceAll_->setEnabled(true);
    // Taken down with the editor gone first: there is no place to show it.
    if (!editorAlive_)
        return;
    showMessage(u"Заменено: %1"_qs.arg(replaced), false);
}
