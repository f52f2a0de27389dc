// Tag completion: the tags offered are the converter's, what is open above
// the caret, where no list is offered, and the list as a writer uses it.
#include "completion/TagCompleter.h"
#include "completion/TagContext.h"

#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {
// The no-break space that the bulleted list's closing text begins with. A plain space looks the
// same on screen but would not compare equal.
const QString kNbsp = QString(QChar(0xA0));
}

class TagCompletionTest : public QObject {
    Q_OBJECT

    static const TagChoice* Choice(const QString& opening) {
        // Compares the whole opening text, with its "=" or value, and ignores nothing. Callers
        // that read a field follow the pointer without a check, so the opening they name must be
        // among the choices; null is a result only for the two unknown ones.
        for (const TagChoice& c : TagChoices())
            if (c.opening == opening)
                return &c;
        return nullptr;
    }

private slots:
    void theTagsAreTheConvertersOwn() {
        QCOMPARE(Choice("[b]")->closing, QString("[/b]"));
        QCOMPARE(Choice("[font=Times New Roman]")->closing, QString("[/font]"));
        QCOMPARE(Choice("[list]")->closing, kNbsp + "[/list]");  // the bulleted list's own end
        QCOMPARE(Choice("[list=1]")->closing, QString("[/list]"));
        // An item has no end tag, so its closing is empty. That is also why an item is not counted
        // as open when the innermost open tag is looked for.
        QVERIFY(Choice("[*]")->closing.isEmpty());
        QVERIFY(Choice("[color=")->takesValue);
        QVERIFY(Choice("[url=http://")->takesValue);
        QVERIFY(Choice("[unknown]") == nullptr);
        QVERIFY(Choice("[]") == nullptr);
        // Typed in capitals, while the openings looked up above are in small letters: the match is
        // on the beginning of the tag and ignores case.
        QCOMPARE(TagChoicesFor(u"[SI").size(), size_t(7));  // the seven sizes
        QVERIFY(TagChoicesFor(u"[x").empty());
    }

    void insertionsWrapTheTextAndPlaceTheCaret_data() {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        // The caret is an offset in the inserted text, not in the document: 3 is just after "[b]".
        QTest::newRow("between the tags") << "[b]"
                                          << ""
                                          << "[b][/b]" << 3;
        // With a selection the caret goes to the end of the wrapped word, before the closing tag:
        // 3 for "[i]" and 4 for "word" make 7.
        QTest::newRow("round a selection") << "[i]"
                                           << "word"
                                           << "[i]word[/i]" << 7;
        // The opening ends at "=", so the insertion adds the "]" itself. The caret stays at 7,
        // right after "=", where the value is still to be written, though a text was selected.
        QTest::newRow("value to write") << "[color="
                                        << "red text"
                                        << "[color=]red text[/color]" << 7;
        QTest::newRow("link") << "[url=http://"
                              << ""
                              << "[url=http://][/url]" << 12;
        // A list comes with its first item on a line of its own: 8 for "[list=1]", 1 for the break
        // and 3 for "[*]" put the caret at 12, ready for the item's text.
        QTest::newRow("list with an item") << "[list=1]"
                                           << ""
                                           << "[list=1]\n[*]\n[/list]" << 12;
        QTest::newRow("item alone") << "[*]"
                                    << ""
                                    << "[*]" << 3;
    }
    void insertionsWrapTheTextAndPlaceTheCaret() {
        QFETCH(QString, opening);
        QFETCH(QString, selected);
        QFETCH(QString, text);
        QFETCH(int, caret);
        const TagInsertion insertion = InsertionFor(*Choice(opening), selected);
        QCOMPARE(insertion.text, text);
        QCOMPARE(int(insertion.caret), caret);
    }

