/*
 * Holds the table of what the tag buttons write, the choices of the font and size boxes, and the
 * hints that go with them. The tool bars read the table through FindTagCommand() and keep
 * references to its entries. TagHint() goes the other way, from an opening tag to words for it:
 * fixed answers first, then a search of the same table. A change to an entry's opening text
 * therefore changes both what a button writes and which tags find its hint.
 */
#include "mainwindow/TagCommands.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
// Parts the lines of the hints. TagHint() cuts the link hint at the '\r', so the two must stay in
// step.
const QString kCrLf = QStringLiteral("\r\n");
}

// Built on the first call and kept until the program ends, so references to entries stay good. The
// list entries carry their whole text in opening and leave closing empty.
const std::vector<TagCommand>& TagCommands() {
    using enum TagButton;
    const QKeySequence none;
    // The editor keeps line breaks as '\n'; a file gets CR LF when written.
    static const std::vector<TagCommand> commands = {
        {Indent, "ToolButton1", u"Увеличить отступ"_qs, "[indent]", "[/indent]", "indent.png",
         none},
        {Bold, "ToolButton7", u"Полужирный"_qs, "[b]", "[/b]", "bold.png",
         QKeySequence(Qt::CTRL | Qt::Key_B)},
        {Italic, "ToolButton8", u"Курсив"_qs, "[i]", "[/i]", "italic.png",
         QKeySequence(Qt::CTRL | Qt::Key_I)},
        {Underline, "ToolButton9", u"Подчёркнутый"_qs, "[u]", "[/u]", "underline.png",
         QKeySequence(Qt::CTRL | Qt::Key_U)},
        {Strike, "ToolButton10", u"Перечёркнутый"_qs, "[s]", "[/s]", "strike.png", none},
        // The link and e-mail hints are set at start-up (LinkButtonHint).
        {Link, "ToolButton13", QString(), "[url=]", "[/url]", "link.png", none},
        {Email, "ToolButton15", u"Вставить e-mail"_qs, "[email]", "[/email]", "email.png", none},
        {Image, "ToolButton16", u"Вставить изображение"_qs, "[img]", "[/img]", "image.png", none},
        {Quote, "ToolButton18", u"Сделать цитатой"_qs, "[quote]", "[/quote]", "quote.png", none},
        {Code, "ToolButton19", u"Код"_qs, "[code]", "[/code]", "code.png", none},
        {CodeBox, "ToolButton20", u"Блок кода"_qs, "[codebox]", "[/codebox]", "codebox.png", none},
        {Hidden, "ToolButton21", u"Скрытый текст"_qs, "[hide]", "[/hide]", "hide.png", none},
        {Offtopic, "ToolButton22", u"Оффтоп"_qs, "[offtopic]", "[/offtopic]", "offtopic.png", none},
        {AlignLeft, "ToolButton24", u"По левому краю"_qs, "[left]", "[/left]", "alignleft.png",
         none},
        {AlignCenter, "ToolButton25", u"По центру"_qs, "[center]", "[/center]", "aligncenter.png",
         none},
        {AlignRight, "ToolButton26", u"По правому краю"_qs, "[right]", "[/right]", "alignright.png",
         none},
        {NumberedList, "ToolButton2", u"Вставить нумерованный список"_qs,
         QStringLiteral("[list=1]\n[*]\n[/list]"), QString(), "listnumbered.png", none},
        // The converter needs the no-break space before the bulleted list's end.
        {BulletedList, "ToolButton3", u"Вставить список"_qs,
         QStringLiteral("[list]\n[*]\n") + QChar(kNoBreakSpace) + QStringLiteral("[/list]"),
         QString(), "listbullet.png", none},
        {ListItem, "ToolButton39", u"Добавить пункт в список"_qs, "[*]", QString(), "listitem.png",
         none},
    };
    return commands;
}

// Each TagButton value needs an entry in the table: a release build has no assertion to stop at,
// and the end of the table would be read.
const TagCommand& FindTagCommand(TagButton button) {
    const auto& all = TagCommands();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const TagCommand& c) { return c.button == button; });
    Q_ASSERT(it != all.end());
    return *it;
}

QString LinkButtonHint() {
    return u"Вставить ссылку"_qs + kCrLf + u"Не забывайте подставлять необходимый \"url\""_qs +
           kCrLf + u"и название сайта"_qs;
}

QString EmailButtonHint() {
    return u"Вставить e-mail"_qs + kCrLf + u"Не забывайте подставлять \"e-mail\""_qs;
}

const QStringList& FontNames() {
    static const QStringList names = {"Arial",
                                      "Arial Black",
                                      "Arial Narrow",
                                      "Book Antiqua",
                                      "Century Gothic",
                                      "Comic Sans Ms",
                                      "Courier New",
                                      "Fixedsys",
                                      "Franklin Gothic Medium",
                                      "Garamond",
                                      "Georgia",
                                      "Impact",
                                      "Lucida Console",
                                      "Lucida Sans Unicode",
                                      "Microsoft Sans Serif",
                                      "Palatino Linotype",
                                      "System",
                                      "Tahoma",
                                      "Times New Roman",
                                      "Trebuchet Ms",
                                      "Verdana"};
    return names;
}

const QStringList& FontSizes() {
    static const QStringList sizes = {"1", "2", "3", "4", "5", "6", "7"};
    return sizes;
}

// The name goes in as it is, without quotes or escapes; TagHint() reads it back from behind the
// '='.
QString FontOpening(const QString& name) {
    return "[font=" + name + "]";
}
QString SizeOpening(const QString& size) {
    return "[size=" + size + "]";
}

QString TagHint(const QString& opening) {
    // The name runs from behind the bracket to the first '=' or ']'. In "[font=Arial]" the '=' is
    // at 5, so four characters from 1 give "font"; in "[b]" the ']' is at 2, which gives "b".
    const QString name = opening.mid(1, opening.indexOf(QRegularExpression("[=\\]]")) - 1);
    // section() gives all that follows the first '=', here "Arial]", and chopped() takes the
    // bracket off, leaving the font's name for the hint.
    if (name == u"font")
        return u"Шрифт "_qs + opening.section('=', 1).chopped(1);
    if (name == u"size")
        return u"Размер "_qs + opening.section('=', 1).chopped(1);
    // No table entry writes a colour tag, so its words have to be given here.
    if (name == u"color")
        return u"Цвет текста"_qs;
    // The table's link entry has an empty hint, so this must answer before the search reaches it.
    // Only the first of the hint's three lines is used.
    if (name == u"url")
        return LinkButtonHint().section('\r', 0, 0);
    // Has to come before the search, whose second pass would give this tag the numbered list's
    // hint.
    if (opening == u"[list=i]")
        return u"Нумерованый список: i, ii, iii"_qs;
    // The button that writes this tag.
    for (const TagCommand& command : TagCommands())
        if (command.opening.startsWith(opening))
            return command.hint;
    // A tag with another value than the button writes is matched up to its '=': "[list=a]" becomes
    // "[list=" and finds the numbered list. Without an '=' the cut leaves an empty text, which
    // every entry starts with, so the test for '=' keeps such tags from getting the first entry's
    // hint.
    for (const TagCommand& command : TagCommands())
        if (command.opening.startsWith(opening.left(opening.indexOf('=') + 1)) &&
            opening.contains('='))
            return command.hint;
    // An unknown tag gets an empty hint.
    return {};
}
