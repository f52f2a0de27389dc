// Правка > "Вставить как BBCode" (Ctrl+Shift+V): what the clipboard holds,
// with the look of HTML copied from a browser or a word processor turned
// into the converter's BBCode (tagforge::reverse). Without HTML it is the
// plain text, as the plain paste gives it.
#pragma once

#include <QString>

class QMimeData;

QString BBCodeFromHtml(const QString& html);
QString BBCodeFromClipboard(const QMimeData* data);
