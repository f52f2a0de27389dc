"""The smiley table of Quillmark: every smiley code the converter knows, in
the converter's pass order, with the folder and file name of its picture.

The rows are read from the converter's own pass table
(converter/src/pass_table.h, stage 1), so the data generators
(make_smilies.py, make_fragments.py) and check_data.py always see exactly
the codes the converter replaces.  A row there reads

    {"CODE", "<img src=\\"../FOLDER/FILE\\" border=\\"0\\">"},

Folders are relative to the program folder; the preview page lies in
Program/, so a picture is referenced from there as ../FOLDER/FILE.
"""

import os
import re

PASS_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                          "converter", "src", "pass_table.h")
FOLDERS = ("smilies", "allsmilies")

_LITERAL = r'"((?:[^"\\]|\\.)*)"'
_ROW = re.compile(r"^\s*\{%s, %s\},\s*$" % (_LITERAL, _LITERAL), re.M)
_ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]{2}|.)")
_PICTURE = re.compile(r'<img src="\.\./([a-z]+)/([^"/]+)" border="0">')
_COUNT = re.compile(r"kSmileyPassCount = (\d+);")


def _unescape(literal):
    """The text of a C string literal as the table writes them (Windows-1251
    bytes, \\xNN for anything outside ASCII)."""
    def byte(m):
        e = m.group(1)
        if e[0] == "x" and len(e) == 3:
            return chr(int(e[1:], 16))
        if e in ('"', "\\", "'", "?"):
            return e
        raise ValueError("unexpected escape \\%s in %s" % (e, PASS_TABLE))
    return _ESCAPE.sub(byte, literal).encode("latin-1").decode("cp1251")


def _read(path=PASS_TABLE):
    with open(path, encoding="latin-1") as f:
        source = f.read()
    try:
        stage = source[source.index("// Stage 1"):source.index("// Stage 2")]
    except ValueError:
        raise SystemExit("%s: no smiley stage found" % path)
    count = _COUNT.search(source)
    rows = []
    for pattern, replacement in _ROW.findall(stage):
        code, picture = _unescape(pattern), _unescape(replacement)
        m = _PICTURE.fullmatch(picture)
        if m is None:
            raise SystemExit("%s: smiley %r has no picture: %r"
                             % (path, code, picture))
        rows.append((code, m.group(1), m.group(2)))
    if count is None or len(rows) != int(count.group(1)):
        raise SystemExit("%s: read %d smiley rows, the table declares %s"
                         % (path, len(rows), count and count.group(1)))
    return rows


# (code, folder, file), in pass order.
SMILIES = _read()


def codes():
    return [code for code, _folder, _file in SMILIES]


def by_folder(folder):
    return [row for row in SMILIES if row[1] == folder]


def _self_check():
    assert len(SMILIES) == 247, len(SMILIES)
    seen_codes = set()
    seen_paths = set()
    for i, (code, folder, name) in enumerate(SMILIES):
        assert folder in FOLDERS, folder
        assert name.endswith((".gif", ".png")), name
        assert code not in seen_codes, code
        assert (folder, name) not in seen_paths, name
        # A code may not contain a code that comes before it in the table:
        # the earlier pass would eat it first.
        for earlier, _f, _n in SMILIES[:i]:
            assert earlier not in code, (earlier, code)
        seen_codes.add(code)
        seen_paths.add((folder, name))


_self_check()
