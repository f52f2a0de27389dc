// A copy of a document's text kept beside it, in pieces, and brought up to
// date with each change, so that the whole text can be taken in an instant:
// taking it copies a list of shared pieces, not the characters (a 100 MB text
// took half a second to copy out of the document). The pieces are joined
// where the waiting does not matter, on another thread.
//
// The copy holds the text as the document holds it (QTextDocument::toRawText:
// paragraph separators for line breaks, no-break spaces kept).
#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QTextDocument;

class TextMirror : public QObject {
    Q_OBJECT

public:
    using Pieces = std::vector<QString>;

    // Follows document from its current text on.
    explicit TextMirror(QTextDocument* document);

    // The text now, in pieces that share their characters with the mirror
    // until it changes them. Raises std::bad_alloc when the mirror was lost
    // for want of memory and cannot be made again.
    Pieces take();

    // The text of pieces, on any thread.
    static QString Join(const Pieces& pieces);

private:
    void follow(int position, int removed, int added);
    void rebuild();
    void rebuildKeepingMemory();
    QString documentText(int from, int to) const;

    QTextDocument* document_;
    // The document's characters, its final paragraph separator included, as
    // its change positions count them.
    Pieces pieces_;
    qsizetype size_ = 0;
    int revision_ = 0;  // the document's, when the text was last followed
    // Out of memory in a change, or a change reported in a way that cannot
    // be followed: read whole from the document when next taken.
    bool lost_ = false;
};
