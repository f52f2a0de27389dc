// The editor control: a plain-text edit with the few operations the
// commands rely on, named as the commands speak of them.
#pragma once

#include <QPlainTextEdit>
#include <QStringView>
#include <QTimer>

#include <functional>
#include <utility>

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    // Qt lays a line out whole at each change of it; past this length that
    // costs a key tens of milliseconds and more (a 2 MB line: seconds). While
    // the text holds a longer line, it is laid out without text shaping
    // (kerning and ligatures, where the script does not need them: a third
    // of the cost), and each such line keeps its laid-out glyphs, which the
    // caret and the painting would otherwise shape again after every change.
    // Texts without such a line look exactly as ever.
    static constexpr int kLongLine = 20000;
    // Whether a line of `text` ('\n' or U+2029 between lines) is longer than
    // kLongLine characters.
    static bool HasLongLine(QStringView text);
    // Whether the text is laid out the long lines' way now.
    bool longLines() const { return longLines_; }

    // The memory the editor takes to hold `text` and go on editing it, in
    // bytes, measured on the whole program (its peak address space after
    // typing into the text, less that of an empty one): about 100 bytes a
    // character in lines longer than kLongLine (each change lays such a line
    // out anew, and its glyphs are kept), about 30 in shorter lines.
    static qint64 BytesToHold(QStringView text);
    // Whether the memory there is now holds `text` too. Qt's text engine
    // does not survive running out of memory, so a text that does not fit is
    // refused before it goes in: false, after the error box with the
    // message refusal(size of the text), and the editor as it was.
    bool roomFor(QStringView text, const std::function<QString(const QString& size)>& refusal);

    explicit MemoEdit(QWidget* parent = nullptr);
    ~MemoEdit() override;

    // The selected text, empty when nothing is selected; line breaks as '\n'.
    QString selText() const;
    // Replaces the selection (or inserts at the caret) as one undo step; the
    // caret ends after the new text and nothing stays selected.
    void setSelText(const QString& text);

    // Word wrap on: vertical scroll bar only. Off: both scroll bars.
    void setWordWrap(bool wrap);
    bool wordWrap() const;
    // The first line in view and the one past the last, in blocks: the
    // editor scrolls by blocks, so its scroll bar counts them.
    std::pair<int, int> linesInView() const;

    // While on, the selection is not shown when the editor has no focus.
    void setHideSelection(bool hide);
    bool hideSelection() const { return hideSelection_; }

    // The text with its hard line breaks as '\n'.
    QString text() const;
    // The document's text as it holds it, taken with one copy: TextFromRaw
    // makes it text() later, on any thread, where the editor must not wait.
    QString rawText() const;
    static QString TextFromRaw(QString raw);
    // Replaces the text and forgets the undo history (start-up).
    void setText(const QString& text);
    // Replaces the whole text as one undo step, so that Undo brings the old
    // text back. A long text goes in by pieces, and progress(done, total)
    // is called after each.
    void replaceText(const QString& text,
                     const std::function<void(qsizetype done, qsizetype total)>& progress = {});

    // Whether a change the document reported changed its text: colouring
    // reports its lines as removed and added again and leaves the revision,
    // while replacing the whole text may leave the revision but not the length.
    static bool TextChanged(int removed, int added, int revisionBefore, int revisionNow) {
        return removed != added || revisionBefore != revisionNow;
    }

signals:
    void mouseMoved();
    // The text changed (typing, an insertion, undo, a text loaded) at
    // position: removed characters gave way to added ones. A change of
    // colouring (highlighting, spelling marks) is no edit and is not told.
    void textEdited(int position, int removed, int added);

protected:
    // Tab types a tab; Ctrl+Tab and Ctrl+Shift+Tab move the focus on and
    // back, as in Qt's other text edits.
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The clipboard gets the exact characters: the standard plain text turns
    // no-break spaces into plain ones, and the converter needs the one
    // before the end of a bulleted list.
    QMimeData* createMimeDataFromSelection() const override;
    // A paste or a text dropped on the editor: refused when it does not fit.
    void insertFromMimeData(const QMimeData* source) override;

private:
    void applySelectionPalette();
    // Notes the lines a change touched: a long one turns the long lines'
    // layout on; a removal or a line break may have left none, which is
    // checked once the change is over.
    void followChange(int position, int removed, int added);
    void setLongLines(bool on);
    void applyShaping();

    // The document's revision at the last edit told, and how many were told.
    int editedRevision_ = -1;
    quint64 editsTold_ = 0;
    bool hideSelection_ = true;
    bool longLines_ = false;
    QTimer recheckLongLines_;
};
