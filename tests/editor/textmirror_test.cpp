// The copy of the editor's text kept for the recovery copy: after any
// sequence of edits it is the document's text, and a copy taken earlier keeps
// the text of its moment.
#include "document/TextMirror.h"
#include "widgets/MemoEdit.h"
#include "widgets/TagHighlighter.h"

#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The length runs from 0 to maxLength, since bounded() leaves its limit out, so an empty string
// can come up. A drawn newline starts a new paragraph.
QString RandomText(QRandomGenerator& random, int maxLength) {
    static const QString alphabet =
        QStringLiteral(u"ab [b]x[/b] :) жирный\n\u00A0[*]\n[url=http://x.org]y[/url]");
    const int length = random.bounded(maxLength + 1);
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

}  // namespace

class TextMirrorTest : public QObject {
    Q_OBJECT

private slots:
    // The seeds are fixed, so the seed, step and edit number in a failure message lead back to the
    // same edit.
    void followsEveryKindOfEdit() {
        for (quint32 seed = 1; seed <= 12; ++seed) {
            QRandomGenerator random(seed);
            MemoEdit editor;
            // The colouring changes formats, which the document reports as
            // changes of its contents.
            TagHighlighter highlighter(editor.document(), true);
            // Attached before the first setText, so that text has to reach the mirror as a change
            // and not through its constructor.
            TextMirror mirror(editor.document());
            editor.setText(RandomText(random, 3000));
            for (int step = 0; step < 150; ++step) {
                QTextCursor cursor(editor.document());
                // characterCount() includes the closing paragraph separator, so size is the last
                // place a cursor may take, and 0 for an empty document.
                const int size = editor.document()->characterCount() - 1;
                const int op = random.bounded(8);
                if (op <= 2) {  // typing or a paste, at any place
                    cursor.setPosition(random.bounded(size + 1));
                    cursor.insertText(RandomText(random, op == 2 ? 150000 : 5));
                } else if (op == 3) {  // a selection deleted or replaced
                    // With size 10 and from 7 the second draw is 0 to 3, so the end stays within 7
                    // to 10. A draw of 0 selects nothing and makes the edit a plain insertion.
                    const int from = random.bounded(size + 1);
                    cursor.setPosition(from);
                    cursor.setPosition(from + random.bounded(size - from + 1),
                                       QTextCursor::KeepAnchor);
                    cursor.insertText(RandomText(random, 3));
                } else if (op == 4) {
                    editor.undo();
                } else if (op == 5) {
                    editor.redo();
                } else if (op == 6) {
                    editor.replaceText(RandomText(random, 5000));
                } else {
                    editor.setText(RandomText(random, random.bounded(2) == 0 ? 100 : 8000));
                }
                // The raw text keeps paragraph separators and non-breaking spaces; toPlainText()
                // would turn them into newlines and spaces and hide a difference.
                const QString expected = editor.document()->toRawText();
                const QString mirrored = TextMirror::Join(mirror.take());
                if (mirrored != expected)
                    QFAIL(qPrintable(QStringLiteral("seed %1, step %2, edit %3: %4 characters "
                                                    "mirrored, %5 in the document")
                                         .arg(seed)
                                         .arg(step)
                                         .arg(op)
                                         .arg(mirrored.size())
                                         .arg(expected.size())));
            }
        }
    }

    void aTakenCopyKeepsItsText() {
        MemoEdit editor;
        TextMirror mirror(editor.document());
        const QString before = QStringLiteral("x").repeated(200000) + QStringLiteral(u"\nконец");
        editor.setText(before);
        // Held across the two edits below, one inside the long line and one at the end: a change
        // made in storage shared with the mirror would show here.
        const TextMirror::Pieces taken = mirror.take();
        QTextCursor cursor(editor.document());
        cursor.setPosition(100000);
        cursor.insertText(QStringLiteral("inserted"));
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("\nmore"));
        // setText was given newlines while the raw text has paragraph separators, so TextFromRaw
        // has to come before the comparison.
        QCOMPARE(MemoEdit::TextFromRaw(TextMirror::Join(taken)), before);
        QCOMPARE(TextMirror::Join(mirror.take()), editor.document()->toRawText());
    }

    void followsAWholeNewTextOfTheSameLength() {
        MemoEdit editor;
        TagHighlighter highlighter(editor.document(), true);
        TextMirror mirror(editor.document());
        // The first two texts are both 12 characters long, so their lengths do not tell them
        // apart.
        for (const char* text : {"[b]abc[/b]\nd", "[i]xyz[/i]\ne", "", "[i]xyz[/i]\ne"}) {
            editor.setText(QString::fromLatin1(text));
            QCoreApplication::processEvents();
            QCOMPARE(MemoEdit::TextFromRaw(TextMirror::Join(mirror.take())),
                     QString::fromLatin1(text));
        }
    }

    void startsFromTheDocumentsText() {
        MemoEdit editor;
        // Set before the mirror exists, so no change signal can bring it this text; the
        // constructor has to read the document.
        editor.setText(QStringLiteral("already\nthere"));
        TextMirror mirror(editor.document());
        QCOMPARE(MemoEdit::TextFromRaw(TextMirror::Join(mirror.take())),
                 QStringLiteral("already\nthere"));
    }
};

QTEST_MAIN(TextMirrorTest)
#include "textmirror_test.moc"
