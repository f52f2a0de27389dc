#!/usr/bin/python3
"""The program as a screen reader sees it, over the real AT-SPI bus.

Starts its own Xvfb and session bus, runs the program from a copy of its
folder with accessibility on, and reads the application's tree: the main
window, with the palette open, the all-smileys window and the preview
window. Every visible control (buttons, check boxes, boxes, texts, links,
list items, smileys and swatches) must carry a name, and the named controls
a user needs must be there.

    atspi_smoke.py PROGRAM            the test: exit 0 passes, 77 skips
    atspi_smoke.py --count PROGRAM    prints the unnamed controls per window

Everything started here is ended here, also on a timeout.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import warnings

SKIP = 77
DEADLINE = 90  # seconds for the whole run

# The roles a user acts on or reads; each visible one needs a name.
CONTROL_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box",
    "text", "entry", "link", "list item", "image", "spin button", "slider",
    "menu item", "page tab", "table cell", "label",
}

# Names a user needs in the main window, the palette and the other windows.
NEEDED_MAIN = [
    "Полужирный", "Курсив", "Вставить ссылку", "Сделать цитатой", "По центру",
    "Цвет шрифта", "Запустить браузер", "Шрифт", "Размер", "Текст сообщения",
    "Просмотр", "Показать все смайлы", "BB коды форума",
]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def skip(message):
    print("SKIP: " + message)
    sys.exit(SKIP)


def import_atspi():
    # The action calls this uses are spelled the old way, which every
    # version of the bindings still has.
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        return Atspi
    except (ImportError, ValueError) as error:
        skip("python3-gi with Atspi 2.0 is missing: %s" % error)


class Session:
    """Xvfb, a session bus and the program; all of them ended on exit."""

    def __init__(self, program):
        self.processes = []
        self.folder = tempfile.mkdtemp(prefix="quillmark-atspi-")
        self.program = program

    def start(self):
        for tool in ("Xvfb", "dbus-launch", "xdotool"):
            if shutil.which(tool) is None:
                skip("%s is not installed" % tool)
        if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
            skip("at-spi2-core is not installed")
        os.environ["DISPLAY"] = self.start_xvfb()

        out = subprocess.run(["dbus-launch", "--sh-syntax"], capture_output=True, text=True,
                             timeout=10).stdout
        for line in out.splitlines():
            if "=" in line and line.startswith("DBUS_"):
                name, value = line.split("=", 1)
                value = value.rstrip(";").strip("'")
                os.environ[name] = value
        if "DBUS_SESSION_BUS_PID" in os.environ:
            self.bus_pid = int(os.environ["DBUS_SESSION_BUS_PID"])
        else:
            skip("dbus-launch gave no session bus")
        # The bus launcher starts the accessibility bus; ask for it at once.
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)

        dist = os.path.dirname(os.path.abspath(self.program))
        for name in os.listdir(dist):
            source = os.path.join(dist, name)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(self.folder, name))
            else:
                shutil.copy2(source, self.folder)
        with open(os.path.join(self.folder, "Program", "Temp.txt"), "wb") as text:
            text.write("Привет [b]мир[/b] :)".encode("cp1251"))
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   HOME=self.folder, XDG_CONFIG_HOME=os.path.join(self.folder, ".config"),
                   XDG_DATA_HOME=os.path.join(self.folder, ".local"), LANG="ru_RU.UTF-8")
        env.pop("QT_QPA_PLATFORM", None)
        self.app = subprocess.Popen([os.path.join(self.folder, os.path.basename(self.program))],
                                    env=env, cwd=self.folder, stdout=subprocess.DEVNULL,
                                    stderr=open(os.path.join(self.folder, "err.txt"), "w"))
        self.processes.append(self.app)

    def start_xvfb(self):
        """A display of its own: a free number, ready when its socket answers."""
        first = 100 + os.getpid() % 300
        for number in range(first, first + 40):
            if os.path.exists("/tmp/.X%d-lock" % number) or \
                    os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp", "-noreset"],
                                    stdout=subprocess.DEVNULL,
                                    stderr=open(os.path.join(self.folder, "xvfb.txt"), "w"))
            self.processes.append(xvfb)
            end = time.time() + 10
            while time.time() < end and xvfb.poll() is None:
                try:
                    with socket.socket(socket.AF_UNIX) as probe:
                        probe.connect("/tmp/.X11-unix/X%d" % number)
                    return ":%d" % number
                except OSError:
                    time.sleep(0.1)
            if xvfb.poll() is None:
                xvfb.kill()
                xvfb.wait(5)
        skip("Xvfb did not start")

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(5)
        if getattr(self, "bus_pid", None):
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        # The accessibility bus the launcher started ends with the session
        # bus; its own launcher is a child of that bus.
        shutil.rmtree(self.folder, ignore_errors=True)


def find_application(atspi, name, timeout):
    end = time.time() + timeout
    while time.time() < end:
        desktop = atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                return app
        time.sleep(0.3)
    return None


def showing(atspi, node):
    states = node.get_state_set()
    return states.contains(atspi.StateType.SHOWING) and states.contains(atspi.StateType.VISIBLE)


def walk(atspi, node, found, depth=0):
    """Every showing control under node, as (role, name, node)."""
    if depth > 40:
        return
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
    except Exception:
        return
    if not showing(atspi, node):
        return  # neither it nor what it holds is on the screen
    name = name.strip()
    if role in ("document web", "html container"):
        # The page's document, named by the page's own title (the forum's
        # page head has none), and its content, the user's text: the view
        # round it carries the name.
        return
    if role in CONTROL_ROLES:
        found.append((role, name, node))
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(min(count, 2000)):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        if child is not None:
            walk(atspi, child, found, depth + 1)


def window_named(atspi, app, predicate):
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is not None and predicate(window) and showing(atspi, window):
            return window
    return None


def wait_for(condition, timeout, what):
    end = time.time() + timeout
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.3)
    fail("timed out waiting for " + what)


def click_centre(atspi, node):
    extents = node.get_extents(atspi.CoordType.SCREEN)
    x = extents.x + extents.width // 2
    y = extents.y + extents.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], timeout=10)


def press(atspi, node):
    action = node.get_action_iface()
    if action is not None:
        for i in range(action.get_n_actions()):
            if action.get_action_name(i) in ("Press", "press", "click"):
                action.do_action(i)
                return
    click_centre(atspi, node)


def control(atspi, window, role, name=None, description=None):
    found = []
    walk(atspi, window, found)
    for r, n, node in found:
        if r != role:
            continue
        if name is not None and n == name:
            return node
        if description is not None and description in (node.get_description() or ""):
            return node
    return None


def find_named(node, name, depth=0):
    """The first object under node called name, whatever its role."""
    if depth > 20:
        return None
    if (node.get_name() or "").strip() == name:
        return node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        found = find_named(child, name, depth + 1) if child is not None else None
        if found is not None:
            return found
    return None


def report(title, found):
    unnamed = [(r, n) for r, n, _ in found if not n.strip()]
    by_role = {}
    for r, _ in unnamed:
        by_role[r] = by_role.get(r, 0) + 1
    print("%-22s %4d controls, %3d unnamed %s" % (title, len(found), len(unnamed),
                                                  dict(sorted(by_role.items()))))
    return unnamed


def main():
    args = sys.argv[1:]
    counting = bool(args) and args[0] == "--count"
    if counting:
        args = args[1:]
    if len(args) != 1:
        print(__doc__)
        return 2
    atspi = import_atspi()
    session = Session(args[0])
    signal.signal(signal.SIGALRM, lambda *_: (session.stop(), fail("the run took too long")))
    signal.alarm(DEADLINE)
    try:
        session.start()
        app = find_application(atspi, "Quillmark", 30)
        if app is None:
            with open(os.path.join(session.folder, "err.txt")) as err, \
                    open(os.path.join(session.folder, "xvfb.txt")) as xvfb:
                fail("the program did not appear on the accessibility bus:\n" + err.read() +
                     "\nXvfb: " + xvfb.read()[-2000:])
        main_window = wait_for(lambda: window_named(atspi, app, lambda w: w.get_name()
                                                     .startswith("Quillmark")
                                                     and "Просмотр" not in w.get_name()),
                               20, "the main window")
        unnamed = {}
        found = []

        def smileys_listed():
            del found[:]
            walk(atspi, main_window, found)
            return len([n for r, n, _ in found if r == "list item"]) >= 40

        # The smiley panel fills its list once its page is read.
        wait_for(smileys_listed, 20, "the smiley panel's smileys as named items")
        unnamed["main window"] = report("main window", found)
        smileys = [n for r, n, _ in found if r == "list item"]
        print("%-22s %4d smileys on screen as named items" % ("", len(smileys)))

        colour = (control(atspi, main_window, "push button", name="Цвет шрифта") or
                  control(atspi, main_window, "push button", description="Цвет шрифта"))
        if colour is None:
            fail("no colour button")
        press(atspi, colour)
        palette = wait_for(lambda: window_named(atspi, app, lambda w: w.get_name() ==
                                                "Цвет шрифта"), 10, "the palette")
        found = []

        def swatches_listed():
            del found[:]
            walk(atspi, palette, found)
            return any(r in ("list item", "image") for r, _, _ in found)

        wait_for(swatches_listed, 10, "the palette's swatches")
        unnamed["palette"] = report("palette open", found)
        swatches = [n for r, n, _ in found if r in ("list item", "image")]
        print("%-22s %4d swatches as named items" % ("", len(swatches)))
        if not counting and "красный (red)" not in swatches:
            fail("the palette has no swatch named red: %s" % swatches)
        subprocess.run(["xdotool", "key", "Escape"], timeout=10)

        # A link now; only a label that a click opens in the program as it was.
        label = find_named(main_window, "Показать все смайлы")
        if label is None:
            fail("no label Показать все смайлы")
        click_centre(atspi, label)
        smiley_window = wait_for(lambda: window_named(atspi, app, lambda w: w.get_name() ==
                                                      "Смайлы форума"), 10,
                                 "the all-smileys window")
        found = []

        def all_smileys_listed():
            del found[:]
            walk(atspi, smiley_window, found)
            return any(r == "list item" for r, _, _ in found)

        wait_for(all_smileys_listed, 20, "the all-smileys window's smileys")
        unnamed["all-smileys window"] = report("all-smileys window", found)
        listed = [n for r, n, _ in found if r == "list item"]
        print("%-22s %4d smileys on screen as named items" % ("", len(listed)))

        preview_button = control(atspi, main_window, "push button", name="Просмотр")
        if preview_button is None:
            fail("no preview button")
        press(atspi, preview_button)
        preview = wait_for(lambda: window_named(atspi, app, lambda w: "Просмотр" in
                                                w.get_name()), 30, "the preview window")
        # The view is named once the page is on it.
        wait_for(lambda: find_named(preview, "Предварительный просмотр"), 30, "the preview's view")
        found = []
        walk(atspi, preview, found)
        unnamed["preview window"] = report("preview window", found)

        if counting:
            return 0
        for title, missing in unnamed.items():
            if missing:
                fail("%s: controls without a name: %s" % (title, missing))
        found = []
        walk(atspi, main_window, found)
        names = {n for _, n, _ in found}
        absent = [n for n in NEEDED_MAIN if n not in names]
        if absent:
            fail("main window: no control named %s" % absent)
        if len(smileys) < 40 or not any(":)" in n for n in smileys):
            fail("the smiley panel's smileys are not reachable: %s" % smileys[:5])
        if find_named(preview, "Предварительный просмотр") is None:
            fail("the preview has no name")
        print("ok")
        return 0
    finally:
        signal.alarm(0)
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
