// The editor control's long lines: a text holding a line past MemoEdit::kLongLine
// is laid out without text shaping and keeps that line's glyphs; any other
// text is laid out as ever. How fast that is, bench_long_line prints.
#include "widgets/MemoEdit.h"
#include "widgets/TagHighlighter.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QtTest>

namespace {

bool Unshaped(const MemoEdit& memo) {
    return memo.document()->defaultFont().styleStrategy() & QFont::PreferNoShaping;
}

// Laid out the long lines' way, or exactly as an ordinary text, with no
// mixture of the two.
void CheckLongLines(const MemoEdit& memo, bool expected) {
    QCOMPARE(memo.longLines(), expected);
    QCOMPARE(Unshaped(memo), expected);
    // The widget's own font is never touched, nor its family and size lost.
    QVERIFY(!(memo.font().styleStrategy() & QFont::PreferNoShaping));
    QCOMPARE(memo.document()->defaultFont().family(), memo.font().family());
    QCOMPARE(memo.document()->defaultFont().pointSizeF(), memo.font().pointSizeF());
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
        QCOMPARE(block.layout()->cacheEnabled(), block.length() - 1 > MemoEdit::kLongLine);
}

QString Line(qsizetype length) {
    return QStringLiteral(u"абв [b]x[/b] ").repeated(length / 13 + 1).left(length);
}

}  // namespace

class MemoEditTest : public QObject {
    Q_OBJECT

private slots:
    void findsLongLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        const int n = MemoEdit::kLongLine;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("one line at the limit") << Line(n) << false;
        QTest::newRow("one line past it") << Line(n + 1) << true;
        QTest::newRow("short lines past it together")
            << (Line(n / 2) + '\n' + Line(n / 2) + '\n' + Line(n / 2)) << false;
        QTest::newRow("first line long") << (Line(n + 1) + '\n' + Line(5)) << true;
        QTest::newRow("middle line long") << (Line(5) + '\n' + Line(n + 1) + "\n\n") << true;
        QTest::newRow("last line long") << (Line(5) + '\n' + Line(n + 1)) << true;
        QTest::newRow("at the limit before a break") << (Line(n) + '\n') << false;
        QTest::newRow("paragraph separators")
            << (Line(5) + QChar::ParagraphSeparator + Line(n + 1)) << true;
    }
    void findsLongLines() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(MemoEdit::HasLongLine(text), expected);
    }

    void ordinaryTextIsLaidOutAsEver() {
        MemoEdit memo;
        memo.setText(Line(MemoEdit::kLongLine) + '\n' + Line(100));
        CheckLongLines(memo, false);
        memo.moveCursor(QTextCursor::End);
        memo.setSelText(Line(MemoEdit::kLongLine / 2));
        QCoreApplication::processEvents();
        CheckLongLines(memo, false);
    }

    void openedLongLineIsUnshapedAndKeptWhole() {
        // Opened at start and over a text: both the way a file comes in.
        const QString text = Line(20) + '\n' + Line(MemoEdit::kLongLine + 1) + '\n' + Line(30);
        MemoEdit started;
        started.setText(text);
        CheckLongLines(started, true);
        QCOMPARE(started.text(), text);

        MemoEdit opened;
        opened.setText(Line(10));
        opened.replaceText(text);
        CheckLongLines(opened, true);
        QCOMPARE(opened.text(), text);
        // Another text without one puts everything back.
        opened.replaceText(Line(10));
        QCoreApplication::processEvents();
        CheckLongLines(opened, false);
    }

    void editsMakeAndUnmakeLongLines() {
        const int half = MemoEdit::kLongLine / 2 + 1;
        const QString text = Line(half) + '\n' + Line(half);
        MemoEdit memo;
        memo.setText(text);
        CheckLongLines(memo, false);

        // Joining two lines makes one long line; taking the break back, two
        // ordinary lines again.
        QTextCursor cursor(memo.document());
        cursor.setPosition(half);
        cursor.deleteChar();
        CheckLongLines(memo, true);
        memo.undo();
        QCoreApplication::processEvents();
        CheckLongLines(memo, false);
        QCOMPARE(memo.text(), text);

        // A pasted long line, then its removal.
        memo.moveCursor(QTextCursor::End);
        memo.setSelText(Line(MemoEdit::kLongLine));
        CheckLongLines(memo, true);
        memo.selectAll();
        memo.setSelText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        CheckLongLines(memo, false);
    }

    void newFontKeepsLongLinesUnshaped() {
        MemoEdit memo;
        memo.setText(Line(MemoEdit::kLongLine + 1));
        QFont font(QStringLiteral("Courier New"));
        font.setPointSize(14);
        memo.setFont(font);
        CheckLongLines(memo, true);
        QCOMPARE(memo.font(), font);
    }

    void copiesTheLongLineExactly() {
        // The clipboard and the saved text get the line as it was typed.
        const QString line = Line(MemoEdit::kLongLine + 7) + QChar::Nbsp;
        MemoEdit memo;
        memo.setText(line);
        memo.selectAll();
        QCOMPARE(memo.selText(), line);
        QCOMPARE(memo.rawText(), line);
    }

    // Every change of the text is told, whatever made it; colouring,
    // which the document reports alike, is not.
    void tellsEditsAndOnlyEdits() {
        MemoEdit memo;
        TagHighlighter highlighter(memo.document(), true);
        QSignalSpy edits(&memo, &MemoEdit::textEdited);
        const auto told = [&edits] {
            const qsizetype count = edits.size();
            edits.clear();
            return count;
        };
        memo.setText(QStringLiteral("[b]abc[/b]"));
        QVERIFY(told() > 0);
        // A new text of the same length is a change too.
        memo.setText(QStringLiteral("[i]xyz[/i]"));
        QVERIFY(told() > 0);
        QCoreApplication::processEvents();  // the colouring comes in
        highlighter.setEnabled(false);
        highlighter.setEnabled(true);
        QCoreApplication::processEvents();
        QCOMPARE(told(), 0);
        QTextCursor cursor(memo.document());
        cursor.insertText(QStringLiteral("q"));
        QCOMPARE(told(), 1);
        memo.undo();
        QCOMPARE(told(), 1);
        QCOMPARE(memo.text(), QStringLiteral("[i]xyz[/i]"));
        memo.replaceText(QStringLiteral("[u]new[/u]"));
        QVERIFY(told() > 0);
    }
};

QTEST_MAIN(MemoEditTest)
#include "memoedit_test.moc"