    void theInnermostOpenTagIsClosed_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("closing");
        QTest::newRow("none") << "plain [b]x[/b] "
                              << "";
        QTest::newRow("one") << "[b]bold "
                             << "[/b]";
        // Three tags were opened but [b] is closed again, so of [quote] and [i] the later one is
        // answered.
        QTest::newRow("innermost") << "[quote]\n[b]x[/b] [i]y"
                                   << "[/i]";
        QTest::newRow("closed lines above") << "[quote]\n[b]x\n[/b]"
                                            << "[/quote]";
        QTest::newRow("value tag") << "[color=red]x"
                                   << "[/color]";
        QTest::newRow("bulleted list") << "[list]\n[*]a\n" << kNbsp + "[/list]";
        QTest::newRow("numbered list") << "[list=1]\n[*]a\n"
                                       << "[/list]";
        QTest::newRow("unknown tags do not count") << "[b][zz]"
                                                   << "[/b]";
    }
    void theInnermostOpenTagIsClosed() {
        QFETCH(QString, before);
        QFETCH(QString, closing);
        // No open tag gives an empty optional, which becomes the empty string the "none" row
        // expects.
        QCOMPARE(InnermostOpenClosing(before).value_or(QString()), closing);
    }

    void noListInsideLinksOrCode_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plain text") << "hello " << true;
        QTest::newRow("after a closed link") << "[url]http://a.ru[/url] " << true;
        // The link's opening tag is complete here, yet its text still counts as inside until
        // [/url] comes.
        QTest::newRow("inside a link") << "[url=http://a.ru]text " << false;
        QTest::newRow("inside a code block") << "[code]\nint a" << false;
        QTest::newRow("after a code block") << "[code]x[/code]\n" << true;
        QTest::newRow("inside a picture's address") << "[img]http://a.ru/" << false;
        // No tag at all: an address in plain text is enough to keep the list away while the caret
        // touches its end.
        QTest::newRow("in an address written out") << "see http://a.ru/page" << false;
        QTest::newRow("inside a tag's value") << "[color=" << false;
    }
    void noListInsideLinksOrCode() {
        QFETCH(QString, before);
        QFETCH(bool, allowed);
        QCOMPARE(CompletionAllowed(before), allowed);
    }

    // One session in one editor, so the steps depend on their order: each starts from the text,
    // caret and completer state that the step before left or that is set anew.
    void aWriterTypesATag() {
        QPlainTextEdit editor;
        editor.show();
        editor.activateWindow();
        // Keys and the list depend on focus, so nothing is typed before the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        TagCompleter completer(&editor);
        completer.setHints([](const QString& opening) { return "hint " + opening; });
        QTreeWidget* list = completer.list();
        QCOMPARE(list->objectName(), QString("TagCompletion"));

        QTest::keyClicks(&editor, "Hi [");
        QVERIFY(completer.listShown());
        QCOMPARE(list->topLevelItem(0)->text(0), QString("[b]"));  // fonts and sizes last
        QCOMPARE(list->topLevelItem(0)->text(1), QString("hint [b]"));
        QTest::keyClicks(&editor, "b");
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QString("[b]"));
        // Return takes the chosen tag and must not reach the editor as well: the text checked next
        // has no line break.
        QTest::keyClick(&editor, Qt::Key_Return);
        QVERIFY(!completer.listShown());
        QCOMPARE(editor.toPlainText(), QString("Hi [b][/b]"));
        QCOMPARE(editor.textCursor().position(), 6);

        // "[/" closes the innermost open tag.
        editor.setPlainText("[quote][i]text");
        // setPlainText leaves the caret at the start, where no tag is open yet; "[/" has to be
        // typed after the text.
        editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor, "[/");
        QVERIFY(completer.listShown());
        QCOMPARE(list->topLevelItemCount(), 1);
        QTest::keyClick(&editor, Qt::Key_Tab);
        QCOMPARE(editor.toPlainText(), QString("[quote][i]text[/i]"));
        // A closing tag already there is stepped over, not written twice.
        editor.setPlainText("[b]text [/b] after");
        QTextCursor inside = editor.textCursor();
        // "[b]text " is 8 characters long, so the caret stands right before the existing "[/b]".
        // After the step it is at 12, past those four characters, and the typed "[/" is gone.
        inside.setPosition(8);
        editor.setTextCursor(inside);
        QTest::keyClicks(&editor, "[/");
        QTest::keyClick(&editor, Qt::Key_Tab);
        QCOMPARE(editor.toPlainText(), QString("[b]text [/b] after"));
        QCOMPARE(editor.textCursor().position(), 12);

        // Esc dismisses and gives back the selection the "[" replaced.
        editor.setPlainText("a word");
        QTextCursor c = editor.textCursor();
        c.setPosition(2);
        c.setPosition(6, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
        // Typing over a selection replaces it, so "word" is out of the text while the list is
        // shown and has to be kept for Esc or for the wrapping.
        QTest::keyClicks(&editor, "[");
        QVERIFY(completer.listShown());
        QTest::keyClick(&editor, Qt::Key_Escape);
        QVERIFY(!completer.listShown());
        QCOMPARE(editor.toPlainText(), QString("a word"));
        QCOMPARE(editor.textCursor().selectedText(), QString("word"));
        // ... and Enter wraps it.
        QTest::keyClicks(&editor, "[u");
        // Key_Enter is the keypad's key and Key_Return above the main one; both must accept. The
        // selection wrapped here is the one that Esc has just restored.
        QTest::keyClick(&editor, Qt::Key_Enter);
        QCOMPARE(editor.toPlainText(), QString("a [u]word[/u]"));

        // A letter no tag has, and a bracket inside code: no list.
        editor.setPlainText("");
        QTest::keyClicks(&editor, "[q");
        QVERIFY(completer.listShown());  // [quote]
        QTest::keyClicks(&editor, "x");
        QVERIFY(!completer.listShown());
        editor.setPlainText("[code]a");
        editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor, "[");
        QVERIFY(!completer.listShown());

        // Switched off, the completer leaves the bracket as an ordinary character, even in an
        // empty text where the list would otherwise open.
        completer.setEnabled(false);
        editor.setPlainText("");
        QTest::keyClicks(&editor, "[");
        QVERIFY(!completer.listShown());
        QCOMPARE(editor.toPlainText(), QString("["));
    }
};

// The test types into a real widget, so it needs the QApplication that QTEST_MAIN makes.
QTEST_MAIN(TagCompletionTest)
#include "tagcompletion_test.moc"
