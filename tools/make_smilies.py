#!/usr/bin/python3
"""Draws the smiley pictures of Quillmark into data/smilies and data/allsmilies.

Every picture is one emoji of the Noto Color Emoji font (Debian package
fonts-noto-color-emoji, SIL Open Font License 1.1), drawn at the font's
bitmap size, cropped to its ink, scaled down to 20 pixels high and saved as
GIF (one transparent colour) or PNG (full alpha), as the file name says.

The output is deterministic: running the script again gives the same bytes.

    /usr/bin/python3 tools/make_smilies.py [DATA_DIR]
    /usr/bin/python3 tools/make_smilies.py --check

The codes, folders and file names come from the converter's pass table
(through smiley_table.py); this script adds only the emoji of each code.
--check draws nothing and fails when EMOJI and that table disagree.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smiley_table import SMILIES  # noqa: E402

FONT_PATH = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
FONT_SIZE = 109          # the only size of the font's colour bitmaps
HEIGHT = 20              # height of every picture
MAX_WIDTH = 28           # wider emoji are fitted to this width instead
ALPHA_CUT = 100          # GIF: pixels less opaque than this become transparent
MATTE = (255, 255, 255)  # GIF: half-transparent edges are blended onto white

# Code -> emoji code point.  Every code has its own picture.  The keys must
# be exactly the converter's smiley codes (check_emoji() says where not).
EMOJI = {
    '8)': 0x1F60E,  # smiling face with sunglasses
    ':!:': 0x026A0,  # warning sign
    ':(': 0x1F641,  # slightly frowning face
    ':)': 0x1F642,  # slightly smiling face
    ':?:': 0x02753,  # black question mark ornament
    ':?': 0x1F615,  # confused face
    ':D': 0x1F603,  # smiling face with open mouth
    ':P': 0x1F61B,  # face with stuck-out tongue
    ':ak:': 0x1F920,  # face with cowboy hat
    ':an:': 0x1F607,  # smiling face with halo
    ':anal:': 0x1F92C,  # serious face with symbols covering mouth
    ':arrow:': 0x027A1,  # black rightwards arrow
    ':blev:': 0x1F92E,  # face with open mouth vomiting
    ':buhie:': 0x1F974,  # face with uneven eyes and wavy mouth
    ':bx:': 0x1F94A,  # boxing glove
    ':crazy!:': 0x1F92A,  # grinning face with one large and one small eye
    ':cry:': 0x1F62D,  # loudly crying face
    ':evil:': 0x1F608,  # smiling face with horns
    ':gigi:': 0x1F92D,  # smiling face with smiling eyes and hand covering mouth
    ':ibuca:': 0x1F643,  # upside-down face
    ':idea:': 0x1F4A1,  # electric light bulb
    ':idi_syuda:': 0x1FAF5,  # index pointing at the viewer
    ':lol:': 0x1F602,  # face with tears of joy
    ':nosilki:': 0x1F691,  # ambulance
    ':offt:': 0x1F4AD,  # thought balloon
    ':o': 0x1F62E,  # face with open mouth
    ':roll:': 0x1F644,  # face with rolling eyes
    ':shock:': 0x1F631,  # face screaming in fear
    ':slow:': 0x1F422,  # turtle
    ':stul:': 0x1FA91,  # chair
    ':tease:': 0x1F61C,  # face with stuck-out tongue and winking eye
    ':vygl:': 0x1FAE3,  # face with peeking eye
    ':x': 0x1F620,  # angry face
    ';)': 0x1F609,  # winking face
    ':100:': 0x0270B,  # raised hand
    ':101:': 0x1F596,  # raised hand with part between middle and ring fingers
    ':10:': 0x0263A,  # white smiling face
    ':9:': 0x1F617,  # kissing face
    ':1:': 0x1F604,  # smiling face with open mouth and smiling eyes
    ':3:': 0x1F606,  # smiling face with open mouth and tightly-closed eyes
    ':ban:': 0x1F528,  # hammer
    ':5:': 0x1FAE0,  # melting face
    ':2:': 0x1F601,  # grinning face with smiling eyes
    ':4:': 0x1F605,  # smiling face with open mouth and cold sweat
    ';-)': 0x1F618,  # face throwing a kiss
    ':|': 0x1F610,  # neutral face
    ':7:': 0x1F970,  # smiling face with smiling eyes and three hearts
    ':8:': 0x1F929,  # grinning face with star eyes
    ':102:': 0x1F60D,  # smiling face with heart-shaped eyes
    ':103:': 0x1F4AA,  # flexed biceps
    ':104:': 0x1F64F,  # person with folded hands
    ':105:': 0x1FAF6,  # heart hands
    ':106:': 0x1F44A,  # fisted hand sign
    ':107:': 0x1F923,  # rolling on the floor laughing
    ':108:': 0x1F389,  # party popper
    ':109:': 0x1F381,  # wrapped present
    ':11:': 0x1F61A,  # kissing face with closed eyes
    ':110:': 0x1F382,  # birthday cake
    ':111:': 0x1F37A,  # beer mug
    ':112:': 0x1F37B,  # clinking beer mugs
    ':113:': 0x1F377,  # wine glass
    ':114:': 0x1F917,  # hugging face
    ':115:': 0x02615,  # hot beverage
    ':116:': 0x1F355,  # slice of pizza
    ':117:': 0x1F634,  # sleeping face
    ':118:': 0x1F37F,  # popcorn
    ':119:': 0x1F369,  # doughnut
    ':12:': 0x1F972,  # smiling face with tear
    ':120:': 0x1F973,  # face with party horn and party hat
    ':121:': 0x1F339,  # rose
    ':122:': 0x1F490,  # bouquet
    ':123:': 0x02764,  # heavy black heart
    ':124:': 0x1F494,  # broken heart
    ':125:': 0x1F4AF,  # hundred points symbol
    ':126:': 0x1F525,  # fire
    ':127:': 0x02B50,  # white medium star
    ':128:': 0x1F60F,  # smirking face
    ':129:': 0x1F4A4,  # sleeping symbol
    ':13:': 0x1F60B,  # face savouring delicious food
    ':130:': 0x1F4A2,  # anger symbol
    ':131:': 0x1F4A5,  # collision symbol
    ':132:': 0x1F4A6,  # splashing sweat symbol
    ':133:': 0x1F388,  # balloon
    ':134:': 0x1F3C6,  # trophy
    ':135:': 0x1F4B0,  # money bag
    ':136:': 0x1F4A3,  # bomb
    ':137:': 0x1F3B5,  # musical note
    ':139:': 0x1F4E2,  # public address loudspeaker
    ':14:': 0x1F61D,  # face with stuck-out tongue and tightly-closed eyes
    ':140:': 0x1F6AB,  # no entry sign
    ':141:': 0x02705,  # white heavy check mark
    ':142:': 0x0274C,  # cross mark
    ':143:': 0x1F451,  # crown
    ':15:': 0x1F911,  # money-mouth face
    ':16:': 0x1FAE2,  # face with open eyes and hand over mouth
    ':17:': 0x1F92B,  # face with finger covering closed lips
    ':18:': 0x1FAE1,  # saluting face
    ':19:': 0x1F910,  # zipper-mouth face
    ':20:': 0x1F928,  # face with one eyebrow raised
    ':21:': 0x1F611,  # expressionless face
    ':22:': 0x1F636,  # face without mouth
    ':23:': 0x1FAE5,  # dotted line face
    ':24:': 0x1F612,  # unamused face
    ':25:': 0x1F62C,  # grimacing face
    ':26:': 0x1F925,  # lying face
    ':27:': 0x1FAE8,  # shaking face
    ':28:': 0x1F60A,  # smiling face with smiling eyes
    ':29:': 0x1F60C,  # relieved face
    ':30:': 0x1F62A,  # sleepy face
    ':31:': 0x1F637,  # face with medical mask
    ':32:': 0x1F912,  # face with thermometer
    ':33:': 0x1F915,  # face with head-bandage
    ':34:': 0x1F922,  # nauseated face
    ':35:': 0x1F927,  # sneezing face
    ':36:': 0x1F975,  # overheated face
    ':37:': 0x1F976,  # freezing face
    ':38:': 0x1F635,  # dizzy face
    ':39:': 0x1F92F,  # shocked face with exploding head
    ':40:': 0x0262F,  # yin yang
    ':41:': 0x1F978,  # disguised face
    ':42:': 0x1F913,  # nerd face
    ':43:': 0x1F9D0,  # face with monocle
    ':44:': 0x1F44D,  # thumbs up sign
    ':45:': 0x1F61F,  # worried face
    ':46:': 0x1F62F,  # hushed face
    ':47:': 0x1F632,  # astonished face
    ':48:': 0x1F633,  # flushed face
    ':49:': 0x1F97A,  # face with pleading eyes
    ':50:': 0x1F979,  # face holding back tears
    ':51:': 0x1F628,  # fearful face
    ':52:': 0x1F630,  # face with open mouth and cold sweat
    ':53:': 0x1F625,  # disappointed but relieved face
    ':54:': 0x1F622,  # crying face
    ':55:': 0x1F616,  # confounded face
    ':56:': 0x1F623,  # persevering face
    ':57:': 0x1F61E,  # disappointed face
    ':58:': 0x1F613,  # face with cold sweat
    ':59:': 0x1F629,  # weary face
    ':60:': 0x1F62B,  # tired face
    ':61:': 0x1F971,  # yawning face
    ':62:': 0x1F624,  # face with look of triumph
    ':63:': 0x1F47F,  # imp
    ':64:': 0x1F480,  # skull
    ':65:': 0x02620,  # skull and crossbones
    ':66:': 0x1F4A9,  # pile of poo
    ':67:': 0x1F914,  # thinking face
    ':68:': 0x1F921,  # clown face
    ':69:': 0x1F479,  # japanese ogre
    ':70:': 0x1F47A,  # japanese goblin
    ':71:': 0x1F47B,  # ghost
    ':72:': 0x1F47D,  # extraterrestrial alien
    ':73:': 0x1F47E,  # alien monster
    ':74:': 0x1F916,  # robot face
    ':75:': 0x1F63A,  # smiling cat face with open mouth
    ':76:': 0x1F638,  # grinning cat face with smiling eyes
    ':77:': 0x1F639,  # cat face with tears of joy
    ':78:': 0x1F63B,  # smiling cat face with heart-shaped eyes
    ':79:': 0x1F63C,  # cat face with wry smile
    ':80:': 0x1F63D,  # kissing cat face with closed eyes
    ':81:': 0x1F640,  # weary cat face
    ':82:': 0x1F63F,  # crying cat face
    ':83:': 0x1F63E,  # pouting cat face
    ':84:': 0x1F648,  # see-no-evil monkey
    ':85:': 0x1F649,  # hear-no-evil monkey
    ':86:': 0x1F64A,  # speak-no-evil monkey
    ':87:': 0x1F44E,  # thumbs down sign
    ':88:': 0x1F44F,  # clapping hands sign
    ':89:': 0x1F91D,  # handshake
    ':90:': 0x1F44B,  # waving hand sign
    ':91:': 0x0270C,  # victory hand
    ':92:': 0x1F91E,  # hand with index and middle fingers crossed
    ':93:': 0x1F91F,  # i love you hand sign
    ':94:': 0x1F918,  # sign of the horns
    ':95:': 0x1F44C,  # ok hand sign
    ':96:': 0x1F90C,  # pinched fingers
    ':97:': 0x1F449,  # white right pointing backhand index
    ':98:': 0x1F446,  # white up pointing backhand index
    ':99:': 0x1F447,  # white down pointing backhand index
    ':mad!:': 0x1F621,  # pouting face
    ':bayan:': 0x1FA97,  # accordion
    ':band:': 0x1F3B8,  # guitar
    ':butcher:': 0x1F52A,  # hocho
    ':ct:': 0x1F512,  # lock
    ':fans:': 0x1F64C,  # person raising both hands in celebration
    ':scout:': 0x1F575,  # sleuth or spy
    ':shum_pila:': 0x1FA9A,  # carpentry saw
    ':aa:': 0x1F436,  # dog face
    ':ab:': 0x1F431,  # cat face
    ':ac:': 0x1F42D,  # mouse face
    ':ad:': 0x1F439,  # hamster face
    ':ae:': 0x1F430,  # rabbit face
    ':af:': 0x1F98A,  # fox face
    ':ag:': 0x1F43B,  # bear face
    ':ah:': 0x1F43C,  # panda face
    ':ai:': 0x1F428,  # koala
    ':aj:': 0x1F42F,  # tiger face
    ':al:': 0x1F981,  # lion face
    ':am:': 0x1F42E,  # cow face
    ':ao:': 0x1F437,  # pig face
    ':ap:': 0x1F438,  # frog face
    ':aq:': 0x1F435,  # monkey face
    ':ar:': 0x1F414,  # chicken
    ':as:': 0x1F427,  # penguin
    ':at:': 0x1F424,  # baby chick
    ':au:': 0x1F989,  # owl
    ':av:': 0x1F43A,  # wolf face
    ':aw:': 0x1F417,  # boar
    ':ax:': 0x1F434,  # horse face
    ':ay:': 0x1F984,  # unicorn face
    ':az:': 0x1F41D,  # honeybee
    ':ba:': 0x1F41B,  # bug
    ':bb:': 0x1F98B,  # butterfly
    ':bc:': 0x1F40C,  # snail
    ':bd:': 0x1F41E,  # lady beetle
    ':be:': 0x1F40D,  # snake
    ':bf:': 0x1F419,  # octopus
    ':bg:': 0x1F980,  # crab
    ':bh:': 0x1F42C,  # dolphin
    ':bi:': 0x1F433,  # spouting whale
    ':bj:': 0x1F41F,  # fish
    ':bk:': 0x1F988,  # shark
    ':bl:': 0x1F40A,  # crocodile
    ':bm:': 0x1F996,  # t-rex
    ':bn:': 0x1F418,  # elephant
    ':bo:': 0x1F992,  # giraffe face
    ':bp:': 0x1F411,  # sheep
    ':bq:': 0x1F994,  # hedgehog
    ':br:': 0x1F987,  # bat
    ':bs:': 0x1F43F,  # chipmunk
    ':bt:': 0x1F986,  # duck
    ':bu:': 0x1F99C,  # parrot
    ':bv:': 0x1F413,  # rooster
    ':bw:': 0x1F9A9,  # flamingo
    ':by:': 0x1F9A6,  # otter
    ':bz:': 0x1F9A5,  # sloth
    ':ca:': 0x1F993,  # zebra face
    ':cb:': 0x1F998,  # kangaroo
    ':cc:': 0x1F42A,  # dromedary camel
    ':cd:': 0x1F99B,  # hippopotamus
    ':ce:': 0x1F98F,  # rhinoceros
    ':cf:': 0x1F99A,  # peacock
    ':cg:': 0x1F9A2,  # swan
    ':ch:': 0x1F577,  # spider
    ':ci:': 0x1F982,  # scorpion
    ':cj:': 0x1F991,  # squid
    ':ck:': 0x1F421,  # blowfish
    ':sopli:': 0x1F924,  # drooling face
}

LICENSE_TEXT = """\
Smiley pictures of Quillmark
============================

