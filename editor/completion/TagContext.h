// What the tag completion needs to know about the text before the caret,
// over plain values: the tags the converter knows (its own table, as the
// tag colouring reads it), which of them are still open, and whether a "["
// typed here may start a tag at all (not inside a link, a picture's
// address, a code block or a tag's value).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

struct TagChoice {
    QString opening;  // "[b]", "[font=Arial]", "[color=" (the writer gives the value)
    QString closing;  // empty for the list item
    bool takesValue = false;
};

// Every tag of the converter's table, in its order.
const std::vector<TagChoice>& TagChoices();

// Those whose opening starts with `typed` ("[", "[f", "[FO"), letter case aside.
std::vector<TagChoice> TagChoicesFor(QStringView typed);

// The text the choice puts in place of the typed "[…", with `selected` (the
// text the "[" replaced) between the tags, and where the caret goes in it.
struct TagInsertion {
    QString text;
    qsizetype caret = 0;
};
TagInsertion InsertionFor(const TagChoice& choice, const QString& selected);

// `before`: the lines before the caret's, then the caret's line up to the
// "[" just typed (lines separated by '\n').
// The closing tag of the innermost tag still open there.
std::optional<QString> InnermostOpenClosing(QStringView before);
// Whether a list may be offered for a "[" typed after `before`.
bool CompletionAllowed(QStringView before);
