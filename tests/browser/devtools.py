"""Headless Chromium driven through the DevTools protocol on a pipe (--remote-debugging-pipe): the browser
reads NUL-separated JSON messages on its descriptor 3 and writes its answers and events on descriptor 4.
Python's standard library only: nothing to download."""

import base64
import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

# Where a browser of another installation can be named.
SETTING = "KORNIX_CHROMIUM"
NAMES = ("chromium", "chromium-browser")


class BrowserMissing(Exception):
    pass


class ProtocolError(Exception):
    pass


def find_chromium():
    """The browser named by the setting (which must then be there), or the first on PATH."""
    named = os.environ.get(SETTING)
    if named:
        found = shutil.which(named)
        if not found:
            raise ProtocolError(f"{SETTING}={named} names no program")
        return found
    for name in NAMES:
        found = shutil.which(name)
        if found:
            return found
    raise BrowserMissing("no chromium on PATH and no " + SETTING + " set")


def _high(descriptor):
    """The descriptor moved above 3 and 4, where the child's copies go, closed on exec."""
    moved = fcntl.fcntl(descriptor, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(descriptor)
    return moved


class Browser:
    def __init__(self, log_path, timeout=30.0):
        self.timeout = timeout
        self._profile = tempfile.TemporaryDirectory(prefix="kornix-chromium-")
        to_browser_read, to_browser_write = (_high(d) for d in os.pipe())
        from_browser_read, from_browser_write = (_high(d) for d in os.pipe())
        arguments = [find_chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-extensions", "--user-data-dir=" + self._profile.name, "--remote-debugging-pipe"]
        # The sandbox will not start as root; every other user keeps it.
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")
        arguments.append("about:blank")

        def descriptors():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self._log = open(log_path, "wb")
        self._process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log,
                                         close_fds=False, preexec_fn=descriptors)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._out = to_browser_write
        self._in = from_browser_read
        self._buffer = b""
        self._next_id = 0
        self.events = []

    def close(self):
        try:
            self.call("Browser.close")
        except (ProtocolError, OSError):
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._out)
        os.close(self._in)
        self._log.close()
        self._profile.cleanup()

    def _send(self, message):
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._out, data):]

    def _receive(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProtocolError("the browser did not answer in time")
            ready, _, _ = select.select([self._in], [], [], left)
            if ready:
                chunk = os.read(self._in, 1 << 20)
                if not chunk:
                    raise ProtocolError("the browser closed its pipe (see its log)")
                self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._send(message)
        deadline = time.monotonic() + self.timeout
        while True:
            answer = self._receive(deadline)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise ProtocolError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method, session=None):
        deadline = time.monotonic() + self.timeout
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method and (session is None or event.get("sessionId") == session):
                    return self.events.pop(i)
            self.events.append(self._receive(deadline))

    def new_page(self, width=1280, height=800):
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session)
        page.call("Page.enable")
        page.call("Runtime.enable")
        page.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        return page


class Page:
    def __init__(self, browser, session):
        self.browser = browser
        self.session = session

    def call(self, method, params=None):
        return self.browser.call(method, params, self.session)

    def open(self, path, scripts=True):
        """Loads a file and waits for its load event and, where scripts run, the first frame drawn after it."""
        self.browser.events = [e for e in self.browser.events if e.get("method") != "Page.loadEventFired"]
        answer = self.call("Page.navigate", {"url": "file://" + os.path.abspath(path)})
        if answer.get("errorText"):
            raise ProtocolError("navigating to " + path + ": " + answer["errorText"])
        self.browser.wait_event("Page.loadEventFired", self.session)
        if scripts:
            self.next_frame()

    def evaluate(self, expression):
        answer = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in answer:
            raise ProtocolError("in the page: " + json.dumps(answer["exceptionDetails"])[:2000])
        return answer["result"].get("value")

    def next_frame(self):
        """Waits until a frame has been drawn after what was done so far."""
        self.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))")

    def type_text(self, text):
        for character in text:
            for kind in ("keyDown", "keyUp"):
                self.call("Input.dispatchKeyEvent", {"type": kind, "text": character if kind == "keyDown" else "",
                                                     "key": character, "unmodifiedText": character})

    def click(self, selector):
        """A mouse click in the middle of the first element the selector finds."""
        box = self.evaluate(f"(() => {{ const e = document.querySelector({json.dumps(selector)}); "
                            "e.scrollIntoView({block: 'center', inline: 'center'}); "
                            "const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        x, y = box
        self.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))
