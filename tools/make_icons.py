#!/usr/bin/python3
"""Draws Quillmark's tool bar pictures and program icons into data/icons.

Every picture is drawn with simple shapes at four times its size and then
scaled down with an area filter, which gives clean antialiased edges while
lines laid on the pixel grid stay sharp.  Letters and signs (B, I, U, A, @,
1, quotation marks) come from the DejaVu fonts of Debian's fonts-dejavu-core.

    /usr/bin/python3 tools/make_icons.py [DATA_DIR]
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

SS = 4  # supersampling factor
FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SANS_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
SANS = FONT_DIR + "DejaVuSans.ttf"
SERIF_BOLD = FONT_DIR + "DejaVuSerif-Bold.ttf"

INK = (32, 32, 32, 255)
GREY = (110, 110, 110, 255)
LIGHT_GREY = (150, 150, 150, 255)
BLUE = (36, 92, 204, 255)
DARK_BLUE = (22, 52, 130, 255)
RED = (214, 36, 36, 255)
GREEN = (38, 150, 46, 255)
DARK_GREEN = (20, 95, 28, 255)
WHITE = (255, 255, 255, 255)


class Pad:
    """A drawing surface addressed in icon units (a 16-unit icon is 16 px)."""

    def __init__(self, units, size):
        self.units = units
        self.size = size
        self.k = size * SS / units
        self.img = Image.new("RGBA", (size * SS, size * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def _p(self, x, y):
        return (x * self.k, y * self.k)

    def _box(self, x0, y0, x1, y1):
        # Unit boxes are half-open: (0, 0, 1, 1) covers exactly one pixel.
        return (x0 * self.k, y0 * self.k, x1 * self.k - 1, y1 * self.k - 1)

    def _w(self, width):
        return max(1, round(width * self.k))

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        if fill is not None:
            self.d.rectangle(self._box(x0, y0, x1, y1), fill=fill)
        if outline is not None:
            self.frame(x0, y0, x1, y1, outline, width)

    def frame(self, x0, y0, x1, y1, colour, width=1.0):
        self.rect(x0, y0, x1, y0 + width, fill=colour)
        self.rect(x0, y1 - width, x1, y1, fill=colour)
        self.rect(x0, y0, x0 + width, y1, fill=colour)
        self.rect(x1 - width, y0, x1, y1, fill=colour)

    def rrect(self, x0, y0, x1, y1, r, fill=None, outline=None, width=1.0):
        self.d.rounded_rectangle(self._box(x0, y0, x1, y1),
                                 radius=r * self.k, fill=fill,
                                 outline=outline,
                                 width=self._w(width) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.d.ellipse(self._box(x0, y0, x1, y1), fill=fill, outline=outline,
                       width=self._w(width) if outline else 0)

    def circle(self, cx, cy, r, **kw):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, **kw)

    def poly(self, points, fill=None, outline=None, width=1.0):
        pts = [self._p(x, y) for x, y in points]
        self.d.polygon(pts, fill=fill)
        if outline is not None:
            self.line(points + [points[0]], outline, width)

    def line(self, points, colour, width=1.0, round_caps=True):
        pts = [self._p(x, y) for x, y in points]
        w = self._w(width)
        self.d.line(pts, fill=colour, width=w, joint="curve")
        if round_caps:
            r = w / 2
            for x, y in (pts[0], pts[-1]):
                self.d.ellipse((x - r, y - r, x + r, y + r), fill=colour)

    def arc(self, cx, cy, r, start, end, colour, width=1.0):
        self.d.arc(self._box(cx - r, cy - r, cx + r, cy + r), start, end,
                   fill=colour, width=self._w(width))

    def glyph(self, text, font_path, colour, box, shear=0.0, align="center"):
        """Draws text fitted into box (x0, y0, x1, y1), keeping its shape."""
        font = ImageFont.truetype(font_path, int(self.size * SS * 1.5))
        probe = Image.new("L", (int(self.size * SS * 4),) * 2, 0)
        ImageDraw.Draw(probe).text((self.size * SS, self.size * SS), text,
                                   font=font, fill=255)
        mask = probe.crop(probe.getbbox())
        if shear:
            w, h = mask.size
            extra = int(abs(shear) * h) + 1
            mask = mask.transform((w + extra, h), Image.Transform.AFFINE,
                                  (1, shear, -extra if shear > 0 else 0,
                                   0, 1, 0),
                                  resample=Image.Resampling.BICUBIC)
            mask = mask.crop(mask.getbbox())
        x0, y0, x1, y1 = [v * self.k for v in box]
        bw, bh = x1 - x0, y1 - y0
        f = min(bw / mask.width, bh / mask.height)
        nw, nh = max(1, round(mask.width * f)), max(1, round(mask.height * f))
        mask = mask.resize((nw, nh), Image.Resampling.LANCZOS)
        if align == "center":
            ox = x0 + (bw - nw) / 2
        elif align == "left":
            ox = x0
        else:
            ox = x1 - nw
        oy = y0 + (bh - nh) / 2
        solid = Image.new("RGBA", mask.size, colour)
        self.img.paste(solid, (round(ox), round(oy)), mask)

    def result(self):
        return self.img.resize((self.size, self.size),
                               Image.Resampling.BOX)



class SvgPad:
    """Records the shapes Pad draws as SVG, for the scalable program icon."""

    def __init__(self, units):
        self.units = units
        self.items = []

    @staticmethod
    def _c(colour):
        r, g, b, a = colour
        fill = "#%02x%02x%02x" % (r, g, b)
        return fill if a == 255 else '%s" fill-opacity="%.3f' % (fill, a / 255)

    @staticmethod
    def _pts(points):
        return " ".join("%.2f,%.2f" % (x, y) for x, y in points)

    def rrect(self, x0, y0, x1, y1, r, fill=None, outline=None, width=1.0):
        self.items.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" '
                          'fill="%s"/>' % (x0, y0, x1 - x0, y1 - y0, r,
                                           self._c(fill)))

    def circle(self, cx, cy, r, fill=None, **_):
        self.items.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>'
                          % (cx, cy, r, self._c(fill)))

    def poly(self, points, fill=None, outline=None, width=1.0):
        stroke = ""
        if outline is not None:
            stroke = (' stroke="%s" stroke-width="%g" stroke-linejoin="round"'
                      % (self._c(outline), width))
        self.items.append('<polygon points="%s" fill="%s"%s/>'
                          % (self._pts(points), self._c(fill), stroke))

    def line(self, points, colour, width=1.0, round_caps=True):
        cap = "round" if round_caps else "butt"
        self.items.append('<polyline points="%s" fill="none" stroke="%s" '
                          'stroke-width="%g" stroke-linecap="%s"/>'
                          % (self._pts(points), self._c(colour), width, cap))

    def result(self):
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" width="%d" '
                'height="%d" viewBox="0 0 %d %d">\n  %s\n</svg>\n'
                % (self.units, self.units, self.units, self.units,
                   "\n  ".join(self.items)))

def new16():
    return Pad(16, 16)


# ------------------------------------------------------------- text lines

def text_lines(p, rows, colours=GREY, height=1):
    """rows: list of (y, x0, x1); colours: one colour or one per row."""
    for i, (y, x0, x1) in enumerate(rows):
        c = colours[i % len(colours)] if isinstance(colours, list) \
            else colours
        p.rect(x0, y, x1, y + height, fill=c)


def aligned(kind):
    p = new16()
    widths = [14, 9, 14, 9, 12]
    rows = []
    for i, w in enumerate(widths):
        y = 2 + 3 * i
        if kind == "left":
            x0 = 1
        elif kind == "right":
            x0 = 15 - w
        else:
            x0 = 1 + (14 - w) // 2
        rows.append((y, x0, x0 + w))
    text_lines(p, rows, INK)
    return p.result()


def indent():
    p = new16()
    text_lines(p, [(2, 1, 15), (5, 8, 15), (8, 8, 15), (11, 8, 15),
                   (14, 1, 15)], INK)
    p.rect(1, 7, 4, 9, fill=BLUE)
    p.poly([(3.5, 4.5), (7, 8), (3.5, 11.5)], fill=BLUE)
    return p.result()


# ------------------------------------------------------------- letters

def bold():
    p = new16()
    p.glyph("B", SANS_BOLD, INK, (2.5, 1.5, 13.5, 14.5))
    return p.result()


def italic():
    p = new16()
    p.glyph("I", SERIF_BOLD, INK, (3, 1.5, 13, 14.5), shear=0.3)
    return p.result()


def underline():
    p = new16()
    p.glyph("U", SANS_BOLD, INK, (3, 0.5, 13, 12))
    p.rect(2, 14, 14, 15.5, fill=INK)
    return p.result()


def strike():
    p = new16()
    p.glyph("b", SANS, INK, (3.5, 1, 12.5, 15))
    p.rect(1, 9, 15, 10.5, fill=RED)
    return p.result()


def fontcolor():
    p = new16()
    p.glyph("A", SANS_BOLD, RED, (1.5, 0.5, 14.5, 12.5))
    p.rect(1, 13.5, 15, 16, fill=RED)
    return p.result()


# ------------------------------------------------------------- links

def globe(p, cx, cy, r, lw=0.8):
    sea = (70, 140, 230, 255)
    land = (70, 170, 70, 255)
    p.circle(cx, cy, r, fill=sea)
    s = r / 7.0
    p.poly([(cx - 4.5 * s, cy - 4 * s), (cx - 1 * s, cy - 5.5 * s),
            (cx + 0.5 * s, cy - 2.5 * s), (cx - 1.5 * s, cy + 0.5 * s),
            (cx - 0.5 * s, cy + 4 * s), (cx - 2.5 * s, cy + 5 * s),
            (cx - 4.5 * s, cy + 1 * s)], fill=land)
    p.poly([(cx + 2 * s, cy - 1 * s), (cx + 5.5 * s, cy - 2.5 * s),
            (cx + 5.5 * s, cy + 2.5 * s), (cx + 3 * s, cy + 4.5 * s),
            (cx + 1.5 * s, cy + 2 * s)], fill=land)
    grid = (200, 225, 255, 255)
    p.ellipse(cx - r * 0.45, cy - r, cx + r * 0.45, cy + r, outline=grid,
              width=lw * 0.6)
    p.line([(cx - r, cy), (cx + r, cy)], grid, lw * 0.6, round_caps=False)
    p.circle(cx, cy, r, outline=(20, 60, 150, 255), width=lw)


def link():
    p = new16()
    globe(p, 8, 8, 7.3)
    return p.result()


def email():
    p = new16()
    p.glyph("@", SANS_BOLD, DARK_BLUE, (0.3, 0.3, 15.7, 15.7))
    return p.result()


def image():
    p = new16()
    p.rect(0.5, 2, 15.5, 14, fill=(175, 215, 250, 255))
    p.circle(11, 5.5, 1.8, fill=(250, 200, 30, 255))
    p.poly([(1, 13.5), (5.5, 6.5), (8.5, 10.5), (10.5, 8.5), (15, 13.5)],
           fill=(55, 150, 55, 255))
    p.frame(0.5, 2, 15.5, 14, (70, 70, 70, 255), 1)
    return p.result()


# ------------------------------------------------------------- blocks

def quote():
    p = new16()
    balloon = (255, 250, 205, 255)
    edge = (120, 100, 40, 255)
    p.poly([(3.5, 10), (3, 15), (8, 10)], fill=edge)
    p.rrect(0.5, 1, 15.5, 11.5, 3.5, fill=edge)
    p.rrect(1.5, 2, 14.5, 10.5, 2.8, fill=balloon)
    p.poly([(4.4, 10.2), (4.2, 13), (6.8, 10.2)], fill=balloon)
    p.glyph("\u201c", SERIF_BOLD, DARK_BLUE, (3.5, 3, 12.5, 9.5))
    return p.result()


def code():
    p = new16()
    text_lines(p, [(1, 1, 11), (5, 4, 14), (9, 4, 12), (13, 1, 8)], BLUE,
               height=2)
    return p.result()


def codebox():
    p = new16()
    text_lines(p, [(1, 1, 11), (5, 4, 14), (9, 4, 12), (13, 1, 8)],
               [RED, GREEN], height=2)
    return p.result()


def padlock(p, x, y):
    """A padlock whose body's top-left corner is at x, y (7 x 6 units)."""
    p.arc(x + 3.5, y, 2.3, 180, 360, (90, 90, 100, 255), 1.3)
    p.rect(x + 1.2 - 0.05, y, x + 2.5, y + 1, fill=(90, 90, 100, 255))
    p.rect(x + 4.5, y, x + 5.85, y + 1, fill=(90, 90, 100, 255))
    p.rrect(x, y, x + 7, y + 6, 1, fill=(235, 180, 30, 255),
            outline=(140, 95, 0, 255), width=0.8)
    p.rect(x + 3, y + 2, x + 4, y + 4.5, fill=(110, 70, 0, 255))


