#!/usr/bin/python3
"""The program started under an address-space limit (prlimit --as) with a
10 MB one-line text left from the last session: at 1.5 GB the dictionaries'
loading thread ran out of memory and ended the program; at 1 GB Qt's text
engine crashed taking the text in. The program must stay up, say once that
the text did not fit, leave the autosave as it was, and close normally.

Needs Xvfb and xdotool (a real display: under the offscreen platform the
program maps less and the limits mean something else); skipped (77) where
they are missing.

    out_of_memory.py PROGRAM
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def message_boxes(display):
    """The program's visible windows low enough to be a message box, not
    the main window."""
    env = dict(os.environ, DISPLAY=display)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quillmark$"],
                           env=env, capture_output=True, text=True)
    boxes = []
    for window in found.stdout.split():
        shape = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                               capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in shape.split() if "=" in line)
        if int(values.get("HEIGHT", "1000")) < 300:
            boxes.append(window)
    return boxes


def main():
    program = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "prlimit"):
        if shutil.which(tool) is None:
            print("skipped: no", tool)
            return SKIP
    dist = os.path.dirname(program)
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(program, folder)
        shutil.copy(os.path.join(dist, "libtagforge.so"), folder)
        shutil.copytree(os.path.join(dist, "Program"), os.path.join(folder, "Program"))
        autosave = os.path.join(folder, "Program", "Temp.txt")
        text = b"a line of the message " * 480000  # 10 MB, one line
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                 "1280x1024x24"], pass_fds=[write_fd],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = os.read(read_fd, 16).decode().strip()
        if not number:
            print("skipped: Xvfb did not start")
            return SKIP
        display = ":" + number
        try:
            for limit in ("1536000000", "1000000000"):
                with open(autosave, "wb") as f:
                    f.write(text)
                for stale in ("BBcode.ini", "Program/Temp.txt.lock"):
                    if os.path.exists(os.path.join(folder, stale)):
                        os.remove(os.path.join(folder, stale))
                env = dict(os.environ, DISPLAY=display)
                env.pop("QT_QPA_PLATFORM", None)
                out = open(os.path.join(folder, "out"), "w+")
                app = subprocess.Popen(["prlimit", "--as=" + limit, os.path.join(folder, "Quillmark")],
                                       env=env, stdout=out, stderr=subprocess.STDOUT)
                # The refusal's box beside the main window; or the program gone.
                deadline = time.monotonic() + 90
                while not message_boxes(display):
                    if app.poll() is not None:
                        out.seek(0)
                        fail("%s: the program ended (status %d): %s" % (limit, app.returncode,
                                                                       out.read()[-2000:]))
                    if time.monotonic() > deadline:
                        app.kill()
                        fail("%s: no message came" % limit)
                    time.sleep(0.1)
                subprocess.run(["xdotool", "key", "Return"], env=env)
                deadline = time.monotonic() + 30
                while message_boxes(display) and time.monotonic() < deadline:
                    if app.poll() is not None:
                        fail("%s: the program ended after the message (status %d)"
                             % (limit, app.returncode))
                    time.sleep(0.1)
                if message_boxes(display):
                    app.kill()
                    fail("%s: more than one message" % limit)
                app.send_signal(signal.SIGTERM)
                try:
                    status = app.wait(60)
                except subprocess.TimeoutExpired:
                    app.kill()
                    fail("%s: did not close on SIGTERM" % limit)
                if status != 0:
                    fail("%s: closed with status %d" % (limit, status))
                with open(autosave, "rb") as f:
                    if f.read() != text:
                        fail("%s: the autosave changed" % limit)
        finally:
            xvfb.terminate()
            xvfb.wait()
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
