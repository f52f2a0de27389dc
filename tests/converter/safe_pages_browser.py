#!/usr/bin/python3
"""The tool's safe pages in a real browser (headless Chromium, script on).

Hostile messages: their safe pages, loaded with every event fired at every
element, call nothing (alert and its kin are hooked), hold no script element,
event handler or address of another scheme, and load nothing remote. Each is
loaded twice: as written, and with the page's Content-Security-Policy
bypassed, so the page's markup alone is proven safe, not only the policy.
The normal page of one of them must run its script: the hooks do see script.

Ordinary messages (the project's examples): the safe page shows the same
text with the same formatting (each text's weight, style, decoration,
colour, size, font and visibility) as the normal page, except where the
normal page loses text to a colour's broken value (the safe page keeps it).

Messages that hide or cover things: the safe page keeps every piece of the
message visible and readable, no link larger than the size box allows, and
nothing one line opens reaches into the next. No page holds a C0 control
byte but tab and line ends.

Usage: safe_pages_browser.py TOOL EXAMPLES DATA_DIR [--screenshots DIR]
The browser is driven over its DevTools protocol on a pipe: no network.
"""
import base64
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"

# Each hostile message names what it tries. A number in alert() tells which
# one ran, should one run.
HOSTILE = [
    ("raw script", "<script>alert(1)</script>"),
    ("raw image with handler", '<img src=x onerror="alert(2)">'),
    ("image closing its own quote", '[img]x" onerror="alert(3)[/img]'),
    ("colour with a handler", '[color=red" onmouseover="alert(4);a]x[/color]'),
    ("link with spaces and a handler", "[url=http://x onmouseover=alert(5) ]y[/url]"),
    ("javascript picture", "[img]javascript:alert(6)[/img]"),
    ("vbscript picture", "[img]vbscript:msgbox(7)[/img]"),
    ("data picture with script", "[img]data:image/svg+xml,<svg onload=alert(8)>[/img]"),
    ("colour left open", "[color='red']x[/color] after"),
    ("nested quotes", "[img]a\"b'c\" onload='alert(9)' x=\"[/img]"),
    ("entity-encoded javascript picture",
     "[img]&#106;avascript:alert(10)[/img] [img]&#x6A;&#x61;vascript&colon;alert(10)[/img]"),
    ("javascript with a tab and a control character",
     "[img]java\tscript:alert(11)[/img] [img]\x01javascript:alert(11)[/img]"),
    ("javascript link", "[url]javascript:alert(12)[/url] [url=http://a]x[/url]"
     " [url=http:// onclick=alert(12) ]x[/url]"),
    ("link target closed by a smiley", "[url=http://x\"onmouseover=alert(13):)]y[/url]"),
    ("unclosed image at the end of the line", "[img]x\" onerror=\"alert(14)"),
    ("unclosed link at the end of the line", "[url=http://x onfocus=alert(15) autofocus"),
    ("picture tag inside a picture", '[img][img]" onerror="alert(16)[/img][/img]'),
    ("style loading from elsewhere",
     "[color=red;background:url(http://evil.example/a.png)]x[/color]"
     " [color=red\" style=\"background:url(http://evil.example/b.png)]x[/color]"),
    ("raw frames, objects and style sheets",
     '<iframe src="http://evil.example/"></iframe><object data="http://evil.example/o">'
     '</object><link rel=stylesheet href=http://evil.example/s.css>'
     '<style>@import "http://evil.example/i.css";</style>'),
    ("raw base and meta refresh",
     '<base href="http://evil.example/"><meta http-equiv="refresh" content="0;url=javascript:alert(17)">'),
    ("svg and math", '<svg><script>alert(18)</script></svg><math><mtext></p><script>alert(18)</script>'),
    ("comment and CDATA tricks", "<!--[b]--><script>alert(19)</script>--> <![CDATA[<img src=x onerror=alert(19)>]]>"),
    ("control characters and NUL", "[b]\x00[/b]<scr\x00ipt>alert(20)</script>\x0b\x0c[img]\x00javascript:alert(20)[/img]"),
    ("offtopic button", "[offtopic]hidden[/offtopic]"),
    ("empty brackets making a tag", "[]script>alert(21)[]/script>"),
    ("escape byte before a quote", '[img]x\x1b$B" onerror="alert(23)[/img] [color=red\x1b(B]x[/color]'),
    ("list and quote around a handler", '[list][*][quote]x[/quote]<a href="javascript:alert(22)">y</a>[/list]'),
]