def hide():
    p = new16()
    text_lines(p, [(1, 1, 15), (5, 1, 13), (9, 1, 7), (13, 1, 6)], GREY,
               height=2)
    padlock(p, 8.5, 9.5)
    return p.result()


def offtopic():
    p = new16()
    p.circle(8, 4, 3.2, fill=GREEN, outline=DARK_GREEN, width=0.7)
    p.d.pieslice(p._box(1.5, 8, 14.5, 22), 180, 360, fill=GREEN,
                 outline=DARK_GREEN, width=p._w(0.7))
    p.rect(1.5, 15, 14.5, 16, fill=DARK_GREEN)
    return p.result()


# ------------------------------------------------------------- lists

def listnumbered():
    p = new16()
    p.glyph("1", SANS_BOLD, DARK_BLUE, (0.5, 1, 7, 15))
    text_lines(p, [(3, 9, 15), (7, 9, 15), (11, 9, 15)], INK, height=2)
    return p.result()


def listbullet():
    p = new16()
    for y in (3, 8, 13):
        p.circle(3, y, 2, fill=BLUE)
        p.rect(7, y - 1, 15, y + 1, fill=GREY)
    return p.result()


def listitem():
    p = new16()
    p.circle(3, 4, 2, fill=BLUE)
    p.rect(7, 3, 15, 5, fill=GREY)
    p.rect(9, 8, 11, 16, fill=GREEN)
    p.rect(6, 11, 14, 13, fill=GREEN)
    return p.result()


