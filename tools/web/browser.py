# SPDX-License-Identifier: MIT
"""The web page's test bench: a folder served on loopback and a headless Chromium driven
through chromedriver's WebDriver protocol, with nothing but Python's standard library.

    with SiteServer({"/": "build-web/site", "/scripts/": "sim/scripts"}) as server, \\
            Browser(profile_folder) as browser:
        browser.open(server.url("index.html?script=scripts/demo.txt"))
        browser.wait_for("return document.title == 'done'", what="the script's end")
        log = browser.execute("return document.getElementById('log').textContent")

Chromium is found on PATH (or named by $PT_CHROMIUM), chromedriver the same way
($PT_CHROMEDRIVER); without them, `find_browser` raises Missing, whose message names the
Debian packages, and a test program exits with SKIP_STATUS for ctest's SKIP_RETURN_CODE.
"""

import base64
import gzip
import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

SKIP_STATUS = 77
PACKAGES = "chromium and chromium-driver (Debian packages; ./setup.sh --web installs them)"
WINDOW = (960, 700)
# The machine has no network: nothing in the browser may try to reach one.
QUIET_FLAGS = ["--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--no-first-run", "--disable-quic",
               "--disable-default-apps", "--no-default-browser-check"]
# WebGL through SwiftShader, on a machine without a GPU.
GL_FLAGS = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader"]
MIME_TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".data": "application/octet-stream",
    ".html": "text/html; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    ".jsonl": "application/jsonl",
    ".json": "application/json",
    ".png": "image/png",
    ".css": "text/css",
}
STARTUP_SECONDS = 30


class Missing(RuntimeError):
    """Something the browser tests need is not installed: the message says what and how."""


class BrowserError(RuntimeError):
    """The browser or chromedriver answered with an error, or a wait ran out."""


def find_program(variable, names):
    named = os.environ.get(variable)
    if named:
        found = shutil.which(named)
        if not found:
            raise Missing(f"${variable} names {named!r}, which is not an executable program")
        return found
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


def find_browser():
    """(chromium, chromedriver), or Missing naming what to install."""
    chromium = find_program("PT_CHROMIUM", ["chromium", "chromium-browser"])
    driver = find_program("PT_CHROMEDRIVER", ["chromedriver"])
    missing = [what for what, path in (("chromium", chromium), ("chromedriver", driver))
               if not path]
    if missing:
        raise Missing(f"no {' and no '.join(missing)} on PATH: the browser tests need "
                      f"{PACKAGES}")
    return chromium, driver


def chromium_flags(profile, window=WINDOW):
    flags = ["--headless=new", *GL_FLAGS, f"--window-size={window[0]},{window[1]}",
             *QUIET_FLAGS, f"--user-data-dir={profile}"]
    # Chromium's sandbox refuses to start as root; a user's browser keeps it.
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return flags


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class _Handler(http.server.SimpleHTTPRequestHandler):
    """Serves the server's mounts; every answer uncached, gzip-compressed when asked."""

    server_version = "PlumtwiggleTest/1"
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **MIME_TYPES}

    def translate_path(self, path):
        path = urllib.parse.unquote(urllib.parse.urlsplit(path).path)
        for prefix, folder in self.server.mounts:
            if path == prefix.rstrip("/") or path.startswith(prefix):
                rest = path[len(prefix):] if path.startswith(prefix) else ""
                names = [p for p in rest.split("/") if p and p not in (".", "..")]
                return os.path.join(folder, *names)
        return os.path.join(self.server.mounts[-1][1], "no such mount")

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        accepts = self.headers.get("Accept-Encoding", "")
        if (not self.server.gzip or os.path.isdir(path) or not os.path.isfile(path)
                or "gzip" not in [a.split(";")[0].strip() for a in accepts.split(",")]):
            return super().send_head()
        body = self.server.compressed(path)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return _Body(body)

    def copyfile(self, source, outputfile):
        path = urllib.parse.urlsplit(self.path).path
        while True:
            block = source.read(1 << 16)
            if not block:
                break
            # Counted before it goes: a client holding the whole file finds it counted.
            self.server.count(path, len(block))
            outputfile.write(block)

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        self.server.requests.append(format % args)


