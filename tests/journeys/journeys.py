#!/usr/bin/python3
"""Journeys through the real program, the way people use it.

    journeys.py NAME PROGRAM_FOLDER    runs one journey: exit 0 passes, 77 skips

Each journey starts the program from a copy of its folder on a desktop of
its own (Xvfb with openbox, a session bus, the accessibility bus), drives it
with the keyboard and the mouse, and checks what a user gets: the text (read
over AT-SPI), the files on disk and the windows' places. Every wait is on
the thing checked, with a deadline.
"""

import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import PREVIEW_TITLE, fail, poll, read_bytes, run, wait_for  # noqa: E402

# The preview page follows typing once the text has been quiet for a second;
# the recovery copy of the text is written two seconds after a change. The
# deadlines leave room for a machine busy with other tests: a file that is
# never written still fails them.
PAGE_FOLLOWS = 15
COPY_FOLLOWS = 30


def editor_has(desktop, text):
    return lambda: text in (desktop.editor_text() or "")


def focus_editor(desktop):
    """A click into the text, as a user starts typing."""
    box = desktop.editor.get_extents(desktop.atspi.CoordType.SCREEN)
    # The keys typed next reach the program after the click, in order; the
    # journeys check the text they make, not the focus the tree reports.
    desktop.xdotool("mousemove", box.x + box.width // 2, box.y + box.height // 2, "click", 1)


def open_preview_window(desktop):
    desktop.key("F5")
    return wait_for(lambda: desktop.window_id(PREVIEW_TITLE), 30, "the preview window")


def close_preview_window(desktop, window):
    desktop.activate(window)
    desktop.key("alt+F4")
    wait_for(lambda: desktop.window_id(PREVIEW_TITLE) is None, 10,
             "the preview window to close")


def side_pane(desktop):
    """The preview pane beside the text, when it is on the screen."""
    main = desktop.find("Quillmark", role="frame")
    return main and desktop.find("Предварительный просмотр", root=main)


def toggle_side_by_side(desktop, on):
    """F6 in the main window; waits until its size shows the change."""
    before = desktop.main_geometry()
    desktop.key("F6")
    if on:
        wait_for(lambda: desktop.main_geometry()[2] > before[2], 15,
                 "the main window to widen for the pane beside the text")
    else:
        wait_for(lambda: desktop.main_geometry()[2] < before[2], 15,
                 "the main window to narrow to the classic one")
    # The window is made anew with its new frame buttons; the user goes on
    # once it is the active one again.
    wait_for(lambda: desktop._main_window() and
             desktop.active_window() == desktop.main_window(), 10,
             "the main window, made anew, to be the active one after F6")


def page_has(desktop, text):
    needle = text.encode("cp1251")
    return lambda: needle in (read_bytes(desktop.path("Program/Temp.html")) or b"")


def autosave_has(desktop, text):
    return lambda: text in (desktop.autosave() or "")


def focused(desktop, node):
    try:
        return node.get_state_set().contains(desktop.atspi.StateType.FOCUSED)
    except Exception:
        return False


def tab_to(desktop, name, key="Tab", role=None, most=50):
    """Presses key until the control called name has the keyboard."""
    for _ in range(most):
        node = desktop.find(name, role=role)
        if node is not None and poll(lambda: focused(desktop, node), 0.5):
            return node
        desktop.key(key)
    fail("%s never reaches %s" % (key, name))


# --- the journeys -------------------------------------------------------------


def preview_follows_typing(desktop):
    """An autosave opens in the editor; F5 shows it, F6 puts the preview
    beside the text; what is typed then reaches the recovery copy and the
    page file."""
    desktop.write_autosave("Привет [b]мир[/b]\nвторая строка")
    desktop.launch()
    wait_for(editor_has(desktop, "Привет [b]мир[/b]\nвторая строка"), 10,
             "the autosave's text in the editor")
    open_preview_window(desktop)
    wait_for(page_has(desktop, "<b>мир</b>"), 10, "the page file with the autosave's text")
    # What a screen reader reads of the preview window: the message itself.
    window = wait_for(lambda: desktop.find(PREVIEW_TITLE), 10, "the preview window's tree")
    wait_for(lambda: "Привет мир вторая строка" in (desktop.document_text(window) or ""), 15,
             lambda: "the message in the preview's tree (it reads %r)" %
             desktop.document_text(window))

    desktop.activate(desktop.main_window())
    toggle_side_by_side(desktop, on=True)
    focus_editor(desktop)
    desktop.key("ctrl+End")
    desktop.type(" [i]walked[/i] here")
    wait_for(editor_has(desktop, "строка [i]walked[/i] here"), 10, "the typed keys in the editor")
    wait_for(page_has(desktop, "<i>walked</i> here"), PAGE_FOLLOWS,
             "the page file to follow the typing")
    wait_for(autosave_has(desktop, "вторая строка [i]walked[/i] here"), COPY_FOLLOWS,
             "the recovery copy to hold the typing")
    desktop.close()
    if desktop.autosave() != "Привет [b]мир[/b]\r\nвторая строка [i]walked[/i] here":
        fail("the autosave after exit holds %r" % desktop.autosave())


def side_by_side_keeps_keys(desktop):
    """The pointer rests where the pane beside the text appears: F6, typing,
    F6 back and typing lose no key, and the classic window is as it was."""
    desktop.launch()
    classic = desktop.main_geometry()
    # Where the pane appears: shown once and put away again.
    toggle_side_by_side(desktop, on=True)
    pane = wait_for(lambda: side_pane(desktop), 15, "the pane beside the text")
    box = pane.get_extents(desktop.atspi.CoordType.SCREEN)
    toggle_side_by_side(desktop, on=False)
    if desktop.main_geometry() != classic:
        fail("the classic window came back as %s, not %s" %
             (desktop.main_geometry(), classic))

    focus_editor(desktop)
    desktop.key("ctrl+End")
    desktop.xdotool("mousemove", box.x + box.width // 2, box.y + box.height // 2)
    toggle_side_by_side(desktop, on=True)
    desktop.type("abc")
    toggle_side_by_side(desktop, on=False)
    desktop.type("def")
    wait_for(lambda: (desktop.editor_text() or "").endswith("abcdef"), 10,
             lambda: "every key typed in the editor (it holds %r)" % desktop.editor_text())
    if desktop.editor_text() != "abcdef":
        fail("the editor holds %r" % desktop.editor_text())
    wait_for(lambda: desktop.main_geometry() == classic, 5,
             lambda: "the classic window's place and size %s (it is %s)" %
             (classic, desktop.main_geometry()))


def places_survive_restarts(desktop):
    """The preview window moved and the side-by-side window resized come back
    where the user left them, restart after restart."""
    desktop.launch()
    classic = desktop.main_geometry()
    preview = open_preview_window(desktop)
    first = desktop.geometry(preview)
    desktop.xdotool("windowmove", preview, 143, 227)
    moved = wait_for(lambda: desktop.geometry(preview) != first and desktop.geometry(preview),
                     10, "the preview window to move")
    moved = wait_for(lambda: desktop.geometry(preview) == moved and moved, 5,
                     "the preview window to rest")
    close_preview_window(desktop, preview)

    desktop.activate(desktop.main_window())
    toggle_side_by_side(desktop, on=True)
    desktop.xdotool("windowsize", desktop.main_window(), 1111, 701)
    wide = wait_for(lambda: desktop.main_geometry()[2:] == (1111, 701) and
                    desktop.main_geometry(), 10,
                    "the side-by-side window to take its new size")
    toggle_side_by_side(desktop, on=False)
    wait_for(lambda: desktop.main_geometry() == classic, 5,
             lambda: "F6 back to the classic window at %s (it is at %s)" %
             (classic, desktop.main_geometry()))
    desktop.close()

    for start in range(1, 4):
        desktop.launch()
        wait_for(lambda: desktop.main_geometry() == classic, 5,
                 lambda: "start %d: the main window where it was left, at %s (it is at %s)" %
                 (start, classic, desktop.main_geometry()))
        preview = open_preview_window(desktop)
        wait_for(lambda: desktop.geometry(preview) == moved, 10,
                 lambda: "start %d: the preview window at %s (it is at %s)" %
                 (start, moved, desktop.geometry(preview)))
        close_preview_window(desktop, preview)
        desktop.activate(desktop.main_window())
        toggle_side_by_side(desktop, on=True)
        wait_for(lambda: desktop.main_geometry()[2:] == wide[2:], 10,
                 lambda: "start %d: the side-by-side size %s (it is %s)" %
                 (start, wide[2:], desktop.main_geometry()[2:]))
        toggle_side_by_side(desktop, on=False)
        wait_for(lambda: desktop.main_geometry() == classic, 5,
                 lambda: "start %d: F6 back to the classic window at %s (it is at %s)" %
                 (start, classic, desktop.main_geometry()))
        desktop.close()


def killed_while_typing(desktop):
    """kill -9 in the middle of typing: the next start has the text written
    before it and the setting changed in that session."""
    desktop.launch()
    classic = desktop.main_geometry()
    toggle_side_by_side(desktop, on=True)
    focus_editor(desktop)
    first = "written before the crash. "
    desktop.type(first)
    wait_for(autosave_has(desktop, first), COPY_FOLLOWS, "the recovery copy of the typing")
    rest = "and this was being typed when the power went"
    typist = threading.Thread(target=desktop.type, args=(rest,))
    typist.start()
    wait_for(editor_has(desktop, first + rest[:8]), 10, "the typing to be under way")
    desktop.kill()
    typist.join(30)

    desktop.launch()
    text = wait_for(lambda: desktop.editor_text(), 10, "the restored text")
    if not text.startswith(first) or not (first + rest).startswith(text):
        fail("after the crash the editor holds %r" % text)
    wide = desktop.main_geometry()
    if wide[2] <= classic[2] or side_pane(desktop) is None:
        fail("the program restarted without the preview beside the text (window %s)" % (wide,))


def replace_all_undone_at_once(desktop):
    """Beside the preview, in a long text: Ctrl+H, a word found far down,
    Tab to the replacement, Заменить все, Esc: the text is replaced, the
    preview shows the caret's place, and one Ctrl+Z brings the text back."""
    lines = ["line %d of the text" % i for i in range(3000)]
    lines[900] = "line 900 of the marker text"
    lines[905] = "line 905 holds one more marker"
    original = "\n".join(lines)
    desktop.write_autosave(original)
    desktop.launch()
    wait_for(editor_has(desktop, "line 2999 of the text"), 10, "the autosave's text in the editor")
    toggle_side_by_side(desktop, on=True)
    pane = wait_for(lambda: side_pane(desktop), 15, "the pane beside the text")
    wait_for(lambda: "line 0 of the text" in desktop.shown_in(pane), 30,
             "the text's first lines in the pane")
    focus_editor(desktop)
    desktop.key("ctrl+h")
    find = wait_for(lambda: desktop.find("Найти", role="text"), 10, "the find field")
    desktop.type("marker")
    wait_for(lambda: desktop.text_of(find) == "marker", 10,
             lambda: "the word in the find field (it holds %r)" % desktop.text_of(find))
    replacement = tab_to(desktop, "Заменить на", role="text", most=8)
    desktop.type("mark")
    wait_for(lambda: desktop.text_of(replacement) == "mark", 10,
             lambda: "the replacement typed (it holds %r)" % desktop.text_of(replacement))
    button = desktop.find("Заменить все", role="push button")
    if button is None:
        fail("no button Заменить все")
    desktop.press(button)
    replaced = original.replace("marker", "mark")
    wait_for(lambda: desktop.editor_text() == replaced, 10,
             "every match replaced")
    desktop.key("Escape")
    wait_for(lambda: desktop.find("Заменить на", role="text") is None, 10,
             "Esc to close the bar")
    # The preview shows the line the caret is on.
    caret = desktop.atspi.Text.get_caret_offset(desktop.editor)
    line = replaced[:caret].split("\n")[-1] + replaced[caret:].split("\n")[0]
    if "mark" not in line:
        fail("the caret left the matches for %r" % line)
    wait_for(lambda: line in desktop.shown_in(pane), PAGE_FOLLOWS,
             lambda: "the preview at the caret's line %r (it shows %s to %s)" %
             (line, desktop.shown_in(pane)[:1], desktop.shown_in(pane)[-1:]))
    desktop.key("ctrl+z")
    wait_for(lambda: desktop.editor_text() == original, 10,
             "one Ctrl+Z to restore the text")


def find_bar_closed_at_the_caret(desktop):
    """The preview window beside a long text with a long quote: the caret
    put inside the quote, Ctrl+F, a word typed that is found further down
    in the quote, Esc. The preview shows the caret's line, where the search
    left it, and not the top of the page."""
    lines = ["line %04d of a long post, with words enough to wrap nowhere" % i
             for i in range(3000)]
    lines[500] = "[quote]" + lines[500]
    lines[800] += "[/quote]"
    lines[630] += " zebra"
    text = "\n".join(lines)
    desktop.write_autosave(text)
    desktop.launch()
    wait_for(editor_has(desktop, lines[-1]), 15, "the autosave's text in the editor")
    open_preview_window(desktop)
    view = wait_for(lambda: desktop.find("Предварительный просмотр"), 30,
                    "the preview window's page")
    wait_for(lambda: lines[0] in desktop.shown_in(view), 30, "the page's first lines in view")
    desktop.activate(desktop.main_window())
    focus_editor(desktop)
    # The caret to line 621, as a click there would put it.
    desktop.atspi.Text.set_caret_offset(desktop.editor, len("\n".join(lines[:621])) + 3)
    wait_for(lambda: lines[621] in desktop.shown_in(view), PAGE_FOLLOWS,
             "the preview at the caret's line 621")
    desktop.key("ctrl+f")
    find = wait_for(lambda: desktop.find("Найти", role="text"), 10, "the find field")
    desktop.type("zebra")
    wait_for(lambda: desktop.text_of(find) == "zebra", 10, "the word in the find field")
    desktop.key("Escape")
    wait_for(lambda: desktop.find("Найти", role="text") is None, 10, "Esc to close the bar")
    caret = desktop.atspi.Text.get_caret_offset(desktop.editor)
    line = text[:caret].count("\n")
    if line != 630:
        fail("the search left the caret on line %d, not on the match's line 630" % line)
    wait_for(lambda: lines[630] in desktop.shown_in(view), PAGE_FOLLOWS,
             lambda: "the preview at the caret's line 630 (it shows %s to %s)" %
             (desktop.shown_in(view)[1:2], desktop.shown_in(view)[-1:]))


def encodings_kept(desktop):
    """Files opened through the open dialog, edited and saved under new
    names keep their encoding on disk: UTF-8 as UTF-8, Windows-1251 as
    Windows-1251; each reads back as it was written."""
    sources = {"utf8": ("Привет, мир", "utf-8"), "cp1251": ("Пока, мир", "cp1251")}
    for name, (text, encoding) in sources.items():
        with open(os.path.join(desktop.root, name + ".txt"), "wb") as f:
            f.write(text.encode(encoding))
    desktop.launch()

    def through_dialog(keys, path):
        desktop.key(keys)
        # The dialog's file name field has the keyboard when it opens.
        wait_for(lambda: [w for w, title in desktop.windows(".")
                          if not title.startswith("Quillmark")], 15, "the file dialog")
        desktop.key("ctrl+a")
        desktop.type(path)
        desktop.key("Return")

    for name, (text, encoding) in sources.items():
        source = os.path.join(desktop.root, name + ".txt")
        through_dialog("ctrl+o", source)
        wait_for(lambda: desktop.editor_text() == text, 15,
                 lambda: "%s opened (the editor holds %r)" % (source, desktop.editor_text()))
        focus_editor(desktop)
        desktop.key("ctrl+End")
        desktop.type(" edited")
        wait_for(editor_has(desktop, text + " edited"), 10, "the edit")
        saved = os.path.join(desktop.root, "saved-" + name + ".txt")
        through_dialog("ctrl+s", saved)
        expected = (text + " edited").encode(encoding)
        wait_for(lambda: read_bytes(saved) == expected, 15,
                 lambda: "%s to hold %r (it holds %r)" % (saved, expected, read_bytes(saved)))

    for name, (text, encoding) in sources.items():
        saved = os.path.join(desktop.root, "saved-" + name + ".txt")
        through_dialog("ctrl+o", saved)
        wait_for(lambda: desktop.editor_text() == text + " edited", 15,
                 lambda: "%s read back (the editor holds %r)" % (saved, desktop.editor_text()))


def paste_rich_html(desktop):
    """A web page's rich text on the clipboard, Ctrl+Shift+V: its link, bold
    and list come in as BBCode, and a quote hidden in a picture's address
    stays text in the preview instead of becoming a handler."""
    html = ('<p>Read <a href="http://example.org/">the site</a> in <b>bold</b></p>'
            '<ul><li>one</li><li>two</li></ul>'
            '<img src="http://127.0.0.1:9/p.png&quot; onerror=&quot;alert(9)">')
    desktop.launch()
    desktop.set_clipboard("text/html", html)
    focus_editor(desktop)
    desktop.key("ctrl+shift+v")
    pieces = ["Read [url=http://example.org/]the site[/url] in [b]bold[/b]",
              "[list]\n[*]one\n[*]two\n\u00a0[/list]",
              "[img]http://127.0.0.1:9/p.png%22%20onerror=%22alert(9)[/img]"]
    wait_for(lambda: all(p in (desktop.editor_text() or "") for p in pieces), 10,
             lambda: "the page pasted as BBCode (the editor holds %r)" % desktop.editor_text())
    open_preview_window(desktop)
    wait_for(page_has(desktop, '<a href=http://example.org/>the site</a>'), PAGE_FOLLOWS,
             "the link in the preview page")
    page = read_bytes(desktop.path("Program/Temp.html"))
    if b'<img src="http://127.0.0.1:9/p.png%22%20onerror=%22alert(9)">' not in page or \
            b'onerror="' in page:
        fail("the picture's address is live in the page: %r" %
             page[page.find(b"127.0.0.1") - 20:][:120])


def keyboard_only(desktop):
    """No mouse: Ctrl+Tab out of the text, a smiley from the panel, a colour
    from the palette, Tab to Просмотр and Enter: the preview shows both."""
    desktop.launch()
    desktop.type("Hi")
    wait_for(editor_has(desktop, "Hi"), 10, "the typing in the editor")
    # Out of the text and back round to the smiley panel; its first smiley
    # is 8) and Enter puts it at the caret, a space before and after.
    desktop.key("ctrl+Tab")
    tab_to(desktop, "Смайлы", key="shift+Tab", role="list")
    desktop.key("Home", "Return")
    wait_for(editor_has(desktop, "Hi 8) "), 10,
             lambda: "the smiley in the text (it holds %r)" % desktop.editor_text())
    wait_for(lambda: focused(desktop, desktop.editor), 10, "the keyboard back in the text")
    desktop.type("rose")
    desktop.key("shift+Left", "shift+Left", "shift+Left", "shift+Left")
    desktop.key("ctrl+Tab")
    tab_to(desktop, "Цвет шрифта", role="push button")
    desktop.key("space")
    wait_for(lambda: [w for w, title in desktop.windows(".") if title == "Цвет шрифта"], 10,
             "the palette")
    # The eighth swatch of the first row is red.
    desktop.key("Home", *(["Right"] * 7))
    desktop.key("Return")
    wait_for(editor_has(desktop, "Hi 8) [color=red]rose[/color]"), 10,
             lambda: "the colour round the word (the text is %r)" % desktop.editor_text())
    wait_for(lambda: focused(desktop, desktop.editor), 10, "the keyboard back in the text")
    desktop.key("ctrl+Tab")
    tab_to(desktop, "Просмотр", role="push button")
    desktop.key("Return")
    wait_for(lambda: desktop.window_id(PREVIEW_TITLE), 30, "the preview window")
    wait_for(page_has(desktop, '<img src="../smilies/shades.png" border="0"> '
                      '<span style="color: red;">rose</span>'), PAGE_FOLLOWS,
             "the smiley and the colour in the preview page")


def fits_a_low_screen(desktop):
    """At 2x on a 1080-line screen the classic window would reach past the
    screen's bottom: it comes wholly onto the screen, title bar to counts,
    its controls apart and none under another."""
    os.environ["QT_SCALE_FACTOR"] = "2"
    desktop.launch()
    screen = desktop.atspi.CoordType.SCREEN

    def box(name, role):
        node = desktop.find(name, role=role)
        return node and node.get_extents(screen)

    def on_screen():
        # The title bar below the screen's top, and the counts at the window's
        # bottom above the screen's bottom edge (the window manager's frame
        # may take a few pixels more than it tells, under the status bar).
        x, y, width, height = desktop.main_geometry()
        counts = desktop.find("Символов: 0  Слов: 0")
        bottom = counts and counts.get_extents(screen)
        return y > 0 and x >= 0 and x + width <= 1920 and bottom and \
            bottom.y + bottom.height <= 1080

    wait_for(on_screen, 15, lambda: "the window on the screen (its client area is at %s)" %
             (desktop.main_geometry(),))
    editor = desktop.editor.get_extents(screen)
    button = wait_for(lambda: box("Просмотр", "push button"), 10, "the button Просмотр")
    smileys = wait_for(lambda: box("Смайлы", "list"), 10, "the smiley panel")
    link = wait_for(lambda: box("BB коды форума", None), 10, "the link BB коды форума")
    counts = wait_for(lambda: [n for n in [desktop.find("Символов: 0  Слов: 0")] if n], 10,
                      "the counts")[0].get_extents(screen)
    if not editor.y + editor.height <= button.y < button.y + button.height <= counts.y:
        fail("the editor %s, Просмотр %s and the counts %s overlap" %
             ((editor.y, editor.height), (button.y, button.height), (counts.y, counts.height)))
    if not smileys.y + smileys.height <= link.y or counts.y + counts.height > 1080:
        fail("the smiley panel %s, its link %s or the counts %s are off their places" %
             ((smileys.y, smileys.height), (link.y, link.height), (counts.y, counts.height)))


fits_a_low_screen.screen = "1920x1080"


def word_on_screen(desktop, root, word):
    """Where the page under root shows word, a word in a text piece of its
    own: the screen point a fifth into its second letter, from the page's
    accessible tree (a piece of text is a label named by its text)."""
    for leaf in desktop.leaves(root, 2000):
        try:
            if (leaf.get_name() or "") != word:
                continue
            box = leaf.get_extents(desktop.atspi.CoordType.SCREEN)
        except Exception:
            continue
        if box.width > 0 and box.height > 0:
            return box.x + int(box.width * 1.2 / len(word)), box.y + box.height // 2
    return None


def caret_of(desktop):
    """The editor's caret as (line, column), from its accessible text."""
    text = desktop.editor_text() or ""
    offset = desktop.atspi.Text.get_caret_offset(desktop.editor)
    before = text[:offset]
    return before.count("\n"), len(before) - (before.rfind("\n") + 1)


def preview_click_goes_to_text(desktop):
    """A click on a word in the pane beside the text, and in the preview
    window, puts the editor's caret before that word's second letter in the
    line that made it, inside a quote too, and the keys typed next go
    there."""
    lines = ["строка %d: [b]слово%dя[/b] и [i]ещё[/i] текст :)" % (i, i) for i in range(30)]
    lines[6] = "[quote]цитата [b]слово6я[/b]"
    lines[7] = "в цитате [b]слово7я[/b][/quote]"
    desktop.write_autosave("\n".join(lines))
    # The words are found in the page's tree, which the program offers to
    # screen readers.
    desktop.launch()
    wait_for(editor_has(desktop, lines[-1]), 10, "the autosave's text in the editor")

    def click_word(root, line, what):
        word = "слово%dя" % line
        point = wait_for(lambda: word_on_screen(desktop, root, word), 30,
                         "%s to show %s" % (what, word))
        desktop.xdotool("mousemove", point[0], point[1], "click", 1)
        expected = (line, lines[line].index(word) + 1)
        wait_for(lambda: caret_of(desktop) == expected, 15,
                 lambda: "the caret at %s after a click in %s (it is at %s)" %
                 (expected, what, caret_of(desktop)))
        # The writer types once the text has the keyboard again: the main
        # window is the one the window manager gives the keys to (the click
        # in the preview window asks it to activate the main one, which it
        # does a moment later) and the editor has the focus in it.
        wait_for(lambda: desktop.active_window() == desktop.main_window(), 10,
                 "the main window active after a click in %s" % what)
        wait_for(lambda: focused(desktop, desktop.editor), 10,
                 "the keyboard in the text after a click in %s" % what)
        desktop.type("Ж")
        typed = lines[line].replace(word, word[0] + "Ж" + word[1:])
        wait_for(editor_has(desktop, typed), 10,
                 lambda: "the key typed after the click in %s in the text: line %d is %r" %
                 (what, line, (desktop.editor_text() or "").split("\n")[line]))
        lines[line] = typed

    toggle_side_by_side(desktop, on=True)
    pane = wait_for(lambda: side_pane(desktop), 15, "the pane beside the text")
    click_word(pane, 4, "the pane beside the text")
    click_word(pane, 7, "the pane beside the text")
    toggle_side_by_side(desktop, on=False)

    window = open_preview_window(desktop)
    preview = wait_for(lambda: desktop.find(PREVIEW_TITLE, role="frame") or
                       desktop.find(PREVIEW_TITLE), 15, "the preview window over AT-SPI")
    click_word(preview, 12, "the preview window")
    if desktop.window_id(PREVIEW_TITLE) != window:
        fail("the preview window closed after the click")


JOURNEYS = {
    "preview_follows_typing": preview_follows_typing,
    "side_by_side_keeps_keys": side_by_side_keeps_keys,
    "places_survive_restarts": places_survive_restarts,
    "killed_while_typing": killed_while_typing,
    "replace_all_undone_at_once": replace_all_undone_at_once,
    "find_bar_closed_at_the_caret": find_bar_closed_at_the_caret,
    "encodings_kept": encodings_kept,
    "paste_rich_html": paste_rich_html,
    "keyboard_only": keyboard_only,
    "fits_a_low_screen": fits_a_low_screen,
    "preview_click_goes_to_text": preview_click_goes_to_text,
}

if __name__ == "__main__":
    sys.exit(run(JOURNEYS, sys.argv, deadline=150))
