"""A desktop of its own for a journey through the real program.

A copy of the program folder in a temporary folder, Xvfb on a free display
with openbox managing its windows, a session bus with the accessibility bus,
and the program started there as a user starts it. The journey drives it
with xdotool (keys, typing, the mouse) and reads it over AT-SPI and from the
files on disk. Everything started here is ended by stop(), also when a
journey fails or runs out of time. A failed journey keeps its temporary
folder (the program folder, the logs and a screenshot of the display at the
failure) and prints where it is; JOURNEY_KEEP=1 keeps it after a pass too.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback
import warnings

SKIP = 77
EDITOR_NAME = "Текст сообщения"
PREVIEW_TITLE = "Quillmark - Просмотр"


class JourneyFailed(Exception):
    pass


def fail(message):
    raise JourneyFailed(message)


def skip(message):
    print("SKIP: " + message)
    sys.exit(SKIP)


def poll(condition, timeout):
    """condition's first true value within timeout seconds, else None."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(0.1)


def wait_for(condition, timeout, what):
    """condition's first true value, polled until timeout seconds pass; what
    may be a function, to tell what was there instead."""
    value = poll(condition, timeout)
    if not value:
        fail("timed out after %g s waiting for %s" %
             (timeout, what() if callable(what) else what))
    return value


def import_atspi():
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        return Atspi
    except (ImportError, ValueError) as error:
        skip("python3-gi with Atspi 2.0 is missing: %s" % error)


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