def wordwrap():
    p = new16()
    p.rect(1, 2, 11, 4, fill=BLUE)
    p.arc(11, 6.5, 3.5, 270, 450, BLUE, 2)
    p.rect(7, 9, 11, 11, fill=BLUE)
    p.poly([(7.5, 6), (3, 10), (7.5, 14)], fill=BLUE)
    p.rect(1, 14, 6, 16, fill=GREY)
    return p.result()


# ------------------------------------------------------------- files

def open_():
    p = new16()
    back = (222, 170, 50, 255)
    front = (252, 214, 96, 255)
    edge = (150, 105, 20, 255)
    p.poly([(0.5, 3), (5.5, 3), (7, 4.5), (13.5, 4.5), (13.5, 14),
            (0.5, 14)], fill=back, outline=edge, width=0.8)
    p.poly([(3.5, 7.5), (15.7, 7.5), (13.3, 14), (0.6, 14)], fill=front,
           outline=edge, width=0.8)
    return p.result()


def save():
    p = new16()
    p.poly([(1, 1), (13, 1), (15, 3), (15, 15), (1, 15)],
           fill=(45, 85, 175, 255), outline=(20, 40, 100, 255), width=0.9)
    p.rect(4, 1.4, 12, 6, fill=(215, 218, 228, 255))
    p.rect(9, 2, 11, 5.2, fill=(45, 85, 175, 255))
    p.rect(3, 8.5, 13, 14.6, fill=WHITE)
    text_lines(p, [(10, 4, 12), (12, 4, 10)], (190, 40, 40, 255))
    return p.result()


