// Spell checking in an editor, with the real dictionaries: red wavy lines
// exactly under the typos of what is on screen and never under tags, smiley
// codes, addresses or code; the context menu's suggestions, skip and
// add-to-dictionary; the on/off switch; no dictionary at all.
#include "TestFiles.h"
#include "spell/SpellChecking.h"
#include "spell/SpellUnderliner.h"
#include "widgets/Contrast.h"
#include "widgets/ErrorBox.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs the event loop until everything queued before the call (zero-delay
// timers among it) has run.
void RunQueuedWork() {
    // On a timeout QTRY_VERIFY leaves just this helper: the running case is marked as failed but
    // goes on with its next line.
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    QTRY_VERIFY(ran);
}

class PaintSeen : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        // False passes the event on to the widget, which still has to paint; true would swallow
        // the painting this filter waits for.
        return false;
    }
};

// Runs the event loop until the widget has been painted once more and what
// the painting queued has run.
void LetItDraw(QWidget* widget) {
    PaintSeen seen;
    widget->installEventFilter(&seen);
    // update() merely asks for a paint event, which comes from the event loop. The widget has to
    // be visible, or no such event arrives and the wait times out.
    widget->update();
    QTRY_VERIFY(seen.painted);
    widget->removeEventFilter(&seen);
    // The filter sees the event before the widget does, so the flag can be set before the painting
    // has queued its work; one more round lets that work run.
    RunQueuedWork();
}

}  // namespace

