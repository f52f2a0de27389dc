#!/usr/bin/python3
"""Checks the data files that ship with Quillmark.

    /usr/bin/python3 tools/check_data.py [DATA_DIR]

DATA_DIR defaults to the data/ folder beside tools/.  Checks:

  * every smiley picture of the smiley table exists in its folder, is a real
    GIF or PNG as its name says, and is 14 to 32 pixels high;
  * Proimg_default.mlt and Proimg_all.mlt: every link target is a smiley
    code, every picture sits in a link, each picture is the one the table
    gives for its link's code; every picture of the default panel carries
    its code as title; the all-smileys page holds every code;
  * BBcodeHelp.mlt links: no target that the viewer would follow on its own
    (an anchor, an HTML page, a picture); the bulleted-list example has its
    no-break space before [/list];
  * palette.mlt: every swatch has a colour value ending in an ASCII letter or
    digit, as title (or alt);
  * every smiley picture says its meaning (smiley_meanings.py) as alt;
  * every .mlt file is Windows-1251 text, and every picture it names exists;
  * css_2.css defines the classes the preview page and converter use.

Exits with status 1 and one line per fault when anything is wrong.
"""

import os
import re
import sys
from html.parser import HTMLParser

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smiley_meanings import MEANINGS  # noqa: E402
from smiley_table import SMILIES  # noqa: E402

MIN_HEIGHT, MAX_HEIGHT = 14, 32
FORMATS = {".gif": "GIF", ".png": "PNG"}
FOLLOWED = re.compile(r"^#|\.(html?|png|gif|jpe?g|bmp)$", re.IGNORECASE)
CSS_CLASSES = ["ipbtable", "post2", "borderwrap", "formsubtitle", "row1",
               "postcolor", "hidetop", "hidemain", "codetop", "codemain",
               "quotetop", "quotemain", "bginput"]