def cut():
    p = new16()
    blade = (120, 125, 135, 255)
    p.line([(5.8, 10.5), (11, 0.8)], blade, 1.7)
    p.line([(10.2, 10.5), (5, 0.8)], blade, 1.7)
    p.circle(8, 6.5, 0.8, fill=INK)
    handle = (205, 30, 30, 255)
    p.circle(4.5, 12.6, 2.5, outline=handle, width=1.4)
    p.circle(11.5, 12.6, 2.5, outline=handle, width=1.4)
    return p.result()


def document(p, x0, y0, x1, y1, lines=GREY):
    p.rect(x0, y0, x1, y1, fill=WHITE, outline=(90, 90, 90, 255))
    y = y0 + 2
    while y + 1 <= y1 - 1.5:
        p.rect(x0 + 2, y, x1 - 2, y + 1, fill=lines)
        y += 2


def copy():
    p = new16()
    document(p, 1, 1, 10, 11)
    document(p, 6, 5, 15, 15, BLUE)
    return p.result()


def paste():
    p = new16()
    p.rrect(1.5, 2, 14.5, 15.5, 1.5, fill=(175, 120, 60, 255),
            outline=(105, 65, 25, 255), width=0.8)
    p.rect(3.5, 4.5, 12.5, 14, fill=WHITE)
    text_lines(p, [(7, 5, 11), (9, 5, 11), (11, 5, 9)], GREY)
    p.rrect(5, 0.5, 11, 4.5, 1, fill=(200, 205, 215, 255),
            outline=(80, 80, 90, 255), width=0.8)
    return p.result()


