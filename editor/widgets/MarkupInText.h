// What the converter will turn into markup in one line of the editor's text,
// as its own markup reader (tagforge::markup, read off the pass table) finds
// it: the one source for the tag colouring and for what spell checking
// leaves out.
#pragma once

#include "markup.h"

#include <QStringView>

#include <vector>

// Spans in UTF-16 positions of line.
std::vector<tagforge::markup::Span> FindMarkupInText(QStringView line);