Every picture in this folder was drawn by tools/make_smilies.py from one
emoji of the Noto Color Emoji font:

  Font:      Noto Color Emoji (NotoColorEmoji.ttf), as shipped by Debian in
             the package fonts-noto-color-emoji
  Copyright: 2013-2017 Google Inc., Arjen Nienhuis
  Licence:   SIL Open Font License, Version 1.1
             https://openfontlicense.org/
  Upstream:  https://github.com/googlefonts/noto-emoji
             (the emoji artwork there is also published under the
             Apache License, Version 2.0)

The pictures were cropped, scaled down to 20 pixels high and saved as GIF
or PNG.  The table that ties each smiley code to its emoji is EMOJI in
tools/make_smilies.py.
"""


def _font():
    return ImageFont.truetype(FONT_PATH, FONT_SIZE)


def render(font, code_point):
    """Returns the emoji as an RGBA picture HEIGHT pixels high."""
    canvas = Image.new("RGBA", (180, 180), (0, 0, 0, 0))
    ImageDraw.Draw(canvas).text((20, 20), chr(code_point), font=font,
                                embedded_color=True)
    box = canvas.getchannel("A").getbbox()
    if box is None:
        raise SystemExit("the font has no picture for U+%04X" % code_point)
    glyph = canvas.crop(box)
    w, h = glyph.size
    new_w, new_h = round(w * HEIGHT / h), HEIGHT
    if new_w > MAX_WIDTH:
        new_w, new_h = MAX_WIDTH, max(1, round(h * MAX_WIDTH / w))
    new_w = max(new_w, 1)
    # Pillow scales RGBA with premultiplied alpha, so edges do not darken.
    small = glyph.resize((new_w, new_h), Image.Resampling.LANCZOS,
                         reducing_gap=3.0)
    out = Image.new("RGBA", (new_w, HEIGHT), (0, 0, 0, 0))
    out.paste(small, (0, (HEIGHT - new_h) // 2))
    return out


def to_gif_frame(rgba):
    """A palette picture with index 255 as its one transparent colour."""
    matte = Image.new("RGB", rgba.size, MATTE)
    matte.paste(rgba, mask=rgba.getchannel("A"))
    pal = matte.quantize(colors=255, method=Image.Quantize.MEDIANCUT,
                         dither=Image.Dither.NONE)
    palette = pal.getpalette()[:255 * 3]
    palette += [0, 0, 0] * (255 - len(palette) // 3)
    palette += [255, 0, 255]  # index 255, never used by a visible pixel
    pal.putpalette(palette)
    alpha = rgba.getchannel("A")
    px = pal.load()
    ap = alpha.load()
    for y in range(rgba.height):
        for x in range(rgba.width):
            if ap[x, y] < ALPHA_CUT:
                px[x, y] = 255
    return pal


def save(picture, path):
    if path.endswith(".gif"):
        to_gif_frame(picture).save(path, format="GIF", transparency=255,
                                   optimize=False)
    elif path.endswith(".png"):
        picture.save(path, format="PNG", optimize=True)
    else:
        raise SystemExit("unknown picture type: " + path)


def check_emoji():
    """What is wrong between EMOJI and the converter's smiley codes."""
    codes = [code for code, _f, _n in SMILIES]
    problems = []
    missing = [code for code in codes if code not in EMOJI]
    if missing:
        problems.append("no emoji for: " + " ".join(missing))
    unknown = [code for code in EMOJI if code not in codes]
    if unknown:
        problems.append("emoji for codes the converter does not know: "
                        + " ".join(unknown))
    points = list(EMOJI.values())
    doubles = {hex(p) for p in points if points.count(p) > 1}
    if doubles:
        problems.append("emoji used twice: " + " ".join(sorted(doubles)))
    return problems


def main(argv):
    problems = check_emoji()
    if problems:
        raise SystemExit("\n".join(problems))
    if argv[1:] == ["--check"]:
        print("EMOJI matches the converter's %d smiley codes" % len(SMILIES))
        return
    here = os.path.dirname(os.path.abspath(__file__))
    data = argv[1] if len(argv) > 1 else os.path.join(here, "..", "data")
    font = _font()
    for folder in ("smilies", "allsmilies"):
        os.makedirs(os.path.join(data, folder), exist_ok=True)
        with open(os.path.join(data, folder, "LICENSE-emoji.txt"), "w",
                  encoding="utf-8", newline="\n") as f:
            f.write(LICENSE_TEXT)
    for code, folder, name in SMILIES:
        save(render(font, EMOJI[code]), os.path.join(data, folder, name))
    print("wrote %d smiley pictures under %s" % (len(SMILIES),
                                                 os.path.normpath(data)))


if __name__ == "__main__":
    main(sys.argv)