def browser():
    p = new16()
    p.rect(0.5, 1, 15.5, 15, fill=WHITE)
    p.rect(0.5, 1, 15.5, 4, fill=BLUE)
    p.rect(12, 2, 14, 3, fill=WHITE)
    p.frame(0.5, 1, 15.5, 15, DARK_BLUE, 1)
    globe(p, 8, 9.5, 4.4, lw=0.6)
    return p.result()


def exit_():
    p = new16()
    p.rect(1, 0.5, 10, 15.5, fill=(100, 70, 40, 255))
    p.poly([(2, 1.5), (8.5, 3), (8.5, 15.5), (2, 14.5)],
           fill=(180, 120, 60, 255), outline=(100, 60, 25, 255), width=0.6)
    p.circle(7.2, 9, 0.7, fill=(250, 210, 60, 255))
    p.rect(8, 7, 12.5, 9.5, fill=GREEN)
    p.poly([(11.5, 4.2), (15.8, 8.25), (11.5, 12.3)], fill=GREEN)
    return p.result()


# ------------------------------------------------------------- program

def quill_and_bubble(size, pad=None):
    """The program's picture: a quill pen over a speech bubble."""
    p = pad if pad is not None else Pad(64, size)
    edge = (30, 70, 150, 255)
    fill = (205, 225, 250, 255)
    p.poly([(12, 38), (7, 55), (26, 38)], fill=edge)
    p.rrect(2, 7, 54, 44, 11, fill=edge)
    p.rrect(5, 10, 51, 41, 8.5, fill=fill)
    p.poly([(14.2, 40), (11.5, 49.5), (22, 40)], fill=fill)
    for y, x1 in ((17, 36), (24, 32), (31, 26)):
        p.rrect(11, y, x1, y + 3, 1.5, fill=(100, 130, 180, 255))
    # The quill: a feather along the axis from the nib N to the top T.
    nx, ny, tx, ty = 25.0, 55.0, 62.0, 2.0
    length = math.hypot(tx - nx, ty - ny)
    dx, dy = (tx - nx) / length, (ty - ny) / length
    px, py = -dy, dx

    def at(t, w):
        return (nx + dx * length * t + px * w, ny + dy * length * t + py * w)

    left, right = [], []
    steps = 24
    for i in range(steps + 1):
        t = 0.22 + 0.78 * i / steps
        s = math.sin(math.pi * (t - 0.22) / 0.78)
        left.append(at(t, 7.5 * s ** 0.7 * (1.0 - 0.25 * t)))
        right.append(at(t, -5.0 * s ** 0.8))
    vane = left + right[::-1]
    p.poly(vane, fill=(252, 250, 240, 255), outline=(70, 60, 90, 255),
           width=1.4)
    shade = [at(0.30 + 0.6 * i / 10, -4.0 * math.sin(
        math.pi * (0.08 + 0.6 * i / 10) / 0.78) ** 0.8 * 0.55)
        for i in range(11)]
    p.poly(shade + [at(0.90, 0), at(0.30, 0)], fill=(200, 205, 225, 255))
    for t in (0.42, 0.56, 0.70):
        a = at(t, 0)
        b = at(t + 0.09, 5.2)
        p.line([a, b], (150, 150, 175, 255), 0.9)
    p.line([at(0.12, 0), at(0.97, 0)], (110, 80, 50, 255), 1.6)
    p.poly([at(0.0, 0), at(0.16, 2.2), at(0.24, 1.6), at(0.24, -1.6),
            at(0.16, -2.2)], fill=(40, 40, 55, 255))
    p.circle(nx - 0.5, ny + 0.8, 1.6, fill=(40, 40, 55, 255))
    return p.result()


