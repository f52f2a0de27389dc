// Refreshing the shown page by the lines that changed. Each hard line of the
// text is one converted line of the page, so an edit touches only its own
// lines' part of the page; the page file is made of the same pieces, so it
// can be written later from what is on screen, byte for byte what the
// preview command writes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The page as pieces: the text's hard lines (Windows-1251, without their
// breaks) and each one converted, between the page's head and tail.
struct PageLines {
    QByteArray head;
    QByteArray tail;
    std::vector<QByteArray> source;
    std::vector<QByteArray> html;
};

// The page of text (the editor's text as the converter takes it) written
// through write, piece by piece, as the preview command writes it; returns
// the pieces, or nothing when write refused a piece. Throws std::bad_alloc
// when memory runs out.
std::optional<PageLines> WritePageLines(QByteArrayView text,
                                        const std::function<bool(QByteArrayView)>& write);

// The page file's bytes made from the pieces.
bool WritePageFromLines(const PageLines& page, const std::function<bool(QByteArrayView)>& write);

// Lines [first, first + oldCount) of the shown page become newHtml. They
// are the changed lines, or the element round them that parses alone (a
// quote, a list, a code box, a tag left open over lines); toEnd when that
// element is left open to the end of the text, so that it reaches the end
// of the message.
struct LineUpdate {
    int first = 0;
    int oldCount = 0;
    bool toEnd = false;
    QStringList newHtml;  // decoded from Windows-1251 for the web engine
};

// Whether a converted line can be put into the shown page on its own and
// parse as it would in the whole page: every tag it opens it closes, in
// order, and it has none whose parsing depends on what is around it (lists,
// tables, paragraphs, comments, raw text).
bool SelfContained(QByteArrayView html);

// The change from the shown page to text: the update that brings the page
// on view to it, with page updated to match; nothing when a whole load is
// the better way (no page yet, most of it changed or to be parsed again,
// changed lines held by no element that parses alone), page then left as
// it was.
std::optional<LineUpdate> PlanLineUpdate(PageLines& page, QByteArrayView text);

// Whether the page's lines, parsed in its message cell alone, make the
// nodes the whole page's parse makes there: none of them reaches out of the
// cell (parts of a table, the body) or into the page's tail (a comment, a
// raw text or foreign element, a tag not finished on its line). The page on
// view can then take the lines in place of its own, kept at its place,
// instead of being loaded anew.
bool ParsesInCell(const PageLines& page);