class _Body:
    def __init__(self, data):
        self.data, self.at = data, 0

    def read(self, size):
        block = self.data[self.at:self.at + size]
        self.at += len(block)
        return block

    def close(self):
        pass


class SiteServer(http.server.ThreadingHTTPServer):
    """Serves folders on 127.0.0.1 at a free port: `mounts` maps URL prefixes ("/",
    "/scripts/") to folders, the longest prefix first. With gzip=True a client that accepts
    gzip gets each file compressed at level 9, as a web server set up for size would send it."""

    daemon_threads = True

    def __init__(self, mounts, gzip=False):
        self.mounts = sorted(((p if p.endswith("/") else p + "/", os.path.abspath(f))
                              for p, f in mounts.items()), key=lambda m: -len(m[0]))
        for prefix, folder in self.mounts:
            if not os.path.isdir(folder):
                raise FileNotFoundError(f"{folder}: no such folder to serve at {prefix}")
        self.gzip = gzip
        self.requests = []
        self.bytes_sent = {}
        self._lock = threading.Lock()
        self._compressed = {}
        super().__init__(("127.0.0.1", 0), _Handler)
        self._thread = threading.Thread(target=self.serve_forever, daemon=True)

    def compressed(self, path):
        key = (path, os.stat(path).st_mtime_ns)
        with self._lock:
            body = self._compressed.get(key)
        if body is None:
            with open(path, "rb") as f:
                body = gzip.compress(f.read(), compresslevel=9, mtime=0)
            with self._lock:
                self._compressed[key] = body
        return body

    def count(self, path, sent):
        with self._lock:
            self.bytes_sent[path] = self.bytes_sent.get(path, 0) + sent

    def url(self, path=""):
        return f"http://127.0.0.1:{self.server_address[1]}/{path.lstrip('/')}"

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self.shutdown()
        self.server_close()