def two_balloons(size):
    """The forum's emblem: two speech balloons."""
    p = Pad(35, size)
    back = (60, 120, 205, 255)
    back_edge = (25, 65, 140, 255)
    p.poly([(7, 17), (4, 25), (14, 17)], fill=back_edge)
    p.rrect(1, 2, 24, 19, 6, fill=back_edge)
    p.rrect(2.3, 3.3, 22.7, 17.7, 4.8, fill=back)
    p.poly([(8, 16.5), (6.3, 21.5), (12.5, 16.5)], fill=back)
    front = (250, 165, 40, 255)
    front_edge = (170, 95, 10, 255)
    p.poly([(27, 29), (31, 34), (22, 29)], fill=front_edge)
    p.rrect(11, 13, 34, 30.5, 6, fill=front_edge)
    p.rrect(12.3, 14.3, 32.7, 29.2, 4.8, fill=front)
    p.poly([(26.5, 28.5), (28.8, 31.8), (23.5, 28.5)], fill=front)
    for x in (17, 22.5, 28):
        p.circle(x, 21.8, 1.7, fill=WHITE)
    return p.result()


ICONS = [
    ("indent.png", indent, "increase indent [indent] (text lines, arrow)"),
    ("bold.png", bold, "bold [b]"),
    ("italic.png", italic, "italic [i]"),
    ("underline.png", underline, "underline [u]"),
    ("strike.png", strike, "strike-through [s]"),
    ("fontcolor.png", fontcolor, "font colour: opens the palette (red A)"),
    ("link.png", link, "link [url=] (globe)"),
    ("email.png", email, "e-mail [email] (at sign)"),
    ("image.png", image, "image [img] (landscape)"),
    ("quote.png", quote, "quote [quote] (speech balloon)"),
    ("code.png", code, "code [code] (blue text lines)"),
    ("codebox.png", codebox, "code box [codebox] (red and green lines)"),
    ("hide.png", hide, "hidden text [hide] (lines with a padlock)"),
    ("offtopic.png", offtopic, "off-topic [offtopic] (green figure)"),
    ("alignleft.png", lambda: aligned("left"), "align left [left]"),
    ("aligncenter.png", lambda: aligned("center"), "centre [center]"),
    ("alignright.png", lambda: aligned("right"), "align right [right]"),
    ("listnumbered.png", listnumbered, "numbered list [list=1] (digit 1)"),
    ("listbullet.png", listbullet, "bulleted list [list] (round bullets)"),
    ("listitem.png", listitem, "list item [*] (bullet with a plus)"),
    ("wordwrap.png", wordwrap, "word wrap toggle (wrapping arrow)"),
    ("open.png", open_, "open a file (folder)"),
    ("save.png", save, "save as (floppy disk)"),
    ("cut.png", cut, "cut (scissors)"),
    ("copy.png", copy, "copy (two pages)"),
    ("paste.png", paste, "paste (clipboard)"),
    ("browser.png", browser, "start the external browser (window, globe)"),
    ("exit.png", exit_, "exit (door with an arrow)"),
]

