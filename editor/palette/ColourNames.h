// The palette's swatches as a Russian reader hears them: the colour's Russian
// name with the value the tag gets, "тёмно-красный (darkred)".
#pragma once

#include <QString>

// value itself when it is not one of the names the palette uses.
QString SpokenColourName(const QString& value);
