# SPDX-License-Identifier: MIT
"""What the browser tests and the web benchmarks share about the web build's page: the site
folder's files, the page's query for a runner script, playing a script in the page and
reading its log, and the native programs' runs to compare with.

The page (index.html in the site folder) plays `index.html?script=URL` on the virtual clock
and, at the end, puts the runner's JSON Lines log in <pre id="log"> and sets document.title to
"done" (or "error: ..."); `room=N` and `strict` mirror the runner's options, `persist` keeps
its settings in the browser's storage, `draw` plays the script on the canvas in real time and
`frame-times` puts each frame's work time in <pre id="frame-times">.
"""

import json
import os
import re
import subprocess
import urllib.parse

from browser import BrowserError

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE_FILES = ["index.html", "plumtwiggle.js", "plumtwiggle.wasm", "plumtwiggle.data"]
OPTIONS_LINE = re.compile(r"^#\s*options:(.*)$")
READ_LOG = "var log = document.getElementById('log'); return log ? log.textContent : null;"
READ_FRAME_TIMES = ("var times = document.getElementById('frame-times');"
                    "return times ? times.textContent : null;")


class PageError(RuntimeError):
    """The page failed or did not finish; the message has its title and console."""


def missing_site_files(site):
    """The site's files that are not there, as paths."""
    return [os.path.join(site, name) for name in SITE_FILES
            if not os.path.isfile(os.path.join(site, name))]


def script_options(script):
    """The runner options on a script's own "# options:" line."""
    with open(script, encoding="utf-8") as text:
        for line in text:
            match = OPTIONS_LINE.match(line.strip())
            if match:
                return match.group(1).split()
    return []


def page_query(script_url, options=(), strict=True, persist=False, extra=()):
    """The page's query string for the script at `script_url` with the runner's `options` from
    its "# options:" line (the page mirrors --room N and --strict)."""
    fields = [("script", script_url)]
    options = list(options)
    while options:
        option = options.pop(0)
        if option == "--room" and options:
            fields.append(("room", options.pop(0)))
        elif option == "--strict":
            strict = True
        else:
            raise ValueError(f"the page has no counterpart of the runner's {option}")
    query = urllib.parse.urlencode(fields, safe="/")
    flags = (["strict"] if strict else []) + (["persist"] if persist else []) + list(extra)
    return "?" + "&".join([query] + flags)


def play_in_page(browser, url, timeout=300):
    """Opens `url` (a script run) and waits for its end; returns the log's lines. A title of
    "error: ..." or no end within `timeout` seconds raises PageError with the page's console."""
    browser.open(url)
    try:
        title = browser.wait_for(
            lambda b: (lambda t: t if t == "done" or t.startswith("error") else None)(b.title()),
            timeout=timeout, what=f"{url}: the title \"done\"", poll=0.05)
    except BrowserError as error:
        raise PageError(f"{error} (the title is {browser.title()!r})" +
                        console_text(browser)) from None
    if title != "done":
        raise PageError(f"{url}: the page's title is {title!r}" + console_text(browser))
    text = browser.execute(READ_LOG)
    if text is None:
        raise PageError(f"{url}: the page says done but has no <pre id=\"log\">" +
                        console_text(browser))
    return text.splitlines()


def console_text(browser, last=40):
    lines = browser.console()
    if not lines:
        return "\n(the page's console is empty)"
    shown = lines[-last:]
    skipped = f" (the last {len(shown)} of {len(lines)})" if len(lines) > len(shown) else ""
    return f"\nthe page's console{skipped}:\n" + "\n".join("  " + line for line in shown)


def run_native(program, args, what, env=None, timeout=600):
    """Runs a native program from the source root; returns its standard output, or raises
    RuntimeError naming the command, its status and its standard error."""
    command = [program, *args]
    done = subprocess.run(command, cwd=SOURCE, capture_output=True, text=True, env=env,
                          timeout=timeout, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"{what}: {' '.join(command)} exited with status "
                           f"{done.returncode}:\n{done.stderr.strip()}")
    return done.stdout


def runner_log(sim, script, writable=None):
    """The native runner's log of `script` (a path under the source root), strict, with the
    script's own options, as lines."""
    relative = os.path.relpath(os.path.abspath(script), SOURCE)
    args = ["--strict", *script_options(script), "--script", relative, "--log", "-"]
    if writable:
        args += ["--writable", writable]
    return run_native(sim, args, f"the runner on {relative}").splitlines()


def last_game_time(lines):
    """The game time of a log's last line, in seconds."""
    for line in reversed(lines):
        try:
            return json.loads(line)["t"]
        except (ValueError, KeyError, TypeError):
            continue
    raise ValueError("the log has no line with a game time")


def machine_load():
    """The one-minute load average, for a benchmark's line (NaN where there is none)."""
    try:
        return os.getloadavg()[0]
    except OSError:
        return float("nan")


def goal_status(met):
    """Says whether a benchmark met its goal; the status for its exit."""
    print("goal met" if met else "goal missed")
    return 0 if met else 1