# Each message's page must make the script true (run in the page).
LOOKS = [
    ("invisible link over the page",
     "[url=http://x][color=transparent;font-size:3000pt]X[/color][/url] after",
     "[...document.querySelectorAll('a, a *')].every(e => {"
     "  const s = getComputedStyle(e);"
     "  return parseFloat(s.fontSize) <= 48 && s.color !== 'rgba(0, 0, 0, 0)'; })"
     " && document.body.innerText.includes('X after')"),
    ("colour hiding the rest",
     "[color=red;display:none]hidden[/color] after\r\nnext line",
     "['hidden', 'after', 'next line'].every(t => document.body.innerText.includes(t))"),
    ("colour with a handler losing the line",
     "[color='red']x[/color] after [color=red onmouseover=alert(1)\u2026]y[/color] end",
     "document.body.innerText.includes('x after y end')"),
    ("tags spilling into the next line",
     "[color=red][size=7][b][quote]x\r\nplain",
     "(() => { const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
     "  for (let n = w.nextNode(); n; n = w.nextNode())"
     "    if (n.textContent.includes('plain')) {"
     "      const s = getComputedStyle(n.parentElement);"
     "      return s.color === 'rgb(0, 0, 0)' && s.fontWeight === '400' &&"
     "             parseFloat(s.fontSize) < 20 && !n.parentElement.closest('.quotemain'); }"
     "  return false; })()"),
]

# Examples whose normal page loses text the safe page keeps.
SAFE_KEEPS = {"colour value ending in a bracket-unfriendly character": ["x"]}

HOOK = """
window.__ran = [];
for (const name of ['alert', 'confirm', 'prompt', 'print', 'open']) {
  window[name] = (...args) => { window.__ran.push(name + '(' + args.join(',') + ')'); };
}
"""

# Fires every common event at every element (links are checked, not
# followed), waits for whatever that starts, then reports.
PROBE = """
(async () => {
  const types = ['click', 'dblclick', 'mousedown', 'mouseup', 'mouseover', 'mouseout',
    'mouseenter', 'mouseleave', 'mousemove', 'pointerover', 'pointerdown', 'pointerenter',
    'focus', 'blur', 'focusin', 'keydown', 'keyup', 'keypress', 'input', 'change', 'submit',
    'load', 'error', 'toggle', 'animationstart', 'transitionend', 'wheel', 'contextmenu',
    'copy', 'paste', 'scroll', 'select', 'beforeinput'];
  for (const el of document.querySelectorAll('*')) {
    for (const type of types) {
      if (type === 'click' && el.closest('a')) continue;
      el.dispatchEvent(new Event(type, {bubbles: true}));
    }
  }
  await new Promise(resolve => setTimeout(resolve, 50));
  const handlers = [];
  for (const el of document.querySelectorAll('*'))
    for (const attr of el.attributes)
      if (attr.name.startsWith('on')) handlers.push(el.tagName + '.' + attr.name);
  const kinds = ['script', 'iframe', 'frame', 'object', 'embed', 'style', 'base', 'svg', 'math',
                 'form', 'meta[http-equiv=refresh]', 'body link'];
  return {
    ran: window.__ran,
    handlers,
    elements: kinds.filter(kind => document.querySelector(kind)),
    links: [...document.querySelectorAll('a[href]')].map(a => a.protocol),
    pictures: [...document.images].filter(i => i.getAttribute('src') !== null)
                                    .map(i => new URL(i.src).protocol),
  };
})()
"""

# The text a reader sees, each piece with the look that matters.
RENDERED = """
(() => {
  const cell = document.body;
  const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
  const pieces = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent.replace(/\\s+/g, ' ').trim();
    if (!text) continue;
    const s = getComputedStyle(node.parentElement);
    const shown = node.parentElement.checkVisibility();
    pieces.push([text, shown, s.fontWeight, s.fontStyle, s.textDecorationLine, s.color,
                 s.fontSize, s.fontFamily, s.whiteSpace, s.textAlign]);
  }
  return {text: cell.innerText, pieces};
})()
"""


