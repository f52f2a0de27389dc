// What a clicked link target means to the HTML viewer when no handler has
// taken it: an anchor in the shown page, a local HTML document or picture to
// show instead, or nothing the viewer follows (smiley codes, BBCode, web and
// mail addresses).
#pragma once

#include <QString>

namespace linktarget {

enum class Kind { Anchor, Document, Picture, Other };

struct Target {
    Kind kind = Kind::Other;
    QString path;      // Document and Picture: the file, cleaned, absolute when folder is
    QString fragment;  // the part after '#', percent-decoded
};

// src is the target as written in the page; folder is the shown document's
// folder (empty when nothing is shown). Windows spellings ("..\smilies\a.gif")
// and file: URLs are understood; other schemes are Other.
Target Classify(const QString& src, const QString& folder);

}  // namespace linktarget