class Browser:
    """A headless Chromium under chromedriver. `profile` is its --user-data-dir: give the
    same folder to a later Browser (or call restart) to come back to the same storage; by
    default it is a fresh folder removed at close."""

    def __init__(self, profile=None, window=WINDOW, work=None, extra_flags=()):
        self.chromium, self.driver = find_browser()
        self._own_work = work is None
        self.work = work or tempfile.mkdtemp(prefix="pt-browser-")
        os.makedirs(self.work, exist_ok=True)
        self.profile = profile or os.path.join(self.work, "profile")
        self.window = window
        self.extra_flags = list(extra_flags)
        self.driver_log = os.path.join(self.work, "chromedriver.log")
        self._process = None
        self._session = None
        self._base = None

    # The driver and the session.

    def start(self):
        # Another program may take the free port before the driver does: a few tries.
        for attempt in range(3):
            try:
                self._start_driver()
                break
            except BrowserError:
                if attempt == 2:
                    raise
        self._start_session()
        return self

    def _start_driver(self):
        port = free_port()
        with open(self.driver_log, "ab") as log:
            self._process = subprocess.Popen(
                [self.driver, f"--port={port}", f"--log-path={self.driver_log}"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        self._base = f"http://127.0.0.1:{port}"
        deadline = time.monotonic() + STARTUP_SECONDS
        while True:
            try:
                if self._request("GET", "/status", timeout=2).get("ready"):
                    return
            except (OSError, BrowserError):
                pass
            if self._process.poll() is not None or time.monotonic() > deadline:
                self._stop_driver()
                raise BrowserError(f"{self.driver} did not start (its log: {self.driver_log})")
            time.sleep(0.05)

    def _start_session(self):
        options = {"binary": self.chromium,
                   "args": chromium_flags(self.profile, self.window) + self.extra_flags}
        capabilities = {"browserName": "chrome", "goog:chromeOptions": options,
                        "goog:loggingPrefs": {"browser": "ALL"},
                        "timeouts": {"script": 60000, "pageLoad": 60000}}
        try:
            answer = self._request("POST", "/session",
                                   {"capabilities": {"alwaysMatch": capabilities}},
                                   timeout=STARTUP_SECONDS + 30)
        except BrowserError as error:
            self._stop_driver()
            raise BrowserError(f"Chromium ({self.chromium}) did not start: {error} (the "
                               f"driver's log: {self.driver_log})") from None
        self._session = answer["sessionId"]
        self._fit_viewport()

    def _fit_viewport(self):
        """Makes the page's viewport, not the outer window, the size asked for: headless
        Chromium keeps room for a browser's bars that it does not draw."""
        inner = self.execute("return [window.innerWidth, window.innerHeight]")
        outer = self._command("GET", "/window/rect")
        width = outer["width"] + self.window[0] - inner[0]
        height = outer["height"] + self.window[1] - inner[1]
        if (width, height) != (outer["width"], outer["height"]):
            self._command("POST", "/window/rect", {"width": width, "height": height})
        inner = self.execute("return [window.innerWidth, window.innerHeight]")
        if tuple(inner) != tuple(self.window):
            raise BrowserError(f"the page's viewport is {inner[0]} x {inner[1]} where "
                               f"{self.window[0]} x {self.window[1]} was asked for")

    def close(self):
        if self._session:
            try:
                self._request("DELETE", f"/session/{self._session}", timeout=30)
            except (OSError, BrowserError):
                pass
            self._session = None
        self._stop_driver()

    def restart(self):
        """Closes the browser and starts it again on the same profile, as a person would."""
        self.close()
        return self.start()

    def __enter__(self):
        try:
            return self.start()
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def __exit__(self, *exc):
        self.close()
        if self._own_work:
            shutil.rmtree(self.work, ignore_errors=True)

    def _stop_driver(self):
        if self._process is None:
            return
        # The driver and the browser it started share the process group begun for the driver.
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self._process.pid, sig)
            except ProcessLookupError:
                break
            try:
                self._process.wait(timeout=5)
                break
            except subprocess.TimeoutExpired:
                continue
        self._process = None

    def _request(self, method, path, body=None, timeout=120):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self._base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                reply = json.loads(answer.read() or b"{}")
        except urllib.error.HTTPError as error:
            try:
                reply = json.loads(error.read() or b"{}")
            except ValueError:
                reply = {}
            value = reply.get("value") or {}
            raise BrowserError(f"{method} {path}: {value.get('error', error.code)}: "
                               f"{(value.get('message') or '').splitlines()[:1]}") from None
        return reply.get("value", reply)

    def _command(self, method, what, body=None, timeout=120):
        if not self._session:
            raise BrowserError("the browser is not running")
        return self._request(method, f"/session/{self._session}{what}", body, timeout)

    # What a test does with the page.

    def open(self, url):
        self._command("POST", "/url", {"url": url})

    def reload(self):
        self._command("POST", "/refresh", {})

    def title(self):
        return self._command("GET", "/title")

    def execute(self, script, *args):
        """Runs `script` as a function body in the page; its return value comes back."""
        return self._command("POST", "/execute/sync", {"script": script, "args": list(args)})

    def screenshot(self):
        """The window's pixels as PNG bytes."""
        return base64.b64decode(self._command("GET", "/screenshot"))

    def console(self):
        """The page's console messages since the last call, one line each."""
        try:
            entries = self._command("POST", "/se/log", {"type": "browser"})
        except BrowserError:
            return []
        return [f"{e.get('level', '')}: {e.get('message', '')}" for e in entries or []]

    def wait_for(self, condition, timeout=60, what="the page", poll=0.1):
        """Polls `condition` (a script's body, or a function of the browser) until it gives
        something true, which is returned; BrowserError after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition(self) if callable(condition) else self.execute(condition)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError(f"{what}: not reached in {timeout:g} s")
            time.sleep(poll)
