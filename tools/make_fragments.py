#!/usr/bin/python3
"""Writes the HTML fragments of Quillmark's data folder data/Program:

  Proimg_default.mlt  the smiley panel of the main window (folder "smilies")
  Proimg_all.mlt      every smiley of the forum, with its code beside it
  BBcodeHelp.mlt      the BB-code help; each link inserts its BB-code
  palette.mlt         the colour palette, with its swatches in palette/

All fragments are Windows-1251 text with CR LF line ends, as the program
reads them.  A link's href is the text the program inserts into the editor
when the link is clicked; a palette swatch's title is the colour value; a
smiley picture's title is its code and its alt its meaning in words.
css_2.css beside them is written by hand.

    /usr/bin/python3 tools/make_fragments.py [DATA_DIR]
"""

import html
import os
import re
import sys

from PIL import Image, ImageColor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smiley_meanings import MEANINGS  # noqa: E402
from smiley_table import SMILIES  # noqa: E402

NBSP = "\u00a0"  # byte 0xA0 in Windows-1251

HEAD = """<html><head>
<meta http-equiv="content-type" content="text/html; charset=windows-1251">
<title>{title}</title>
</head>
<body bgcolor="#FFFFFF" text="#000000" link="#1C3F94" vlink="#1C3F94">
"""
TAIL = "</body></html>\n"


def attr(text):
    return html.escape(text, quote=True)


def write(path, text):
    # Encoding fails loudly if a character has no Windows-1251 byte.
    with open(path, "w", encoding="cp1251", newline="\r\n") as f:
        f.write(text)


def smiley_link(code, folder, name, with_title=True):
    # The title is the code the panel shows as its hint; the alt says what
    # the picture means, which a screen reader speaks with the code.
    c = attr(code)
    m = attr(MEANINGS[code])
    title = ' title="%s" alt="%s"' % (c, m) if with_title else ' alt="%s"' % c
    return '<a href="%s"><img src="../%s/%s"%s border="0"></a>' % (
        c, folder, name, title)


# ---------------------------------------------------------------- smileys

PANEL_COLUMNS = 5


def proimg_default():
    rows = [r for r in SMILIES if r[1] == "smilies"]
    out = [HEAD.format(title="")]
    # No width="100%": the text browser would then show a needless
    # horizontal scroll bar in the narrow panel.
    out.append('<table align="center" border="0" cellspacing="1" '
               'cellpadding="6">\n')
    for i in range(0, len(rows), PANEL_COLUMNS):
        out.append("<tr>")
        chunk = rows[i:i + PANEL_COLUMNS]
        for code, folder, name in chunk:
            out.append('<td align="center" valign="middle">%s</td>'
                       % smiley_link(code, folder, name))
        out.append("<td></td>" * (PANEL_COLUMNS - len(chunk)))
        out.append("</tr>\n")
    out.append("</table>\n")
    out.append(TAIL)
    return "".join(out)


ALL_COLUMNS = 4


def _number(code):
    m = re.fullmatch(r":(\d+):", code)
    return int(m.group(1)) if m else None


def smiley_groups():
    """The smileys of the all-smileys page in reading order, in groups."""
    main = [r for r in SMILIES if r[1] == "smilies"]
    rest = [r for r in SMILIES if r[1] != "smilies"]
    numbered = sorted((r for r in rest if _number(r[0]) is not None),
                      key=lambda r: _number(r[0]))
    lettered = [r for r in rest if re.fullmatch(r":[a-z]{2}:", r[0])]
    other = [r for r in rest if r not in numbered and r not in lettered]
    return [
        ("Основные смайлы", main),
        ("Ещё смайлы", other),
        ("Смайлы с номерами", numbered),
        ("Смайлы с буквенными кодами", lettered),
    ]


def proimg_all():
    out = [HEAD.format(title="Смайлы форума")]
    out.append('<p align="center"><b>Смайлы форума</b><br>\n'
               '<font size="2">Щёлкните по смайлу или по его коду, '
               'и код будет вставлен в текст сообщения.</font></p>\n')
    out.append('<table width="100%" border="0" cellspacing="1" '
               'cellpadding="2">\n')
    for caption, rows in smiley_groups():
        out.append('<tr><td colspan="%d" bgcolor="#DDE6F2"><b>%s</b></td>'
                   '</tr>\n' % (2 * ALL_COLUMNS, caption))
        for i in range(0, len(rows), ALL_COLUMNS):
            out.append("<tr>")
            chunk = rows[i:i + ALL_COLUMNS]
            for code, folder, name in chunk:
                c = attr(code)
                out.append('<td align="center">%s</td>'
                           % smiley_link(code, folder, name))
                out.append('<td><a href="%s"><font color="#333333">%s'
                           '</font></a></td>' % (c, c))
            out.append("<td></td><td></td>" * (ALL_COLUMNS - len(chunk)))
            out.append("</tr>\n")
    out.append("</table>\n")
    out.append(TAIL)
    return "".join(out)