class Fragment(HTMLParser):
    """Collects links and pictures; each picture knows its enclosing link."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []      # href of every <a href>
        self.images = []     # (attrs dict, href of enclosing link or None)
        self._href = None

    def handle_starttag(self, tag, attrs):
        a = {k: (v or "") for k, v in attrs}
        if tag == "a" and "href" in a:
            self._href = a["href"]
            self.links.append(a["href"])
        elif tag == "img":
            self.images.append((a, self._href))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        if tag == "a":
            self._href = None


class Checker:
    def __init__(self, data):
        self.data = data
        self.faults = []
        self.by_code = {code: (folder, name) for code, folder, name
                        in SMILIES}

    def fault(self, message):
        self.faults.append(message)

    # -------------------------------------------------------- pictures

    def check_smiley_files(self):
        for code, folder, name in SMILIES:
            path = os.path.join(self.data, folder, name)
            where = "%s/%s (%s)" % (folder, name, code)
            if not os.path.isfile(path):
                self.fault("smiley picture missing: " + where)
                continue
            want = FORMATS.get(os.path.splitext(name)[1].lower())
            try:
                with Image.open(path) as im:
                    fmt, height = im.format, im.height
                    im.load()
            except Exception as e:  # PIL raises many kinds
                self.fault("smiley picture unreadable: %s: %s" % (where, e))
                continue
            if fmt != want:
                self.fault("smiley picture %s is %s, its name says %s"
                           % (where, fmt, want))
            if not MIN_HEIGHT <= height <= MAX_HEIGHT:
                self.fault("smiley picture %s is %d px high, want %d to %d"
                           % (where, height, MIN_HEIGHT, MAX_HEIGHT))

    # -------------------------------------------------------- fragments

    def read_fragment(self, name):
        path = os.path.join(self.data, "Program", name)
        try:
            with open(path, "rb") as f:
                raw = f.read()
        except OSError as e:
            self.fault("cannot read %s: %s" % (name, e.strerror))
            return None
        try:
            text = raw.decode("cp1251")
        except UnicodeDecodeError as e:
            self.fault("%s is not Windows-1251 text (byte %d)"
                       % (name, e.start))
            return None
        parser = Fragment()
        parser.feed(text)
        parser.close()
        parser.text = text
        return parser

    def check_pictures_exist(self, name, frag):
        base = os.path.join(self.data, "Program")
        for attrs, _href in frag.images:
            src = attrs.get("src", "")
            if not src:
                self.fault("%s: picture without src" % name)
                continue
            if not os.path.isfile(os.path.normpath(os.path.join(base, src))):
                self.fault("%s: picture %s does not exist" % (name, src))

    def check_smiley_links(self, name, frag):
        for href in frag.links:
            if href not in self.by_code:
                self.fault("%s: link target %r is not a smiley code"
                           % (name, href))
        for attrs, href in frag.images:
            src = attrs.get("src", "")
            if href is None:
                self.fault("%s: picture %s is not inside a link"
                           % (name, src))
                continue
            if href in self.by_code:
                want = "../%s/%s" % self.by_code[href]
                if src != want:
                    self.fault("%s: code %r shows %s, the table says %s"
                               % (name, href, src, want))
                # A screen reader speaks the meaning with the code.
                if attrs.get("alt", "") != MEANINGS.get(href):
                    self.fault("%s: the picture of %r does not say its meaning"
                               " %r as alt" % (name, href, MEANINGS.get(href)))

    def check_default_panel(self):
        name = "Proimg_default.mlt"
        frag = self.read_fragment(name)
        if frag is None:
            return
        self.check_pictures_exist(name, frag)
        self.check_smiley_links(name, frag)
        if not frag.images:
            self.fault(name + ": no smileys")
        for attrs, href in frag.images:
            title = attrs.get("title", "")
            if not title:
                self.fault("%s: picture %s has no title"
                           % (name, attrs.get("src")))
            elif href is not None and title != href:
                self.fault("%s: picture titled %r is in the link %r"
                           % (name, title, href))

    def check_all_smileys(self):
        name = "Proimg_all.mlt"
        frag = self.read_fragment(name)
        if frag is None:
            return
        self.check_pictures_exist(name, frag)
        self.check_smiley_links(name, frag)
        with_picture = {href for _attrs, href in frag.images}
        for code in self.by_code:
            if code not in with_picture:
                self.fault("%s: no picture link for the code %r"
                           % (name, code))

    def check_help(self):
        name = "BBcodeHelp.mlt"
        frag = self.read_fragment(name)
        if frag is None:
            return
        self.check_pictures_exist(name, frag)
        if not frag.links:
            self.fault(name + ": no links")
        for href in frag.links:
            if not href.strip():
                self.fault(name + ": empty link target")
            elif FOLLOWED.search(href.strip()):
                self.fault("%s: the viewer would follow the link %r itself"
                           % (name, href))
        if not any("\u00a0[/list]" in href and href.startswith("[list]")
                   for href in frag.links):
            self.fault(name + ": no bulleted-list example with a no-break "
                       "space before [/list]")

    def check_palette(self):
        name = "palette.mlt"
        frag = self.read_fragment(name)
        if frag is None:
            return
        self.check_pictures_exist(name, frag)
        if not frag.images:
            self.fault(name + ": no colour swatches")
        values = []
        for attrs, href in frag.images:
            value = attrs.get("title") or attrs.get("alt", "").rstrip("\r\n")
            if not re.search(r"[A-Za-z0-9]$", value):
                self.fault("%s: swatch %s has the value %r, which does not "
                           "end in an ASCII letter or digit"
                           % (name, attrs.get("src"), value))
            if href is not None:
                self.fault("%s: swatch %r is inside a link" % (name, value))
            values.append(value)
        doubles = sorted({v for v in values if values.count(v) > 1})
        if doubles:
            self.fault("%s: colours offered twice: %s"
                       % (name, ", ".join(doubles)))

    def check_other_fragments(self, done):
        folder = os.path.join(self.data, "Program")
        if not os.path.isdir(folder):
            self.fault("folder Program missing")
            return
        for name in sorted(os.listdir(folder)):
            if name.endswith(".mlt") and name not in done:
                frag = self.read_fragment(name)
                if frag is not None:
                    self.check_pictures_exist(name, frag)

    def check_style_sheet(self):
        path = os.path.join(self.data, "Program", "css_2.css")
        try:
            with open(path, encoding="ascii") as f:
                css = f.read()
        except (OSError, UnicodeDecodeError) as e:
            self.fault("cannot read Program/css_2.css: %s" % e)
            return
        css = re.sub(r"/\*.*?\*/", "", css, flags=re.S)
        if css.count("{") != css.count("}"):
            self.fault("css_2.css: unbalanced braces")
        for cls in CSS_CLASSES:
            if not re.search(r"\.%s\b[^{]*\{" % cls, css):
                self.fault("css_2.css: no rule for the class " + cls)

    def run(self):
        self.check_smiley_files()
        self.check_default_panel()
        self.check_all_smileys()
        self.check_help()
        self.check_palette()
        self.check_other_fragments({"Proimg_default.mlt", "Proimg_all.mlt",
                                    "BBcodeHelp.mlt", "palette.mlt"})
        self.check_style_sheet()
        return self.faults


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    data = argv[1] if len(argv) > 1 else os.path.join(here, "..", "data")
    if not os.path.isdir(data):
        print("check_data: no data folder at %s" % data, file=sys.stderr)
        return 2
    faults = Checker(data).run()
    for f in faults:
        print("check_data: " + f, file=sys.stderr)
    if faults:
        print("check_data: %d fault(s) in %s" % (len(faults),
                                                 os.path.normpath(data)),
              file=sys.stderr)
        return 1
    print("check_data: %s is complete" % os.path.normpath(data))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