class Desktop:
    def __init__(self, dist):
        for tool in ("Xvfb", "openbox", "xdotool", "xclip", "dbus-launch"):
            if shutil.which(tool) is None:
                skip("%s is not installed" % tool)
        if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
            skip("at-spi2-core is not installed")
        self.atspi = import_atspi()
        self.dist = os.path.abspath(dist)
        self.root = tempfile.mkdtemp(prefix="quillmark-journey-")
        self.folder = os.path.join(self.root, "program")
        self.processes = []
        self.app = None
        self.bus_pid = None
        shutil.copytree(self.dist, self.folder, symlinks=True)

    # --- the program folder ------------------------------------------------

    def path(self, relative):
        return os.path.join(self.folder, relative)

    def write_autosave(self, text):
        """Program/Temp.txt as the program writes it: Windows-1251, CR LF."""
        data = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp1251")
        with open(self.path("Program/Temp.txt"), "wb") as f:
            f.write(data)

    def autosave(self):
        data = read_bytes(self.path("Program/Temp.txt"))
        return None if data is None else data.decode("cp1251", errors="replace")

    def write_settings(self, text):
        with open(self.path("BBcode.ini"), "wb") as f:
            f.write(text.replace("\n", "\r\n").encode("cp1251"))

    def settings(self):
        """BBcode.ini as {"section/key": value}, names in lower case."""
        data = read_bytes(self.path("BBcode.ini"))
        found = {}
        section = ""
        for line in (data or b"").decode("cp1251").splitlines():
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1].lower()
            elif "=" in line:
                key, value = line.split("=", 1)
                found[section + "/" + key.strip().lower()] = value.strip()
        return found

    # --- the display and the buses ----------------------------------------

    def start(self, screen="1280x1024"):
        os.environ["DISPLAY"] = self._start_xvfb(screen)
        self.wm = self._spawn(["openbox", "--sm-disable"], "openbox.txt")
        wait_for(self._wm_running, 15, "openbox to manage the display")
        out = subprocess.run(["dbus-launch", "--sh-syntax"], capture_output=True, text=True,
                             timeout=10).stdout
        for line in out.splitlines():
            if "=" in line and line.startswith("DBUS_"):
                name, value = line.split("=", 1)
                os.environ[name] = value.rstrip(";").strip("'")
        if "DBUS_SESSION_BUS_PID" not in os.environ:
            skip("dbus-launch gave no session bus")
        self.bus_pid = int(os.environ["DBUS_SESSION_BUS_PID"])
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)

    def _spawn(self, command, log, env=None):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, env=env,
                                   stderr=open(os.path.join(self.root, log), "a"))
        self.processes.append(process)
        return process

    def _start_xvfb(self, screen):
        first = 400 + os.getpid() % 400
        for number in range(first, first + 60):
            if os.path.exists("/tmp/.X%d-lock" % number) or \
                    os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            xvfb = self._spawn(["Xvfb", ":%d" % number, "-screen", "0", screen + "x24",
                                "-nolisten", "tcp", "-noreset"], "xvfb.txt")
            end = time.monotonic() + 10
            while time.monotonic() < end and xvfb.poll() is None:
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

    def _wm_running(self):
        if self.wm.poll() is not None:
            fail("openbox ended: " + self.log("openbox.txt"))
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                             capture_output=True, text=True).stdout
        return "window id" in out

    def log(self, name):
        try:
            with open(os.path.join(self.root, name), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    # --- the program ---------------------------------------------------------

    def launch(self, *arguments):
        """Starts the program and waits for its main window on the bus."""
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   HOME=self.root, XDG_CONFIG_HOME=os.path.join(self.root, ".config"),
                   XDG_DATA_HOME=os.path.join(self.root, ".local"), LANG="ru_RU.UTF-8")
        env.pop("QT_QPA_PLATFORM", None)
        process = subprocess.Popen([self.path("Quillmark")] + list(arguments), env=env,
                                   cwd=self.folder, stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(self.root, "program.txt"), "a"))
        self.processes.append(process)
        self.program = process
        self.app = wait_for(lambda: self._application(process), 40,
                            "the program on the accessibility bus")
        self.main_window_id = wait_for(self._main_window, 30, "the main window on the display")
        self.editor = wait_for(lambda: self.find(EDITOR_NAME), 20, "the editor over AT-SPI")
        wait_for(lambda: self.active_window() == self.main_window_id, 10,
                 "the main window to be active")
        return process

    def _application(self, process):
        if process.poll() is not None:
            fail("the program ended with %s:\n%s" % (process.returncode, self.log("program.txt")))
        desktop = self.atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == process.pid:
                    return app
            except Exception:
                continue
        return None

    def running(self):
        return self.program is not None and self.program.poll() is None

    def kill(self):
        """The program ended as a crash or a power cut would end it."""
        self.program.send_signal(signal.SIGKILL)
        self.program.wait(10)

    def close(self):
        """Alt+F4 on the main window; waits for the program to end."""
        self.activate(self.main_window())
        self.key("alt+F4")
        wait_for(lambda: not self.running(), 30, "the program to end after Alt+F4")
        if self.program.returncode != 0:
            fail("the program ended with %s" % self.program.returncode)

    # --- X windows -------------------------------------------------------------

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool"] + [str(a) for a in arguments], capture_output=True,
                              text=True, timeout=30).stdout.strip()

    def windows(self, title_regex):
        """The program's visible windows whose titles match, as (id, title)."""
        out = self.xdotool("search", "--onlyvisible", "--pid", self.program.pid,
                           "--name", title_regex)
        return [(w, self.xdotool("getwindowname", w)) for w in out.split()]

    def window_id(self, title):
        """The program's visible window titled exactly title."""
        for window, name in self.windows("^Quillmark"):
            if name == title:
                return window
        return None

    def _main_window(self):
        # While the window is made anew the old one may still be listed:
        # none until one alone is left.
        found = [w for w, name in self.windows("^Quillmark") if name != PREVIEW_TITLE]
        return found[0] if len(found) == 1 else None

    def active_window(self):
        return self.xdotool("getactivewindow") or None

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)
        wait_for(lambda: self.active_window() == window, 10, "window %s to be active" % window)

    def main_window(self):
        """The main window's id: a change of its frame's buttons makes it anew."""
        self.main_window_id = self._main_window() or self.main_window_id
        return self.main_window_id

    def main_geometry(self):
        # Between the old window's end and the new one's mapping there is none.
        return wait_for(lambda: self.geometry(self.main_window()), 10, "the main window")

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        try:
            return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        except KeyError:
            return None

    def set_clipboard(self, mime, data):
        """The clipboard holds data as mime, served by xclip as a browser's
        copy would serve it until the next copy."""
        subprocess.run(["xclip", "-selection", "clipboard", "-t", mime, "-i"],
                       input=data.encode("utf-8"), timeout=10, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 40, text)

    def screenshot(self, name):
        path = os.path.join(os.environ.get("JOURNEY_SHOTS", self.root), name)
        subprocess.run(["import", "-window", "root", path], timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    # --- AT-SPI ------------------------------------------------------------------

    def find(self, name, role=None, root=None):
        """The first showing object called name (and of role) in the program."""
        atspi = self.atspi

        def walk(node, depth):
            if node is None or depth > 40:
                return None
            try:
                states = node.get_state_set()
                if depth > 1 and not states.contains(atspi.StateType.SHOWING):
                    return None
                if (node.get_name() or "").strip() == name and \
                        (role is None or node.get_role_name() == role):
                    return node
                if node.get_role_name() in ("document web", "html container"):
                    return None
                count = node.get_child_count()
            except Exception:
                return None
            for i in range(min(count, 500)):
                try:
                    found = walk(node.get_child_at_index(i), depth + 1)
                except Exception:
                    found = None
                if found is not None:
                    return found
            return None

        return walk(root or self.app, 0)

    def nodes(self, root, most=5000, deepest=60):
        """root's tree, each node before its children (at most `most`
        children a node, `deepest` levels); a node that goes away meanwhile
        ends its branch."""
        stack = [(root, 0)]
        while stack:
            node, depth = stack.pop()
            if node is None or depth > deepest:
                continue
            try:
                count = min(node.get_child_count(), most)
                children = [node.get_child_at_index(i) for i in range(count)]
            except Exception:
                continue
            yield node, count
            stack.extend((child, depth + 1) for child in reversed(children))

    def leaves(self, root, most=5000):
        """The nodes of root's tree without children, in reading order."""
        return (node for node, count in self.nodes(root, most) if count == 0)

    def document_text(self, root):
        """The words of the first web document under root, as a screen
        reader reads them (None while there is none)."""
        document = next((node for node, _ in self.nodes(root, 2000)
                         if self._role(node) == "document web"), None)
        if document is None:
            return None
        words = [leaf.get_name() or self.text_of(leaf) or ""
                 for leaf in self.leaves(document, 2000) if leaf is not document]
        return " ".join(" ".join(words).split())

    def shown_in(self, root):
        """The texts of the leaves of root's tree that stand in root's own
        extents on the screen: what of a scrolled document is in view."""
        screen = self.atspi.CoordType.SCREEN
        try:
            view = root.get_extents(screen)
        except Exception:
            return []
        shown = []
        for leaf in self.leaves(root):
            try:
                box = leaf.get_extents(screen)
                if box.height > 0 and view.y <= box.y < view.y + view.height:
                    shown.append(leaf.get_name() or "")
            except Exception:
                continue
        return shown

    @staticmethod
    def _role(node):
        try:
            return node.get_role_name()
        except Exception:
            return None

    def text_of(self, node):
        try:
            return self.atspi.Text.get_text(node, 0, -1)
        except Exception:
            return None

    def editor_text(self):
        return self.text_of(self.editor)

    def press(self, node):
        """A push button's own action, as a screen reader presses it."""
        action = node.get_action_iface()
        if action is not None:
            for i in range(action.get_n_actions()):
                if action.get_action_name(i) in ("Press", "press", "click"):
                    action.do_action(i)
                    return
        fail("%s has no press action" % node.get_name())

    # --- the end ---------------------------------------------------------------

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(5)
        if self.bus_pid:
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        if os.environ.get("JOURNEY_KEEP"):
            print("kept " + self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)


def run(journeys, argv, deadline):
    """journeys.py NAME DIST: runs one journey of the table; 0 passes, 77 skips."""
    if len(argv) != 3 or argv[1] not in journeys:
        print("usage: %s {%s} PROGRAM_FOLDER" % (argv[0], "|".join(journeys)))
        return 2
    desktop = Desktop(argv[2])

    def out_of_time(*_):
        raise JourneyFailed("the journey took longer than %d s" % deadline)

    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(deadline)
    try:
        journey = journeys[argv[1]]
        desktop.start(getattr(journey, "screen", "1280x1024"))
        journey(desktop)
        print("ok")
        return 0
    except Exception as error:
        shot = desktop.screenshot("failed-%s.png" % argv[1])
        if not isinstance(error, JourneyFailed):
            traceback.print_exc()
        print("FAIL: %s" % error)
        print("screen at the failure: %s" % shot)
        print("program's output:\n" + desktop.log("program.txt"))
        os.environ["JOURNEY_KEEP"] = "1"
        return 1
    finally:
        signal.alarm(0)
        desktop.stop()
