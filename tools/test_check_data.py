#!/usr/bin/python3
"""Tests for check_data.py: the shipped data passes, and each kind of
damage to a copy of it is reported with a non-zero exit.

    /usr/bin/python3 tools/test_check_data.py
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
CHECK = os.path.join(HERE, "check_data.py")


def run_check(data):
    return subprocess.run([sys.executable, CHECK, data],
                          capture_output=True, text=True)


def edit(rel, old, new, encoding="cp1251"):
    """Replaces the first occurrence of old by new in a data file."""
    def apply(data):
        path = os.path.join(data, rel)
        with open(path, encoding=encoding, newline="") as f:
            text = f.read()
        assert old in text, (rel, old)
        with open(path, "w", encoding=encoding, newline="") as f:
            f.write(text.replace(old, new, 1))
    return apply


def remove(rel):
    return lambda data: os.remove(os.path.join(data, rel))


def png_named_gif(data):
    path = os.path.join(data, "allsmilies", "001.gif")
    Image.new("RGBA", (20, 20), (255, 0, 0, 255)).save(path, format="PNG")


def too_tall(data):
    path = os.path.join(data, "smilies", "smile.gif")
    Image.new("P", (20, 40)).save(path, format="GIF")


def truncated(data):
    path = os.path.join(data, "smilies", "shades.png")
    with open(path, "r+b") as f:
        f.truncate(40)


def not_cp1251(data):
    path = os.path.join(data, "Program", "Proimg_all.mlt")
    with open(path, "ab") as f:
        f.write(b"\x98")  # the one byte Windows-1251 leaves undefined


# (what is damaged, how, a piece of the expected message)
CASES = [
    ("smiley file missing", remove("allsmilies/0143.gif"),
     "allsmilies/0143.gif"),
    ("PNG data in a .gif file", png_named_gif, "is PNG"),
    ("picture 40 px high", too_tall, "40 px high"),
    ("cut-off picture", truncated, "unreadable"),
    ("panel link not a code",
     edit("Program/Proimg_default.mlt", 'href=":)"', 'href=":smile:"'),
     "':smile:' is not a smiley code"),
    ("panel title differs from its link",
     edit("Program/Proimg_default.mlt", 'title=":)"', 'title=":("'),
     "titled ':('"),
    ("panel picture without title",
     edit("Program/Proimg_default.mlt", 'title=":D" ', ''),
     "has no title"),
    ("panel code shows another picture",
     edit("Program/Proimg_default.mlt", '../smilies/laugh.png',
          '../smilies/tongue.png'),
     "the table says ../smilies/laugh.png"),
    ("all-smileys page lacks a code",
     edit("Program/Proimg_all.mlt", 'href=":ck:"><img', 'href=":cj:"><img'),
     "no picture link for the code ':ck:'"),
    ("fragment not Windows-1251", not_cp1251, "not Windows-1251"),
    ("palette value ending in a bracket",
     edit("Program/palette.mlt", 'title="red"', 'title="red)"'),
     "does not end in an ASCII letter or digit"),
    ("palette swatch picture missing", remove("Program/palette/navy.gif"),
     "palette/navy.gif does not exist"),
    ("help link the viewer follows",
     edit("Program/BBcodeHelp.mlt", 'href="[b][/b]"', 'href="#top"'),
     "would follow the link '#top'"),
    ("bulleted list without its no-break space",
     edit("Program/BBcodeHelp.mlt", '[*]\u00a0[/list]"', '[*][/list]"'),
     "no-break space"),
    ("style sheet lacks a class",
     edit("Program/css_2.css", ".quotemain {", ".quotebody {", "ascii"),
     "class quotemain"),
]


class CheckDataTest(unittest.TestCase):
    def test_shipped_data_passes(self):
        r = run_check(DATA)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_damage_is_reported(self):
        with tempfile.TemporaryDirectory() as tmp:
            for what, damage, message in CASES:
                with self.subTest(what):
                    copy = os.path.join(tmp, what.replace(" ", "_"))
                    shutil.copytree(DATA, copy)
                    damage(copy)
                    r = run_check(copy)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertIn(message, r.stderr)

    def test_missing_data_folder(self):
        r = run_check(os.path.join(DATA, "no-such-folder"))
        self.assertNotEqual(r.returncode, 0)


if __name__ == "__main__":
    unittest.main()