class Browser:
    """Headless Chromium with its DevTools protocol on fds 3 and 4."""

    def __init__(self, profile):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        # Above 4, so the child's dup2 to 3 and 4 never meets its own source.
        for fd in (to_browser_r, from_browser_w):
            high = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
            os.close(fd)
            if fd == to_browser_r:
                to_browser_r = high
            else:
                from_browser_w = high

        def wire():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self._log = open(os.path.join(profile, "..", "chromium.log"), "wb")
        self._proc = subprocess.Popen(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
             "--host-resolver-rules=MAP * ~NOTFOUND", "--allow-file-access-from-files",
             "--remote-debugging-pipe", "about:blank"],
            preexec_fn=wire, close_fds=False, stdin=subprocess.DEVNULL,
            stdout=self._log, stderr=self._log)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next = 0
        self.events = []
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        for method in ("Page.enable", "Runtime.enable", "Network.enable"):
            self.call(method, session=True)
        self.call("Page.addScriptToEvaluateOnNewDocument", session=True, source=HOOK)

    def _read(self):
        while b"\0" not in self._buffer:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("the browser closed its pipe (see chromium.log)")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, **params):
        self._next += 1
        message = {"id": self._next, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read()
            if reply.get("id") == self._next:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def wait_for(self, method):
        while True:
            for k, event in enumerate(self.events):
                if event.get("method") == method:
                    del self.events[: k + 1]
                    return event
            self.events.append(self._read())

    def evaluate(self, script):
        result = self.call("Runtime.evaluate", session=True, expression=script,
                           awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"script failed: {result['exceptionDetails']}")
        return result["result"]["value"]

    def load(self, url, bypass_policy=False):
        """Opens url; returns the addresses it asked for."""
        self.call("Page.setBypassCSP", session=True, enabled=bypass_policy)
        self.events.clear()
        self.call("Page.navigate", session=True, url=url)
        self.wait_for("Page.loadEventFired")
        return self.requests()

    def requests(self):
        # Whatever is already in: a round trip lets the browser send it.
        self.evaluate("1")
        return [e["params"]["request"]["url"] for e in self.events
                if e.get("method") == "Network.requestWillBeSent"]

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", session=True)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("Browser.close")
        except RuntimeError:
            pass
        try:
            self._proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        self._log.close()


def load_examples(path):
    """The "in" lines of examples.txt, unescaped, by example name."""
    examples = []
    name = None
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").split("\n"):
            if raw.startswith("example:"):
                name = raw[len("example:"):].strip()
            elif raw.startswith("in:") and name is not None:
                text = raw[3:]
                text = text[1:] if text.startswith(" ") else text
                out, i = [], 0
                while i < len(text):
                    if text.startswith("\\\\", i):
                        out.append("\\")
                        i += 2
                    elif text.startswith("\\x", i) and i + 3 < len(text):
                        out.append(chr(int(text[i + 2:i + 4], 16)))
                        i += 4
                    else:
                        out.append(text[i])
                        i += 1
                examples.append((name, "".join(out).encode("latin-1")))
                name = None
    return examples


def main():
    args = sys.argv[1:]
    shots = None
    if "--screenshots" in args:
        k = args.index("--screenshots")
        shots = args[k + 1]
        del args[k:k + 2]
    tool, examples_path, data_dir = (os.path.abspath(arg) for arg in args)
    failures = []
    work = tempfile.mkdtemp(prefix="safe-pages-")
    try:
        # The pages stand where the editor keeps its page: beside the style
        # sheet, the smileys one folder up.
        program = os.path.join(work, "Program")
        os.mkdir(program)
        os.symlink(os.path.join(data_dir, "Program", "css_2.css"),
                   os.path.join(program, "css_2.css"))
        for folder in ("smilies", "allsmilies"):
            os.symlink(os.path.join(data_dir, folder), os.path.join(work, folder))
        messages = os.path.join(work, "messages")
        os.mkdir(messages)

        def page(name, message, safe):
            source = os.path.join(messages, name + ".txt")
            with open(source, "wb") as f:
                f.write(message)
            target = os.path.join(program, name + (".safe" if safe else "") + ".html")
            with open(target, "wb") as out:
                subprocess.run([tool] + (["--safe"] if safe else []) + [source],
                               stdout=out, check=True)
            return "file://" + target

        hostile = [(f"hostile{k}", what, message.encode("cp1251"))
                   for k, (what, message) in enumerate(HOSTILE)]
        ordinary = [(f"example{k}", what, message)
                    for k, (what, message) in enumerate(load_examples(examples_path))]
        if len(ordinary) < 10:
            failures.append(f"only {len(ordinary)} examples read from {examples_path}")

        # Batch mode writes the same safe pages as single runs.
        for name, _, message in hostile + ordinary:
            page(name, message, True)
        batch = os.path.join(work, "batch")
        subprocess.run([tool, "--safe", "-o", batch] +
                       [os.path.join(messages, name + ".txt") for name, _, _ in hostile + ordinary],
                       check=True)
        for name, what, _ in hostile + ordinary:
            with open(os.path.join(batch, name + ".html"), "rb") as a, \
                    open(os.path.join(program, name + ".safe.html"), "rb") as b:
                if a.read() != b.read():
                    failures.append(f"{what}: batch page differs from the single run")

        profile = os.path.join(work, "profile")
        os.mkdir(profile)
        browser = Browser(profile)
        try:
            # The hooks see script: the normal page of an image with a handler runs it.
            browser.load(page("control", HOSTILE[2][1].encode(), False), bypass_policy=True)
            if not browser.evaluate(PROBE)["ran"]:
                failures.append("the hooks saw no script on a page that runs one")

            for name, what, message in hostile:
                url = page(name, message, True)
                for bypass in (False, True):
                    requested = browser.load(url, bypass_policy=bypass)
                    report = browser.evaluate(PROBE)
                    requested += browser.requests()
                    how = f"{what} ({'policy bypassed' if bypass else 'as written'})"
                    if report["ran"]:
                        failures.append(f"{how}: ran {report['ran']}")
                    if report["handlers"]:
                        failures.append(f"{how}: event handlers {report['handlers']}")
                    if report["elements"]:
                        failures.append(f"{how}: elements {report['elements']}")
                    # ":" is an address the browser cannot read, which goes nowhere.
                    bad = [p for p in report["links"]
                           if p not in ("http:", "https:", "mailto:", "file:", ":")]
                    bad += [p for p in report["pictures"] if p not in ("http:", "https:", "file:")]
                    if bad:
                        failures.append(f"{how}: addresses of the schemes {bad}")
                    remote = [u for u in requested if not u.startswith("file://")]
                    if remote:
                        failures.append(f"{how}: asked for {remote}")
                if shots and what in ("raw script", "image closing its own quote"):
                    browser.screenshot(os.path.join(shots, name + ".png"))

            for k, (what, message, script) in enumerate(LOOKS):
                browser.load(page(f"looks{k}", message.encode("cp1251"), True))
                if browser.evaluate(script) is not True:
                    failures.append(f"{what}: the safe page fails {script}")

            for name in [n for n, _, _ in hostile + ordinary] + [f"looks{k}" for k in
                                                                  range(len(LOOKS))]:
                with open(os.path.join(program, name + ".safe.html"), "rb") as f:
                    controls = sorted({b for b in f.read() if b < 0x20 and b not in b"\t\r\n"})
                if controls:
                    failures.append(f"{name}: control bytes {controls} on the safe page")

            for name, what, message in ordinary:
                shown = []
                for safe in (False, True):
                    browser.load(page(name, message, safe))
                    shown.append(browser.evaluate(RENDERED))
                    if safe:
                        # The policy lets the smileys in (and the style sheet,
                        # whose fonts and sizes the formatting compares).
                        broken = browser.evaluate(
                            "[...document.images].filter(i => i.src.startsWith('file:') &&"
                            " !i.naturalWidth).map(i => i.src)")
                        if broken:
                            failures.append(f"{what}: smileys not shown: {broken}")
                    if shots and name in ("example2", "example4"):
                        browser.screenshot(os.path.join(
                            shots, name + (".safe" if safe else "") + ".png"))
                normal, safe_page = shown
                # Line breaks and spaces as the reader sees them: runs of white
                # space count as one (a line cut off by the normal page still
                # ends in its break on the safe page).
                if what in SAFE_KEEPS:
                    if safe_page["text"].split() != normal["text"].split() + SAFE_KEEPS[what]:
                        failures.append(f"{what}: text {safe_page['text']!r} on the safe page")
                elif normal["text"].split() != safe_page["text"].split():
                    failures.append(f"{what}: text {normal['text']!r} became {safe_page['text']!r}")
                elif normal["pieces"] != safe_page["pieces"]:
                    failures.append(f"{what}: formatting {normal['pieces']} became "
                                    f"{safe_page['pieces']}")
        finally:
            browser.close()
        print(f"{len(hostile)} hostile messages, {len(ordinary)} ordinary ones")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