# ---------------------------------------------------------------- help

FONTS = [
    "Arial", "Arial Black", "Arial Narrow", "Book Antiqua", "Century Gothic",
    "Comic Sans Ms", "Courier New", "Fixedsys", "Franklin Gothic Medium",
    "Garamond", "Georgia", "Impact", "Lucida Console", "Lucida Sans Unicode",
    "Microsoft Sans Serif", "Palatino Linotype", "System", "Tahoma",
    "Times New Roman", "Trebuchet Ms", "Verdana",
]
SIZES = [(1, 8), (2, 10), (3, 12), (4, 14), (5, 18), (6, 24), (7, 36)]

# (section, [(BB-code to insert, what it does, sample of the result)])
HELP = [
    ("Оформление текста", [
        ("[b][/b]", "Полужирный текст.", "<b>полужирный</b>"),
        ("[i][/i]", "Курсив.", "<i>курсив</i>"),
        ("[u][/u]", "Подчёркнутый текст.", "<u>подчёркнутый</u>"),
        ("[s][/s]", "Зачёркнутый текст.", "<s>зачёркнутый</s>"),
    ]),
    ("Цвет текста", [
        ("[color=red][/color]",
         "Цвет текста. После знака равенства пишется английское название "
         "цвета (red, green, blue, orange...) или его шестнадцатеричный "
         "код. Значение должно кончаться латинской буквой или цифрой. "
         "Цвет удобно выбирать на палитре: кнопка «Цвет шрифта».",
         '<font color="red">красный</font>'),
        ("[color=#FF8000][/color]",
         "Цвет, заданный кодом: знак #, затем шесть шестнадцатеричных "
         "цифр (красная, зелёная и синяя составляющие).",
         '<font color="#FF8000">оранжевый</font>'),
    ]),
    ("Шрифт", [
        ("[font=%s][/font]" % name, "",
         '<span style="font-family: %s;">Пример текста</span>' % name)
        for name in FONTS
    ]),
    ("Размер шрифта", [
        ("[size=%d][/size]" % n,
         "%d пунктов:" % pt,
         '<span style="font-size: %dpt;">Aa</span>' % min(pt, 18))
        for n, pt in SIZES
    ]),
    ("Блоки", [
        ("[quote][/quote]",
         "Цитата: текст в рамке с заголовком «Цитата».", ""),
        ("[code][/code]",
         "Код: текст в рамке с заголовком «Код», моноширинным шрифтом.", ""),
        ("[codebox][/codebox]",
         "Код в окне высотой 200 пикселей с прокруткой; пробелы и "
         "отступы сохраняются.", ""),
        ("[hide][/hide]",
         "Скрытый текст: блок с заголовком «Скрытый текст».", ""),
        ("[offtopic][/offtopic]",
         "Оффтоп: сообщение не по теме. Текст прячется, вместо него "
         "показывается кнопка «Оффтоп».", ""),
    ]),
    ("Выравнивание и отступ", [
        ("[left][/left]", "Выравнивание по левому краю.", ""),
        ("[center][/center]", "Выравнивание по центру.", ""),
        ("[right][/right]", "Выравнивание по правому краю.", ""),
        ("[indent][/indent]", "Отступ: текст сдвигается вправо.", ""),
    ]),
    ("Списки", [
        ("[list=1][*][/list]",
         "Нумерованный список: 1, 2, 3... Каждый пункт начинается "
         "с [*].", "<ol><li>один</li><li>два</li></ol>"),
        ("[list=i][*][/list]",
         "Список с римскими цифрами: i, ii, iii...",
         '<ol type="i"><li>один</li><li>два</li></ol>'),
        ("[list][*]" + NBSP + "[/list]",
         "Маркированный список. Перед закрывающим [/list] стоит "
         "неразрывный пробел: только по нему маркированный список "
         "отличается от нумерованного. Кнопка «Вставить список» "
         "ставит его сама; если набрать [/list] без него, список "
         "будет закрыт как нумерованный.",
         "<ul><li>один</li><li>два</li></ul>"),
        ("[*]", "Пункт списка; закрывающего тега нет.", ""),
    ]),
    ("Картинки, ссылки, почта", [
        ("[img][/img]",
         "Картинка: между тегами пишется её полный адрес, "
         "например http://example.org/picture.png.", ""),
        ("[url=http://][/url]",
         "Ссылка: сразу после http:// пишется адрес сайта, между "
         "тегами — название ссылки.",
         '<a href="http://example.org">название сайта</a>'),
        ("[url][/url]",
         "Текст между тегами показывается как ссылка без адреса. "
         "Чтобы ссылка вела на сайт, пишите [url=http://...].", ""),
        ("[email][/email]",
         "Адрес электронной почты: пишется между тегами.", ""),
    ]),
]


