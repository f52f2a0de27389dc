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
    """Ctrl+H, a word, Tab to the replacement, Заменить все, Esc: the text is
    replaced, and one Ctrl+Z brings it back."""
    original = "one two one\nthree one"
    desktop.write_autosave(original)
    desktop.launch()
    wait_for(editor_has(desktop, original), 10, "the autosave's text in the editor")
    focus_editor(desktop)
    desktop.key("ctrl+h")
    find = wait_for(lambda: desktop.find("Найти", role="text"), 10, "the find field")
    desktop.type("one")
    wait_for(lambda: desktop.text_of(find) == "one", 10,
             lambda: "the word in the find field (it holds %r)" % desktop.text_of(find))
    replacement = desktop.find("Заменить на", role="text")
    if replacement is None:
        fail("Ctrl+H shows no field Заменить на")
    focused = desktop.atspi.StateType.FOCUSED
    for _ in range(8):
        desktop.key("Tab")
        if poll(lambda: replacement.get_state_set().contains(focused), 1):
            break
    else:
        fail("Tab never reaches Заменить на")
    desktop.type("uno")
    wait_for(lambda: desktop.text_of(replacement) == "uno", 10,
             lambda: "the replacement typed (it holds %r)" % desktop.text_of(replacement))
    button = desktop.find("Заменить все", role="push button")
    if button is None:
        fail("no button Заменить все")
    desktop.press(button)
    replaced = "uno two uno\nthree uno"
    wait_for(lambda: desktop.editor_text() == replaced, 10,
             lambda: "every match replaced (the text is %r)" % desktop.editor_text())
    desktop.key("Escape")
    wait_for(lambda: desktop.find("Заменить на", role="text") is None, 10,
             "Esc to close the bar")
    desktop.key("ctrl+z")
    wait_for(lambda: desktop.editor_text() == original, 10,
             lambda: "one Ctrl+Z to restore the text (it is %r)" % desktop.editor_text())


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


def word_on_screen(desktop, root, word):
    """Where the page under root shows word, a word in a text piece of its
    own: the screen point a fifth into its second letter, from the page's
    accessible tree (a piece of text is a label named by its text)."""
    atspi = desktop.atspi

    def walk(node, depth):
        if node is None or depth > 60:
            return None
        try:
            count = node.get_child_count()
            name = node.get_name() or ""
            if count == 0 and name == word:
                box = node.get_extents(atspi.CoordType.SCREEN)
                if box.width > 0 and box.height > 0:
                    return box.x + int(box.width * 1.2 / len(word)), box.y + box.height // 2
        except Exception:
            return None
        for i in range(min(count, 2000)):
            try:
                found = walk(node.get_child_at_index(i), depth + 1)
            except Exception:
                found = None
            if found:
                return found
        return None

    return walk(root, 0)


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
    # The web engine tells AT-SPI of the page's text (where the journey finds
    # the words) only when asked to.
    desktop.launch(environment={"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY": "1"})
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
    "encodings_kept": encodings_kept,
    "preview_click_goes_to_text": preview_click_goes_to_text,
}

if __name__ == "__main__":
    sys.exit(run(JOURNEYS, sys.argv, deadline=150))