PROGRAM = [
    ("quillmark.png", lambda: quill_and_bubble(64),
     "program icon, 64 x 64 (quill pen over a speech bubble)"),
    ("quillmark32.png", lambda: quill_and_bubble(32),
     "program icon, 32 x 32"),
    ("about_program.png", lambda: quill_and_bubble(51),
     "About box: the program's picture, 51 x 51"),
    ("about_site.png", lambda: two_balloons(35),
     "About box: the forum's emblem, 35 x 35 (two speech balloons)"),
]

README_HEAD = """\
Quillmark tool bar pictures and program icons
=============================================

Drawn by tools/make_icons.py (run it with /usr/bin/python3 to redraw them).
Tool bar pictures are 16 x 16 PNG with an alpha channel.  Letters and signs
are taken from the DejaVu fonts (fonts-dejavu-core, Bitstream Vera licence);
everything else is drawn from simple shapes.

File                  Meaning
"""


# The desktop's icon theme: the program icon at the usual sizes, and scalable.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
THEME_NAME = "net.example.quillmark"


def write_theme_icons(folder):
    """Writes hicolor/<size>/apps/<name>.png and hicolor/scalable/apps/."""
    for size in THEME_SIZES:
        apps = os.path.join(folder, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(apps, exist_ok=True)
        quill_and_bubble(size).save(os.path.join(apps, THEME_NAME + ".png"),
                                    format="PNG", optimize=True)
    apps = os.path.join(folder, "hicolor", "scalable", "apps")
    os.makedirs(apps, exist_ok=True)
    pad = SvgPad(64)
    quill_and_bubble(64, pad)
    with open(os.path.join(apps, THEME_NAME + ".svg"), "w",
              encoding="utf-8", newline="\n") as f:
        f.write(pad.result())


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    data = argv[1] if len(argv) > 1 else os.path.join(here, "..", "data")
    folder = os.path.join(data, "icons")
    os.makedirs(folder, exist_ok=True)
    lines = [README_HEAD]
    for name, draw, meaning in ICONS + PROGRAM:
        draw().save(os.path.join(folder, name), format="PNG", optimize=True)
        lines.append("%-21s %s\n" % (name, meaning))
    write_theme_icons(folder)
    lines.append("%-21s %s\n" % ("hicolor/", "program icon for the desktop's "
                                  "icon theme: PNG at %s pixels and SVG"
                                  % ", ".join(map(str, THEME_SIZES))))
    with open(os.path.join(folder, "README"), "w", encoding="utf-8",
              newline="\n") as f:
        f.write("".join(lines))
    print("wrote %d pictures under %s" % (len(ICONS) + len(PROGRAM),
                                          os.path.normpath(folder)))


if __name__ == "__main__":
    main(sys.argv)
