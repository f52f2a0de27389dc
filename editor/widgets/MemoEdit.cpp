#include "widgets/MemoEdit.h"

#include "platform/LargeAllocations.h"
#include "platform/MemoryRoom.h"
#include "widgets/ErrorBox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

namespace {

QString PasteRefusal(const QString& size) {
    return u"Недостаточно памяти, чтобы вставить текст (%1). Текст не изменён."_qs.arg(size);
}

}  // namespace

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    applySelectionPalette();
    recheckLongLines_.setSingleShot(true);
    recheckLongLines_.setInterval(0);
    connect(&recheckLongLines_, &QTimer::timeout, this, [this] {
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            if (block.length() - 1 > kLongLine)
                return;
        setLongLines(false);
    });
    connect(document(), &QTextDocument::contentsChange, this, &MemoEdit::followChange);
}

MemoEdit::~MemoEdit() {
    if (longLines_)
        largeallocations::Keep(false);
}

bool MemoEdit::HasLongLine(QStringView text) {
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == QChar::ParagraphSeparator) {
            if (i - lineStart > kLongLine)
                return true;
            lineStart = i + 1;
        }
    }
    return text.size() - lineStart > kLongLine;
}

qint64 MemoEdit::BytesToHold(QStringView text) {
    // Measured with a 1, 3 and 10 MB line (60 to 92 bytes a character) and
    // 10 and 30 MB of short lines (21 and 27), with room above the highest.
    constexpr qint64 kLongLineBytes = 100;
    constexpr qint64 kShortLineBytes = 30;
    qint64 inLongLines = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != QChar::ParagraphSeparator)
            continue;
        if (i - lineStart > kLongLine)
            inLongLines += i - lineStart;
        lineStart = i + 1;
    }
    return inLongLines * kLongLineBytes + (text.size() - inLongLines) * kShortLineBytes;
}

bool MemoEdit::roomFor(QStringView text,
                       const std::function<QString(const QString& size)>& refusal) {
    // A text of a few kilobytes never needs the asking.
    constexpr qsizetype kAlwaysFits = 64 * 1024;
    if (text.size() < kAlwaysFits || memoryroom::Fits(BytesToHold(text)))
        return true;
    ShowErrorBox(window(), refusal(memoryroom::SizeCaption(text.size())));
    return false;
}

void MemoEdit::followChange(int position, int removed, int added) {
    const int revision = document()->revision();
    if (!TextChanged(removed, added, editedRevision_, revision))
        return;  // colouring, not an edit
    editedRevision_ = revision;
    bool longSeen = false;
    const QTextBlock first = document()->findBlock(position);
    const QTextBlock last = document()->findBlock(position + added);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const bool isLong = block.length() - 1 > kLongLine;
        // Kept glyphs cost memory (some 40 bytes a character): long lines
        // only. A line that was long and is no longer is the first or the
        // last one the change touched. Asking a block for its layout makes
        // one, which the editor otherwise does only for the lines it shows.
        const bool mayHaveBeenLong = longLines_ && (block == first || block == last);
        if ((isLong || mayHaveBeenLong) && block.layout()->cacheEnabled() != isLong)
            block.layout()->setCacheEnabled(isLong);
        longSeen = longSeen || isLong;
        if (block == last)
            break;
    }
    if (longSeen)
        setLongLines(true);
    else if (longLines_ && (removed > 0 || first != last))
        recheckLongLines_.start();  // a removal or a new line break may have ended the last
    ++editsTold_;
    emit textEdited(position, removed, added);
}

void MemoEdit::setLongLines(bool on) {
    if (on == longLines_)
        return;
    longLines_ = on;
    largeallocations::Keep(on);
    applyShaping();
}

void MemoEdit::applyShaping() {
    // The document's font, not the widget's: whoever sets the editor's font
    // keeps reading back the font they set.
    QFont font = this->font();
    if (longLines_)
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    if (document()->defaultFont() != font)
        document()->setDefaultFont(font);
}

void MemoEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The base class gives the document the widget's font.
    if (event->type() == QEvent::FontChange && longLines_)
        applyShaping();
}

QString MemoEdit::selText() const {
    // The document marks paragraph ends with U+2029; the text has '\n'.
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

void MemoEdit::setSelText(const QString& text) {
    if (!roomFor(text, PasteRefusal))
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void MemoEdit::setWordWrap(bool wrap) {
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

bool MemoEdit::wordWrap() const {
    return lineWrapMode() != QPlainTextEdit::NoWrap;
}

std::pair<int, int> MemoEdit::linesInView() const {
    const int first = verticalScrollBar()->value();
    return {first, first + viewport()->height() / std::max(1, fontMetrics().height())};
}

void MemoEdit::setHideSelection(bool hide) {
    hideSelection_ = hide;
    applySelectionPalette();
}

void MemoEdit::applySelectionPalette() {
    // Without the focus the palette's inactive group paints the selection.
    QPalette p = palette();
    const QPalette standard = QPalette();
    if (hideSelection_) {
        p.setColor(QPalette::Inactive, QPalette::Highlight,
                   p.color(QPalette::Inactive, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Inactive, QPalette::Text));
    } else {
        p.setColor(QPalette::Inactive, QPalette::Highlight,
                   standard.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   standard.color(QPalette::Active, QPalette::HighlightedText));
    }
    setPalette(p);
}

QString MemoEdit::text() const {
    return TextFromRaw(rawText());
}

QString MemoEdit::rawText() const {
    // toPlainText() turns no-break spaces into plain ones, and the converter
    // needs the one before the end of a bulleted list.
    return document()->toRawText();
}

QString MemoEdit::TextFromRaw(QString raw) {
    raw.replace(QChar::ParagraphSeparator, u'\n');
    raw.replace(QChar::LineSeparator, u'\n');
    return raw;
}

void MemoEdit::setText(const QString& text) {
    // Decided before the text goes in, so that it is laid out once.
    if (HasLongLine(text))
        setLongLines(true);
    const int before = document()->characterCount() - 1;
    const quint64 told = editsTold_;
    // A new document may report itself as laid out anew at the revision
    // the last one had: an edit all the same.
    setPlainText(text);
    if (editsTold_ == told) {
        editedRevision_ = document()->revision();
        ++editsTold_;
        emit textEdited(0, before, document()->characterCount() - 1);
    }
}

void MemoEdit::replaceText(const QString& text,
                           const std::function<void(qsizetype, qsizetype)>& progress) {
    // Pieces of 1 MiB: each goes in quickly enough to report between them.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    if (HasLongLine(text))
        setLongLines(true);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    for (qsizetype done = 0; done < text.size();) {
        qsizetype length = std::min(kPiece, text.size() - done);
        // Never split a surrogate pair between two pieces.
        if (done + length < text.size() && text[done + length - 1].isHighSurrogate())
            ++length;
        cursor.insertText(text.sliced(done, length));
        done += length;
        if (progress)
            progress(done, text.size());
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QMimeData* MemoEdit::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(selText());
    return data;
}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
    if (source != nullptr && source->hasText() && !roomFor(source->text(), PasteRefusal))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void MemoEdit::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved();
    QPlainTextEdit::mouseMoveEvent(event);
}

bool MemoEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && key->modifiers() & Qt::ControlModifier) {
            if (event->type() == QEvent::KeyPress) {
                const bool back =
                    key->key() == Qt::Key_Backtab || key->modifiers() & Qt::ShiftModifier;
                // The text edit's own refuses while Tab types a tab.
                QWidget::focusNextPrevChild(!back);
            }
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}