// Each case gets a fresh window with an editor, a temporary folder for the personal word list and
// an empty list of error messages. Start() attaches a SpellChecking to the editor and waits for
// its dictionaries; the cases then edit the text or use the context menu and read the result back
// through Underlined(). A second Start() on the same folder stands for the next run of the
// program. Where a case calls refreshNow(), it does so to skip the pause that normally comes
// before checking.
class SpellingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    // The SpellChecking objects work on this editor through a plain pointer. The cases hold them
    // as locals, so they are gone before cleanup() destroys the editor.
    std::unique_ptr<QPlainTextEdit> editor_;
    // Messages that would have appeared in an error box, in the order they were raised.
    QStringList errors_;

    // Sets the word list's path alone; the dictionary folders keep their defaults, so the
    // installed dictionaries are used.
    SpellChecking::Places Places() const {
        SpellChecking::Places places;
        places.personalWords = folder_->filePath("UserDictionary.txt");
        return places;
    }

    // Checking on, dictionaries loaded.
    std::unique_ptr<SpellChecking> Start(const SpellChecking::Places& places) {
        auto spelling = std::make_unique<SpellChecking>(editor_.get(), places, true);
        // The spy has to be in place before the event loop runs, or the signal could be missed.
        // Loading waits for the editor to be drawn, so nothing is lost between the constructor and
        // this line.
        QSignalSpy ready(spelling.get(), &SpellChecking::ready);
        // QVERIFY cannot be used in a function that returns a value, so a timeout is just logged
        // here and shows up in the caller's own checks.
        if (!ready.wait(30000))
            qWarning("dictionaries not loaded");
        return spelling;
    }
    std::unique_ptr<SpellChecking> Start() { return Start(Places()); }

    // Returns the words in the order of the editor's extra selections, which the cases compare
    // with the order in the text. Repeated typos appear once per place.
    QStringList Underlined() const {
        QStringList words;
        for (const QTextEdit::ExtraSelection& s : editor_->extraSelections())
            words << s.cursor.selectedText();
        return words;
    }

    // The viewport point over the first occurrence of `text`.
    QPoint PointOver(const QString& text) const {
        // Stepping one character past the start puts the point between the first two letters,
        // inside the word and not on its edge. A separate cursor is used so that the editor's
        // caret stays where the case left it.
        const int at = editor_->toPlainText().indexOf(text);
        QTextCursor c(editor_->document());
        c.setPosition(at + 1);
        return editor_->cursorRect(c).center();
    }

    // Typing, Cyrillic included (QTest's key clicks know ASCII only).
    void Type(const QString& text) {
        // The events go straight to the editor and are handled before sendEvent() returns, so the
        // text is complete when Type() ends. The editor inserts the event's text, which is why a
        // key code of 0 will do for letters.
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, ch == u' ' ? Qt::Key_Space : 0, Qt::NoModifier,
                            QString(ch));
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(editor_.get(), &press);
            QCoreApplication::sendEvent(editor_.get(), &release);
        }
    }

    // Separators become "-", so one list comparison checks captions, order and grouping together.
    static QStringList Captions(const QMenu& menu) {
        QStringList captions;
        for (QAction* action : menu.actions())
            captions << (action->isSeparator() ? QString("-") : action->text());
        return captions;
    }

    // The caption must match exactly; the result is null when the menu has no such item.
    static QAction* Item(const QMenu& menu, const QString& caption) {
        for (QAction* action : menu.actions()) {
            if (action->text() == caption)
                return action;
        }
        return nullptr;
    }

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        editor_ = std::make_unique<QPlainTextEdit>();
        editor_->resize(500, 300);
        // The window has to be really shown: dictionaries load after the first drawing, and what
        // is checked depends on the lines in view. The fixed size keeps their number small.
        editor_->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
        errors_.clear();
        // A real error box would wait for somebody to close it, so the messages are collected and
        // compared instead.
        OverrideErrorBoxForTesting([this](const QString& message) { errors_ << message; });
    }

    void cleanup() {
        // The replacement captures this object and writes to errors_, so it is taken out before
        // anything else is torn down. The folder goes last, and its files with it.
        OverrideErrorBoxForTesting({});
        editor_.reset();
        folder_.reset();
    }

    // The dictionaries are loaded on a thread of their own: running out of
    // memory there ended the program.
    void outOfMemoryWhileLoadingLeavesCheckingOffWithOneMessage() {
        if (!kAddressSpaceLimitsWork)
            QSKIP("no address-space limit under AddressSanitizer");
        editor_->setPlainText(u"Превет"_qs);
        // Declared outside the block so that it outlives the memory limit and its state can be
        // examined under normal conditions.
        std::unique_ptr<SpellChecking> spelling;
        {
            // The limit is what the process uses now plus 24 MiB (24 << 20 = 25,165,824 bytes). A
            // fixed figure would depend on how much the libraries had already taken.
            const ResourceLimit limit(RLIMIT_AS, CurrentVirtualMemory() + (rlim_t(24) << 20));
            QVERIFY(limit.set());
            spelling = std::make_unique<SpellChecking>(editor_.get(), Places(), true);
            // The wait belongs inside the block: the event loop starts the loading, and the limit
            // must still hold while the thread allocates.
            QTRY_VERIFY_WITH_TIMEOUT(!errors_.isEmpty(), 30000);
        }
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_[0].contains(u"словари"_qs), qPrintable(errors_[0]));
        QVERIFY(!spelling->active());
        QCOMPARE(editor_->toPlainText(), u"Превет"_qs);
    }

    void underlinesExactlyTheTypos() {
        editor_->setPlainText(
            u"Превет, this is a smal test :) :lol: :40:\n"
            u"[b]жирный[/b] [color=red]крассный[/color] "
            u"[url=http://exmaple.com/oshibka]сылка[/url]\n"
            u"пишите на ivan@exmaple.ru или www.exmaple.ru/stranitsa\n"
            u"[code]\n"
            u"int mian() { retrun 0; }\n"
            u"[/code]\n"
            u"После кода ошипка, [codebox]teh cod[/codebox] and teh end."_qs);
        auto spelling = Start();
        // The link's text сылка is checked but its address is not. The misspelt words in the code
        // block are absent, and teh is listed once although the text has it twice, since the first
        // stands inside [codebox].
        QCOMPARE(Underlined(), (QStringList{u"Превет"_qs, "smal", u"крассный"_qs, u"сылка"_qs,
                                            u"ошипка"_qs, "teh"}));
        for (const QTextEdit::ExtraSelection& s : editor_->extraSelections()) {
            QCOMPARE(s.format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
            // Red, as dark as the editor's background needs for text contrast.
            const QColor base = editor_->palette().color(QPalette::Active, QPalette::Base);
            QCOMPARE(s.format.underlineColor(), SpellUnderliner::UnderlineColour(base));
            QVERIFY(ContrastRatio(s.format.underlineColor(), base) >= kReadableContrast);
            // Hue 0 is pure red. A grey or black line has no hue and gives -1, so darkening the
            // colour for contrast must not wash the red out.
            QCOMPARE(s.format.underlineColor().hslHue(), 0);
        }
    }

    void editsAboveChangeWhatIsCode() {
        editor_->setPlainText(u"ошипка один\nошипка два\nошипка три"_qs);
        auto spelling = Start();
        QCOMPARE(Underlined().size(), 3);
        QTextCursor c(editor_->document());
        c.insertText("[code]");
        spelling->underliner()->refreshNow();
        // The tag is not closed yet, and still everything after it counts as code, down to the
        // last line.
        QVERIFY(Underlined().isEmpty());
        c.movePosition(QTextCursor::NextBlock);
        c.insertText("[/code]");
        spelling->underliner()->refreshNow();
        // The closing tag stands at the start of the second line, so the first line remains code
        // and the typos of the second and third return.
        QCOMPARE(Underlined(), (QStringList{u"ошипка"_qs, u"ошипка"_qs}));
        // The two insertions are separate undo steps: the first undo reopens the code block, the
        // second removes it.
        editor_->undo();
        editor_->undo();
        spelling->underliner()->refreshNow();
        QCOMPARE(Underlined().size(), 3);
    }

    void underlinesFollowEditsAndComeAfterAPause() {
        editor_->setPlainText(u"слово ошипка"_qs);
        auto spelling = Start();
        editor_->moveCursor(QTextCursor::Start);
        Type(u"новое "_qs);
        // Until the pause the old line has moved with the text.
        QCOMPARE(Underlined(), QStringList{u"ошипка"_qs});
        QTRY_COMPARE(Underlined(), QStringList{u"ошипка"_qs});
    }

    void theWordBeingTypedWaitsForTheCaretToLeave() {
        auto spelling = Start();
        editor_->setFocus();
        Type(u"пишу ашибк"_qs);
        // The forced check rules out the pause as the reason for the missing underline: the
        // unfinished word is left alone because the caret is still typing it.
        spelling->underliner()->refreshNow();
        QVERIFY(Underlined().isEmpty());
        Type(" ");
        QTRY_COMPARE(Underlined(), QStringList{u"ашибк"_qs});
        // Back at the end of the word, the caret types nothing yet.
        editor_->moveCursor(QTextCursor::Left);
        // The caret is now exactly where it was during typing, yet the underline stays, so the
        // position alone does not exempt a word.
        spelling->underliner()->refreshNow();
        QCOMPARE(Underlined(), QStringList{u"ашибк"_qs});
    }

    void onlyTheTextOnScreenIsChecked() {
        QStringList lines;
        for (int i = 0; i < 3000; ++i)
            lines << u"строка с ошипкой"_qs;
        editor_->setPlainText(lines.join('\n'));
        auto spelling = Start();
        const int onScreen = int(Underlined().size());
        // The bounds are loose because the number of visible lines depends on the font. More than
        // 3 shows that the screen was checked, fewer than 100 that the other lines were not.
        QVERIFY(onScreen > 3);
        QVERIFY(onScreen < 100);
        // A line takes 17 characters with its break, so the first 100 lines end near 1700, below
        // the 2000 allowed here.
        QVERIFY(editor_->extraSelections().last().cursor.position() < 100 * 20);
        editor_->moveCursor(QTextCursor::End);
        // Scrolling brings the new underlines some time later, hence the wait. Emptiness is tested
        // first because last() may not be called on an empty list. Blocks count from 0, so 2999 is
        // the final line.
        QTRY_VERIFY(!editor_->extraSelections().isEmpty() &&
                    editor_->extraSelections().last().cursor.blockNumber() == 2999);
        QVERIFY(editor_->extraSelections().first().cursor.blockNumber() > 2900);
    }

    void theEndOfALongTextIsUnderlinedOnceTheLinesAboveAreRead() {
        // Far more lines above the screen than one turn of the event loop
        // reads: whether the last line is code is known only after them all.
        QStringList lines{"[code]"};
        for (int i = 0; i < 300000; ++i)
            lines << u"код ошипка"_qs;
        lines << "[/code]" << u"после ошипка"_qs;
        editor_->setPlainText(lines.join('\n'));
        editor_->moveCursor(QTextCursor::End);
        auto spelling = Start();
        // The loaded dictionaries are not enough here: the underline may appear once the closing
        // tag has been read, and none of the typos inside the block may show up with it.
        QTRY_COMPARE_WITH_TIMEOUT(Underlined(), QStringList{u"ошипка"_qs}, 30000);
        // Block 0 is the opening tag, 1 to 300000 are code and 300001 is the closing tag, which
        // leaves 300002 for the last line.
        QCOMPARE(editor_->extraSelections().first().cursor.blockNumber(), 300002);
    }

    void suggestionsReplaceTheWordAsOneUndoStep() {
        editor_->setPlainText(u"[b]Это ошипка[/b] :)"_qs);
        auto spelling = Start();
        QMenu menu;
        menu.addAction("Copy");
        spelling->addMenuItems(&menu, PointOver(u"ошипка"_qs));
        const QStringList captions = Captions(menu);
        const qsizetype skip = captions.indexOf(u"Пропустить"_qs);
        // At least one suggestion and a separator come before the skip item, so its index is 2 or
        // more; seven suggestions put it at 8. The lower bound also catches -1 for a missing item.
        QVERIFY2(skip >= 2 && skip <= 8, qPrintable(captions.join('|')));
        // The separator stands at skip - 1. With three suggestions it is at 3 and the skip item at
        // 4, so mid(0, 3) is the suggestions and mid(3) the rest, with the menu's own item last.
        QVERIFY(captions.mid(0, skip - 1).contains(u"ошибка"_qs));
        QCOMPARE(captions.mid(skip - 1),
                 (QStringList{"-", u"Пропустить"_qs, u"Добавить в словарь"_qs, "-", "Copy"}));

        Item(menu, u"ошибка"_qs)->trigger();
        QCOMPARE(editor_->toPlainText(), u"[b]Это ошибка[/b] :)"_qs);
        spelling->underliner()->refreshNow();
        QVERIFY(Underlined().isEmpty());
        editor_->undo();
        QCOMPARE(editor_->toPlainText(), u"[b]Это ошипка[/b] :)"_qs);

        // Shown again over a correct word, a tag or a smiley: the menu is its own again.
        for (const QString& place : {u"Это"_qs, u"[b]"_qs, u":)"_qs}) {
            // The same menu is passed again, so the call has to take out the items it added last
            // time before it decides whether this place needs new ones.
            spelling->addMenuItems(&menu, PointOver(place));
            QCOMPARE(Captions(menu), QStringList{"Copy"});
        }
    }

    void skippedWordsLastForTheRunOnly() {
        editor_->setPlainText(u"Квилмарк пишет"_qs);
        {
            // Leaving the block destroys this SpellChecking, which stands for closing the program.
            auto spelling = Start();
            QCOMPARE(Underlined(), QStringList{u"Квилмарк"_qs});
            QMenu menu;
            spelling->addMenuItems(&menu, PointOver(u"Квилмарк"_qs));
            Item(menu, u"Пропустить"_qs)->trigger();
            // No event loop runs between the click and this check, so skipping has to clear the
            // underline at once and not after the usual pause.
            QVERIFY(Underlined().isEmpty());
            spelling->addMenuItems(&menu, PointOver(u"Квилмарк"_qs));
            QVERIFY(menu.actions().isEmpty());
        }
        // Skipping leaves no trace on disk, which is why the next run below underlines the word
        // again.
        QVERIFY(!QFile::exists(Places().personalWords));
        auto nextRun = Start();
        QCOMPARE(Underlined(), QStringList{u"Квилмарк"_qs});
    }

    void addedWordsSurviveARestart() {
        editor_->setPlainText(u"Квилмарк пишет"_qs);
        {
            auto spelling = Start();
            QMenu menu;
            spelling->addMenuItems(&menu, PointOver(u"Квилмарк"_qs));
            Item(menu, u"Добавить в словарь"_qs)->trigger();
            QVERIFY(Underlined().isEmpty());
        }
        // The word is already in the file, CR LF included, before the second run starts and reads
        // it from there.
        QCOMPARE(readBytes(Places().personalWords), u"Квилмарк\r\n"_qs.toUtf8());
        auto nextRun = Start();
        QVERIFY(Underlined().isEmpty());
        QVERIFY(errors_.isEmpty());
    }

    void wordThatCannotBeAddedStaysUnderlined() {
        editor_->setPlainText(u"Квилмарк пишет"_qs);
        SpellChecking::Places places = Places();
        // The folder "missing" is not created for the word list, so writing the file fails.
        places.personalWords = folder_->filePath("missing/UserDictionary.txt");
        auto spelling = Start(places);
        QMenu menu;
        spelling->addMenuItems(&menu, PointOver(u"Квилмарк"_qs));
        Item(menu, u"Добавить в словарь"_qs)->trigger();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("UserDictionary.txt"));
        // A word that could not be saved is not accepted for this run either; otherwise its
        // underline would vanish now and come back after a restart.
        QCOMPARE(Underlined(), QStringList{u"Квилмарк"_qs});
    }

    void oversizedWordListIsReportedOnceAndCheckingGoesOn() {
        // A sparse file past the limit: its words are not taken in.
        {
            QFile list(Places().personalWords);
            QVERIFY(list.open(QIODevice::WriteOnly));
            // resize() gives the file its length without writing any data. The block closes it
            // before checking starts.
            QVERIFY(list.resize(100 * 1024 * 1024));
        }
        editor_->setPlainText(u"ошипка"_qs);
        auto spelling = Start();
        // The message must have arrived by the time the dictionaries are ready, and the refused
        // list must not keep them from loading.
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(
            errors_[0].contains("UserDictionary.txt") && errors_[0].contains(u"слишком велик"_qs),
            qPrintable(errors_[0]));
        QCOMPARE(Underlined(), QStringList{u"ошипка"_qs});
    }

    void switchTurnsCheckingOffAndOn() {
        editor_->setPlainText(u"ошипка"_qs);
        auto spelling = Start();
        QAction toggle;
        spelling->bindToggle(&toggle);
        QVERIFY(toggle.isEnabled());
        QVERIFY(toggle.isChecked());
        toggle.trigger();
        // wanted() is the user's choice. Turning it off takes the underlines away immediately and
        // leaves nothing for the context menu to offer.
        QVERIFY(!spelling->wanted());
        QVERIFY(Underlined().isEmpty());
        QMenu menu;
        spelling->addMenuItems(&menu, PointOver(u"ошипка"_qs));
        QVERIFY(menu.actions().isEmpty());
        toggle.trigger();
        QVERIFY(spelling->wanted());
        // Compared without waiting for ready: the dictionaries stay loaded while checking is off,
        // so turning it on again shows the typos at once.
        QCOMPARE(Underlined(), QStringList{u"ошипка"_qs});
    }

    void turnedOffAtStartLoadsOnlyWhenTurnedOn() {
        editor_->setPlainText(u"ошипка"_qs);
        SpellChecking spelling(editor_.get(), Places(), false);
        QAction toggle;
        spelling.bindToggle(&toggle);
        // Off and unavailable are different states: the switch is unchecked here but can still be
        // used, unlike in the case without dictionaries.
        QVERIFY(!toggle.isChecked());
        QVERIFY(toggle.isEnabled());
        // Drawn, and the work queued by the drawing done: a load would be under way.
        LetItDraw(editor_->viewport());
        QVERIFY(!spelling.loading());
        QVERIFY(!spelling.active());
        // Watching starts before the click, since the click is what sets the loading going.
        QSignalSpy ready(&spelling, &SpellChecking::ready);
        toggle.trigger();
        QVERIFY(ready.wait(30000));
        QCOMPARE(Underlined(), QStringList{u"ошипка"_qs});
    }

    void dictionariesLoadOnceTheEditorIsDrawn() {
        // Hidden before SpellChecking exists, so the drawing done in init() cannot count as the
        // first one it waits for.
        editor_->hide();
        editor_->setPlainText(u"ошипка"_qs);
        SpellChecking spelling(editor_.get(), Places(), true);
        QSignalSpy ready(&spelling, &SpellChecking::ready);
        RunQueuedWork();
        // The queued work has run and loading still has not begun: it waits for a paint event, not
        // merely for the event loop to be idle.
        QVERIFY(!spelling.loading());
        QCOMPARE(ready.count(), 0);
        editor_->show();
        QVERIFY(ready.wait(30000));
        QCOMPARE(Underlined(), QStringList{u"ошипка"_qs});
    }

    void noDictionaryGreysTheSwitch() {
        editor_->setPlainText(u"ошипка"_qs);
        SpellChecking::Places places = Places();
        // The temporary folder holds no dictionaries and replaces the default folders, so the
        // installed ones are not found.
        places.dictionaryFolders = {folder_->path()};
        SpellChecking spelling(editor_.get(), places, true);
        QAction toggle;
        spelling.bindToggle(&toggle);
        // Asked right after construction, without the event loop: whether dictionaries exist is
        // known at once, while loading them comes later.
        QVERIFY(!spelling.available());
        QVERIFY(!toggle.isEnabled());
        // The switch shows what is in effect, so it is unchecked even though checking was asked
        // for; wanted() below keeps that request.
        QVERIFY(!toggle.isChecked());
        // A greyed switch has to say what is missing, so both the tool tip and the status bar text
        // name the package to install.
        QVERIFY(toggle.toolTip().contains("hunspell-ru"));
        QVERIFY(toggle.statusTip().contains("hunspell-ru"));
        // The choice is kept for when a dictionary is installed.
        QVERIFY(spelling.wanted());
        QMenu menu;
        spelling.addMenuItems(&menu, PointOver(u"ошипка"_qs));
        QVERIFY(menu.actions().isEmpty());
        QVERIFY(Underlined().isEmpty());
        QVERIFY(errors_.isEmpty());
    }
};

// These cases open real windows, so they need the full application object and a display platform,
// offscreen or not.
QTEST_MAIN(SpellingTest)
#include "spelling_test.moc"
