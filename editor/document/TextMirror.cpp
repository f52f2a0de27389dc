#include "document/TextMirror.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <new>

namespace {

// Small enough that a change copies little when it detaches a piece shared
// with a copy being written; large enough that a 100 MB text is a few
// thousand pieces.
constexpr qsizetype kPiece = 32 * 1024;

void AppendSplit(TextMirror::Pieces& out, const QString& text) {
    for (qsizetype at = 0; at < text.size(); at += kPiece)
        out.push_back(text.mid(at, kPiece));
}

}  // namespace

TextMirror::TextMirror(QTextDocument* document) : QObject(document), document_(document) {
    connect(document, &QTextDocument::contentsChange, this, &TextMirror::follow);
    rebuild();
}

QString TextMirror::documentText(int from, int to) const {
    // The final paragraph separator cannot be selected; it is always there.
    const int last = document_->characterCount() - 1;
    QString text;
    if (from < std::min(to, last)) {
        QTextCursor cursor(document_);
        cursor.setPosition(from);
        cursor.setPosition(std::min(to, last), QTextCursor::KeepAnchor);
        text = cursor.selectedText();
    }
    if (to > last)
        text += QChar::ParagraphSeparator;
    return text;
}

void TextMirror::rebuild() {
    pieces_.clear();
    size_ = 0;
    Pieces pieces;
    // The whole text comes faster this way than through a cursor.
    AppendSplit(pieces, document_->toRawText() + QChar::ParagraphSeparator);
    pieces_ = std::move(pieces);
    size_ = document_->characterCount();
    revision_ = document_->revision();
    lost_ = false;
}

void TextMirror::follow(int position, int removed, int added) {
    if (lost_)
        return;
    try {
        // The colouring's changes of formats are reported as replacements
        // by the same characters; the document's revision tells them apart
        // (the editor keeps its undo history on).
        if (removed == added && document_->revision() == revision_)
            return;
        // The counts are checked against the text itself.
        removed = int(std::min<qsizetype>(removed, size_ - position));
        const qsizetype end = position + removed;
        const int newEnd = int(document_->characterCount() - (size_ - end));
        const bool wholeText =
            position == 0 && (added >= document_->characterCount() || removed >= size_);
        // Most of the text changed at once (undoing a replacement of every
        // match): reading it whole is far cheaper than through a cursor.
        const bool mostOfIt =
            newEnd - position > document_->characterCount() / 2 && newEnd - position > 4 * kPiece;
        if (wholeText || mostOfIt || newEnd < position) {
            // The whole text replaced (setPlainText) is reported in two
            // steps that do not follow one another: it is read whole once
            // the replacement is over, beside the cost of replacing it, not
            // when a copy is next taken while the writer types.
            pieces_.clear();
            if (!lost_)
                QTimer::singleShot(0, this, [this] {
                    if (lost_)
                        rebuildKeepingMemory();
                });
            lost_ = true;
            return;
        }
        revision_ = document_->revision();
        const QString inserted = documentText(position, newEnd);

        // The pieces before, the changed piece(s) made anew, the pieces after.
        Pieces next;
        next.reserve(pieces_.size() + size_t(inserted.size() / kPiece) + 2);
        qsizetype at = 0;
        size_t i = 0;
        for (; i < pieces_.size() && at + pieces_[i].size() <= position; ++i) {
            next.push_back(pieces_[i]);
            at += pieces_[i].size();
        }
        QString changed;
        if (i < pieces_.size())
            changed = pieces_[i].left(position - at);
        changed += inserted;
        for (; i < pieces_.size() && at + pieces_[i].size() <= end; ++i)
            at += pieces_[i].size();
        if (i < pieces_.size()) {
            changed += QStringView(pieces_[i]).sliced(end - at);
            ++i;
        }
        if (changed.size() <= 2 * kPiece) {
            if (!changed.isEmpty())
                next.push_back(changed);
        } else {
            AppendSplit(next, changed);
        }
        for (; i < pieces_.size(); ++i)
            next.push_back(pieces_[i]);
        pieces_ = std::move(next);
        size_ = document_->characterCount();
    } catch (const std::bad_alloc&) {
        pieces_.clear();
        lost_ = true;
    }
}

void TextMirror::rebuildKeepingMemory() {
    try {
        rebuild();
    } catch (const std::bad_alloc&) {
        pieces_.clear();  // tried again when taken
    }
}

TextMirror::Pieces TextMirror::take() {
    if (lost_)
        rebuild();
    return pieces_;
}

QString TextMirror::Join(const Pieces& pieces) {
    qsizetype size = 0;
    for (const QString& piece : pieces)
        size += piece.size();
    QString text;
    text.reserve(size);
    for (const QString& piece : pieces)
        text += piece;
    text.chop(1);  // the document's final separator
    return text;
}