def bbcode_help():
    out = [HEAD.format(title="BB-коды форума")]
    out.append(
        '<p align="center"><b>BB-коды форума</b></p>\n'
        '<p><font size="2">Щёлкните по коду в левой колонке, и он будет '
        'вставлен в текст сообщения на место курсора, перед выделенным '
        'текстом. Чтобы заключить выделенный текст в теги, пользуйтесь '
        'кнопками панели инструментов.<br>\n'
        'Теги пишутся строчными буквами, точно как здесь: [B] или '
        '[Size=3] не распознаются. Открывающий и закрывающий теги могут '
        'стоять в разных строках, но каждый тег должен целиком '
        'находиться в одной строке.</font></p>\n')
    out.append('<table width="100%" border="1" cellspacing="0" '
               'cellpadding="3" bordercolor="#8394B2">\n')
    for section, rows in HELP:
        out.append('<tr><td colspan="2" bgcolor="#DDE6F2"><b>%s</b></td>'
                   '</tr>\n' % section)
        for code, what, sample in rows:
            text = ""
            if what:
                text = '<font size="2">%s</font>' % html.escape(what,
                                                                quote=False)
                if sample:
                    text += " "
            # The sample stays outside <font size>, which would override it.
            text += sample
            out.append('<tr><td><a href="%s">%s</a></td><td>%s</td></tr>\n'
                       % (attr(code), html.escape(code, quote=False),
                          text or "&nbsp;"))
    out.append("</table>\n")
    out.append('<p><font size="2">Смайлы вставляются щелчком по панели '
               'смайлов слева от редактора или в окне «Смайлы форума».'
               '</font></p>\n')
    out.append(TAIL)
    return "".join(out)


# ---------------------------------------------------------------- palette

# Four rows of eight: neutrals and reds, pinks to yellows, greens, blues.
PALETTE = [
    "black", "dimgray", "gray", "silver", "white", "maroon", "darkred", "red",
    "crimson", "deeppink", "pink", "brown", "chocolate", "orangered",
    "orange", "gold",
    "yellow", "olive", "darkgreen", "green", "seagreen", "lime", "teal",
    "cyan",
    "skyblue", "royalblue", "blue", "darkblue", "navy", "indigo", "purple",
    "violet",
]
PALETTE_COLUMNS = 8
SWATCH = 16          # swatch pictures are SWATCH x SWATCH pixels
SWATCH_GAP = 2       # cell spacing of the palette table


def swatch_file(value):
    return re.sub(r"[^a-z0-9]", "", value.lower()) + ".gif"


def make_swatch(value, path):
    rgb = ImageColor.getrgb(value)
    im = Image.new("RGB", (SWATCH, SWATCH), rgb)
    # A grey frame, so that white and pale colours show on white.
    frame = (128, 128, 128)
    for i in range(SWATCH):
        for p in ((i, 0), (i, SWATCH - 1), (0, i), (SWATCH - 1, i)):
            im.putpixel(p, frame)
    im.convert("P", palette=Image.Palette.ADAPTIVE, colors=4).save(
        path, format="GIF", optimize=False)


def palette(folder):
    os.makedirs(folder, exist_ok=True)
    out = [HEAD.format(title="Цвет шрифта")]
    out.append('<table border="0" cellspacing="%d" cellpadding="0">\n'
               % SWATCH_GAP)
    for i in range(0, len(PALETTE), PALETTE_COLUMNS):
        out.append("<tr>")
        for value in PALETTE[i:i + PALETTE_COLUMNS]:
            name = swatch_file(value)
            make_swatch(value, os.path.join(folder, name))
            v = attr(value)
            out.append('<td><img src="palette/%s" width="%d" height="%d" '
                       'title="%s" alt="%s" border="0"></td>'
                       % (name, SWATCH, SWATCH, v, v))
        out.append("</tr>\n")
    out.append("</table>\n")
    out.append(TAIL)
    return "".join(out)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    data = argv[1] if len(argv) > 1 else os.path.join(here, "..", "data")
    program = os.path.join(data, "Program")
    os.makedirs(program, exist_ok=True)
    write(os.path.join(program, "Proimg_default.mlt"), proimg_default())
    write(os.path.join(program, "Proimg_all.mlt"), proimg_all())
    write(os.path.join(program, "BBcodeHelp.mlt"), bbcode_help())
    write(os.path.join(program, "palette.mlt"),
          palette(os.path.join(program, "palette")))
    print("wrote the fragments under %s" % os.path.normpath(program))


if __name__ == "__main__":
    main(sys.argv)
