"""One headless Chromium for a whole check, driven through its DevTools protocol.

A check opens many pages at many window widths. Starting the browser for each
of them cost most of the check's time (several seconds a start, far more on a
loaded machine); here one browser is started, and each page is loaded into its
one tab at the size asked for, then read (the document as the browser built
it), printed to PDF or photographed.

The protocol runs over two pipes (--remote-debugging-pipe): the browser reads
commands from its descriptor 3 and writes answers and events to descriptor 4,
each message JSON ended by a NUL byte. Only Python's standard library is used.
Every wait has a time limit, so a browser that hangs fails the check with a
message rather than holding it until the test's own timeout.
"""
import atexit
import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")
# A page of ours loads in well under a second; a loaded machine may take many.
STEP_SECONDS = 90


class BrowserError(Exception):
    pass


PROFILE_PREFIX = "korvanti-browser-"


def _remove_stale_profiles():
    """Removes the profiles of checks that were killed before they could.

    A check ended by SIGKILL (ctest's timeout) cannot remove its profile. Each
    profile's name holds the id of the check that made it; one of this user's
    whose check no longer runs is removed. A live id, another user's folder or
    anything but a folder is left alone.
    """
    folder = tempfile.gettempdir()
    try:
        names = os.listdir(folder)
    except OSError:
        return
    for name in names:
        owner = name[len(PROFILE_PREFIX):].split("-", 1)[0]
        # ASCII digits only: int() takes other digits too, or none ("²").
        if not name.startswith(PROFILE_PREFIX) or not owner.isascii() or not owner.isdigit():
            continue
        path = os.path.join(folder, name)
        try:
            status = os.lstat(path)
            os.kill(int(owner), 0)
            continue  # its check still runs
        except ProcessLookupError:
            pass
        except (OSError, OverflowError):
            continue  # gone already, a process of another user's, or no id a process can have
        if status.st_uid == os.getuid() and (status.st_mode & 0o170000) == 0o040000:
            shutil.rmtree(path, ignore_errors=True)


class HeadlessBrowser:
    def __init__(self, executable=CHROMIUM):
        _remove_stale_profiles()
        self._profile = tempfile.mkdtemp(prefix="%s%d-" % (PROFILE_PREFIX, os.getpid()))
        self._process = None
        self._commands = self._answers = None
        # What the browser writes on stderr goes to a file, read when it fails:
        # a pipe that nobody reads meanwhile would stop it once full.
        self._stderr = tempfile.TemporaryFile()
        try:
            self._start(executable)
        except (OSError, BrowserError) as error:
            # A browser that is missing, ends at once or does not answer: it is
            # ended, its profile removed, and the check told why.
            if self._process is not None:
                self._process.kill()
                self._process.wait()
            self.close()
            raise BrowserError("%s did not start: %s" % (executable, error)) from error

    def _start(self, executable):
        commands_read, self._commands = os.pipe()
        self._answers, answers_write = os.pipe()

        def descriptors():
            # Through copies first: a pipe's own descriptor may be 3 or 4
            # already, and dup2 onto itself would leave it closed at exec.
            reading, writing = os.dup(commands_read), os.dup(answers_write)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        # The flags keep the browser from reaching out to the network, which
        # this machine refuses, and from anything a first start would show.
        self._process = subprocess.Popen(
            [executable, "--headless", "--remote-debugging-pipe", "--no-sandbox", "--disable-gpu",
             "--no-first-run", "--hide-scrollbars", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-quic",
             "--disable-default-apps", "--mute-audio", "--user-data-dir=" + self._profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self._stderr,
            close_fds=False, preexec_fn=descriptors)
        os.close(commands_read)
        os.close(answers_write)
        self._buffer = b""
        self._events = []
        self._next_id = 0
        self._session = None
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self._session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable")

    # -- the protocol ------------------------------------------------------

    def _send(self, message):
        data = json.dumps(message).encode() + b"\0"
        while data:
            try:
                written = os.write(self._commands, data)
            except BrokenPipeError:
                raise BrowserError("the browser ended: %s" % self._stderr_tail()) from None
            data = data[written:]

    def _receive(self, deadline, awaited):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError("%s: nothing within %d s" % (awaited, STEP_SECONDS))
            ready, _, _ = select.select([self._answers], [], [], left)
            if not ready:
                continue
            chunk = os.read(self._answers, 1 << 20)
            if not chunk:
                raise BrowserError("the browser ended: %s" % self._stderr_tail())
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None):
        """Sends one command and returns its result; events that arrive
        meanwhile are kept for wait_for."""
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if self._session is not None:
            message["sessionId"] = self._session
        self._send(message)
        deadline = time.monotonic() + STEP_SECONDS
        while True:
            answer = self._receive(deadline, method)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise BrowserError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            if "method" in answer:
                self._events.append(answer)

    def wait_for(self, event):
        deadline = time.monotonic() + STEP_SECONDS
        while True:
            for index, message in enumerate(self._events):
                if message["method"] == event:
                    del self._events[index]
                    return message.get("params", {})
            message = self._receive(deadline, event)
            # An answer to a command given up on earlier is no event.
            if "method" in message:
                self._events.append(message)

    def _stderr_tail(self):
        try:
            self._process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            return "(still running)"
        self._stderr.seek(0)
        return self._stderr.read()[-2000:].decode("utf-8", "replace")

    # -- what the checks use -----------------------------------------------

    def load(self, path, width, height):
        """Loads the file PATH into a viewport WIDTH x HEIGHT pixels and
        returns once its load event (scripts, frames and all) has fired."""
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        self._events = [e for e in self._events if e["method"] != "Page.loadEventFired"]
        navigated = self.call("Page.navigate", {"url": "file://" + os.path.abspath(path)})
        if navigated.get("errorText"):
            raise BrowserError("%s: %s" % (path, navigated["errorText"]))
        self.wait_for("Page.loadEventFired")

    def resize(self, width, height):
        """The loaded page in a viewport WIDTH x HEIGHT pixels, laid out anew
        without loading it again."""
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def document(self, path, width, height):
        """The document as the browser built it, serialised as HTML."""
        self.load(path, width, height)
        return "<!DOCTYPE html>" + self.evaluate("document.documentElement.outerHTML")

    def pdf(self, path, target):
        """PATH printed, at the page's own paper size, without headers and footers."""
        self.load(path, 1280, 900)
        printed = self.call("Page.printToPDF", {"printBackground": False, "displayHeaderFooter": False,
                                                "preferCSSPageSize": True})
        with open(target, "wb") as out:
            out.write(base64.b64decode(printed["data"]))

    def screenshot(self, path, width, height, target):
        """A PNG of PATH's viewport, WIDTH x HEIGHT pixels."""
        self.load(path, width, height)
        shot = self.call("Page.captureScreenshot", {"format": "png"})
        with open(target, "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def close(self):
        if self._process is not None and self._process.poll() is None:
            # Asked to close, without waiting for its answer: a browser that
            # does not answer is ended after the wait below.
            try:
                self._send({"id": self._next_id + 1, "method": "Browser.close"})
            except (BrowserError, OSError):
                pass
            try:
                self._process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        for descriptor in (self._commands, self._answers):
            if descriptor is not None:
                os.close(descriptor)
        self._commands = self._answers = None
        self._stderr.close()
        shutil.rmtree(self._profile, ignore_errors=True)


_shared = None


def shared():
    """The process's one browser, started on first use and closed at exit."""
    global _shared
    if _shared is None:
        _shared = HeadlessBrowser()
        atexit.register(_shared.close)
    return _shared
