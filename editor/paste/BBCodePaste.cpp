/*
 * Prefers the clipboard's HTML to its plain text, converting it through UTF-8; null data gives an
 * empty string.
 */
#include "paste/BBCodePaste.h"

#include "html_to_bbcode.h"

#include <QMimeData>

QString BBCodeFromHtml(const QString& html) {
    const QByteArray utf8 = html.toUtf8();
    return QString::fromStdString(
        tagforge::reverse::html_to_bbcode(std::string_view(utf8.constData(), size_t(utf8.size()))));
}

QString BBCodeFromClipboard(const QMimeData* data) {
    if (data == nullptr)
        return {};
    if (data->hasHtml())
        return BBCodeFromHtml(data->html());
    QString text = data->text();
    // Pairs go first, or each would become two line breaks.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}
