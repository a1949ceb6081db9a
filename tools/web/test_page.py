#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The web build's page in a headless Chromium, against the native runner and player.

    python3 tools/web/test_page.py CASE --site build-web/site --sim build/sim/plumtwiggle-sim
                                   --player build/desktop/plumtwiggle [--out DIR]

Cases (ctest runs each as its own test, tests/web/CMakeLists.txt):

  whole-game-log   sim/scripts/wholegame.txt played in the page (index.html?script=...&strict)
                   logs line for line what the native runner logs for it
  settings-restart a first page answers the main menu's cookie notice with the page's
                   persistent storage (&persist); after the browser is closed and started again
                   on the same profile, a second page's settings dump is the one the runner
                   gives on a writable folder kept between the same two scripts; without
                   &persist the page starts from nothing
  menu-screen      index.html, played by hand, 12 s after its first frame looks as the
                   desktop player's frame nearest to it (--screenshot-after, the player's GL
                   renderer) of the main menu, outside the page's own elements (its
                   fullscreen button), and the window around its 3:2 game area is dark
  kitchen-screen   the same for index.html?room=1 against --room 1, the kitchen behind its
                   big banner

The files each case compares (the logs, the screenshots of both sides and their difference)
go into --out, so a person can look at them. Exit status: 0 passed, 1 failed, 77 when
Chromium or chromedriver is not installed (ctest's SKIP_RETURN_CODE), 2 a usage error.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import sys
import tempfile
import time
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))
# Nothing compiled is left beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(1, os.path.dirname(HERE))

import browser  # noqa: E402
import pictures  # noqa: E402
import webpage  # noqa: E402
from script_logs import describe  # noqa: E402

SOURCE = webpage.SOURCE
WHOLE_GAME = os.path.join(SOURCE, "sim", "scripts", "wholegame.txt")
TEST_SCRIPTS = os.path.join(SOURCE, "tests", "web")
FIRST_SCRIPT = os.path.join(TEST_SCRIPTS, "answer-cookie-notice.txt")
SECOND_SCRIPT = os.path.join(TEST_SCRIPTS, "dump-settings.txt")
MOUNTS = {"/scripts/": os.path.join(SOURCE, "sim", "scripts"), "/tests/": TEST_SCRIPTS}
SCRIPT_SECONDS = 300
FIRST_FRAME_SECONDS = 60
# A channel value above this outside the game area is no dark band.
DARK = 48


class Failure(Exception):
    """The case failed; the message says how."""


@dataclass
class Screen:
    """A screen of the game compared between the page and the desktop player."""
    name: str
    query: str  # after index.html
    player_options: list
    # Seconds of the page's real time after its first frame before the first screenshot, how
    # many screenshots and how far apart.
    wait: float
    shots: int
    spacing: float
    # The page plays in real time, so a screenshot's game time is known only from the real
    # time around it: the player's frames from `before` seconds before it to `after` seconds
    # after it are its candidates.
    before: float
    after: float
    # The largest mean absolute difference (0 to 255 a channel) from the nearest frame.
    bound: float


# The page's frame is found among the desktop player's drawn by its software renderer, then
# compared with that frame and its two neighbours drawn by the GL renderer (on the processor
# where there is no GPU), which costs three times as much but draws as the page's WebGL does:
# at the same frame of the main menu they differ by 0.06, where the software renderer's scaling
# and rotation differ by 2.2.
FINDING_RENDERER, REFERENCE_RENDERER = "software", "opengl"
FRAME = 1 / 30
# The page's game time follows its real time after the first frame to within a frame or two
# here, at a load of 70 too; `before` leaves room for a busier machine's page lagging behind.
# The bound: the nearest frame differs by 0.06 on the main menu and 0.2 to 0.3 in the kitchen
# (the shade over it blends a little otherwise), a neighbouring frame of the menu by 0.4; a
# missing button of 80 x 80 points would cost about 1.
SCREENS = {
    # The main menu moves everywhere (the girls, the title, the play button, the clock's hands
    # turning once in 20 and 30 s).
    "menu-screen": Screen("menu", "", [], wait=12, shots=2, spacing=0.4, before=1.0,
                          after=0.25, bound=0.5),
    # The kitchen behind its big banner, from 7 s of game time on: the girl and the glow of the
    # next tool's button move.
    "kitchen-screen": Screen("kitchen", "?room=1", ["--room", "1"], wait=12, shots=2,
                             spacing=0.4, before=1.0, after=0.25, bound=0.5),
}


def first_difference_report(runner_lines, page_lines, what):
    report = describe(runner_lines, page_lines)
    return (f"{what}: the page's log ({len(page_lines)} lines) differs from the runner's "
            f"({len(runner_lines)} lines); \"expected\" is the runner's, \"got\" the page's:\n" +
            "\n".join(report))


def settings_values(lines):
    for line in lines:
        try:
            event = json.loads(line)
        except ValueError:
            continue
        if event.get("ev") == "settings":
            return event.get("values", {})
    return None


def settings_difference(expected, got):
    """The keys whose values differ between two settings dumps, one a line."""
    if expected is None or got is None:
        return ["  (a settings event is missing from " +
                ("the runner's log)" if expected is None else "the page's log)")]
    out = []
    for key in sorted(set(expected) | set(got)):
        if expected.get(key, "(none)") != got.get(key, "(none)"):
            out.append(f"  {key}: runner {json.dumps(expected.get(key))}, page "
                       f"{json.dumps(got.get(key))}")
    return out


def save_lines(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(line + "\n" for line in lines))


def script_url(script):
    relative = os.path.relpath(script, SOURCE)
    if relative.startswith("sim/scripts/"):
        return "scripts/" + relative[len("sim/scripts/"):]
    if relative.startswith("tests/web/"):
        return "tests/" + relative[len("tests/web/"):]
    raise ValueError(f"{script} is not served to the page")


def page_url(server, script, persist=False):
    query = webpage.page_query(script_url(script), webpage.script_options(script),
                               persist=persist)
    return server.url("index.html" + query)


def compare_logs(runner_lines, page_lines, what, out, name):
    save_lines(os.path.join(out, f"{name}.runner.jsonl"), runner_lines)
    save_lines(os.path.join(out, f"{name}.page.jsonl"), page_lines)
    if runner_lines != page_lines:
        raise Failure(first_difference_report(runner_lines, page_lines, what) +
                      f"\nboth logs: {os.path.join(out, name)}.{{runner,page}}.jsonl")
    print(f"{what}: {len(page_lines)} lines, the same as the runner's")


# The cases.

def whole_game_log(options, work):
    runner = webpage.runner_log(options.sim, WHOLE_GAME)
    with serve(options.site) as server, browser.Browser(work=os.path.join(work, "b")) as page:
        lines = webpage.play_in_page(page, page_url(server, WHOLE_GAME), SCRIPT_SECONDS)
    compare_logs(runner, lines, "sim/scripts/wholegame.txt", options.out, "wholegame")


def settings_restart(options, work):
    kept = os.path.join(work, "writable")
    os.makedirs(kept)
    runner_first = webpage.runner_log(options.sim, FIRST_SCRIPT, writable=kept)
    runner_second = webpage.runner_log(options.sim, SECOND_SCRIPT, writable=kept)
    runner_fresh = webpage.runner_log(options.sim, SECOND_SCRIPT)
    if settings_values(runner_second) == settings_values(runner_fresh):
        raise Failure(f"{os.path.relpath(FIRST_SCRIPT, SOURCE)} leaves the runner's stored "
                      "settings as a first launch finds them, so a restart would show nothing")
    profile = os.path.join(work, "profile")
    with serve(options.site) as server, \
            browser.Browser(profile=profile, work=os.path.join(work, "b")) as page:
        first = webpage.play_in_page(page, page_url(server, FIRST_SCRIPT, persist=True),
                                     SCRIPT_SECONDS)
        compare_logs(runner_first, first, "the first page (persist)", options.out,
                     "settings-first")
        page.restart()
        second = webpage.play_in_page(page, page_url(server, SECOND_SCRIPT, persist=True),
                                      SCRIPT_SECONDS)
        try:
            compare_logs(runner_second, second, "after the browser's restart (persist)",
                         options.out, "settings-second")
        except Failure as failure:
            raise Failure(f"{failure}\nthe settings that differ:\n" + "\n".join(
                settings_difference(settings_values(runner_second),
                                    settings_values(second)))) from None
        # Storage is the page's only when asked for: without persist it starts from nothing.
        fresh = webpage.play_in_page(page, page_url(server, SECOND_SCRIPT), SCRIPT_SECONDS)
        compare_logs(runner_fresh, fresh, "without persist, on the same profile",
                     options.out, "settings-fresh")


def desktop_reference(player, screen, size, frame, renderer, work):
    """The desktop player's screenshot of `screen` at frame `frame` (of 1/30 s): its path."""
    folder = tempfile.mkdtemp(prefix="writable-", dir=work)
    path = os.path.join(work, f"{screen.name}-{renderer}-{frame}.png")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    # A sanitizer build's player: SDL's and GL's drivers, loaded with dlopen, keep allocations
    # that LeakSanitizer cannot tell from ours (as tests/CMakeLists.txt says for SDL's tests).
    env["ASAN_OPTIONS"] = ":".join(filter(None, ["detect_leaks=0", env.get("ASAN_OPTIONS")]))
    env.pop("SDL_RENDER_DRIVER", None)
    if renderer != "software":
        env["SDL_RENDER_DRIVER"] = renderer
    seconds = frame * FRAME
    webpage.run_native(player, ["--mute", "--writable", folder, *screen.player_options,
                                "--window", f"{size[0]}x{size[1]}",
                                "--screenshot-after", f"{seconds - FRAME / 4:.6f}", path],
                       f"the desktop player's {screen.name} at {seconds:.3f} s (frame "
                       f"{frame}, {renderer} renderer)", env=env)
    return path


def desktop_references(options, screen, size, frames, renderer, work):
    with concurrent.futures.ThreadPoolExecutor() as pool:
        return dict(zip(frames, pool.map(
            lambda f: desktop_reference(options.player, screen, size, f, renderer, work),
            frames)))


def read_small(path):
    return every_fourth(pictures.read_png(path))


def every_fourth(picture):
    """Every fourth pixel of every fourth row: enough to find the nearest pair quickly."""
    rows = []
    stride = picture.width * 3
    for y in range(0, picture.height, 4):
        row = picture.pixels[y * stride:(y + 1) * stride]
        rows.append(b"".join(row[x:x + 3] for x in range(0, stride, 12)))
    return pictures.Picture(len(rows[0]) // 3, len(rows), b"".join(rows))


# The page's own elements drawn over the window (a button, a message), which are no part of
# the game's picture: everything shown but the canvas and what holds it.
OVERLAYS = """
const canvas = document.querySelector('canvas');
const found = [];
for (const element of document.body.querySelectorAll('*')) {
  if (element === canvas || element.contains(canvas))
    continue;
  const style = getComputedStyle(element);
  if (style.display === 'none' || style.visibility === 'hidden' || style.opacity === '0')
    continue;
  const box = element.getBoundingClientRect();
  if (box.width > 0 && box.height > 0)
    found.push([element.tagName.toLowerCase() + (element.id ? '#' + element.id : ''),
                box.left, box.top, box.right, box.bottom]);
}
return found;
"""


@dataclass
class Shot:
    picture: pictures.Picture
    overlays: list  # (what, (left, top, width, height)) in window pixels
    since: tuple  # the page's real time after its first frame before and after it, seconds


def overlays_of(page):
    found = []
    for what, left, top, right, bottom in page.execute(OVERLAYS):
        x0, y0 = int(left), int(top)
        found.append((what, (x0, y0, -int(-right) - x0, -int(-bottom) - y0)))
    return found


def page_screenshots(options, screen, work):
    """The page's screenshots of `screen`, each a Shot of the whole window."""
    shots = []
    with serve(options.site) as server, browser.Browser(work=os.path.join(work, "b")) as page:
        page.open(server.url("index.html" + screen.query))
        try:
            first = page.wait_for("return window.plumtwiggleFirstFrame", FIRST_FRAME_SECONDS,
                                  what="window.plumtwiggleFirstFrame (the first frame)")
        except browser.BrowserError as error:
            raise Failure(f"{error}{webpage.console_text(page)}") from None

        def since():
            return (page.execute("return performance.now()") - first) / 1000

        time.sleep(max(0.0, screen.wait - since()))
        for _ in range(screen.shots):
            overlays = overlays_of(page)
            start = since()
            png = page.screenshot()
            end = since()
            # What came or went during the screenshot is left out too.
            after = overlays_of(page)
            shots.append(Shot(pictures.decode_png(png, "the page's screenshot"),
                              overlays + [o for o in after if o not in overlays], (start, end)))
            time.sleep(screen.spacing)
        title = page.title()
        if title.startswith("error"):
            raise Failure(f"the page's title is {title!r}{webpage.console_text(page)}")
    return shots


def game_area_of(shot, number, area, out, name):
    """The shot's game area, with the page's own elements inside it as rectangles, after
    checking the window around it is dark; the whole shot is kept in `out`."""
    saved = os.path.join(out, f"{name}-page-{number}.png")
    picture = shot.picture
    pictures.write_png(picture, saved)
    if (picture.width, picture.height) != browser.WINDOW:
        raise Failure(f"{saved}: {picture.width} x {picture.height} where the window is "
                      f"{browser.WINDOW[0]} x {browser.WINDOW[1]}")
    # The page's own elements are left out, in the bands and in the game area alike.
    masks = [rectangle for _, rectangle in shot.overlays]
    # A pixel's slack at the area's edges, where the canvas's edge may be blended.
    grown = (area[0] - 1, area[1] - 1, area[2] + 2, area[3] + 2)
    brightest = pictures.brightest_outside(pictures.cover(picture, masks)[0], grown)
    if brightest > DARK:
        raise Failure(f"{saved}: a channel value of {brightest} outside the 3:2 game area "
                      f"{area[2]} x {area[3]} at ({area[0]}, {area[1]}) of the window, where "
                      f"it should be dark (at most {DARK})")
    inside = [(x - area[0], y - area[1], w, h) for x, y, w, h in masks]
    return pictures.crop(picture, *area), inside


def difference_left_out(page, player, inside):
    """The mean absolute difference of the pixels outside the rectangles `inside`, and the
    two pictures with those rectangles covered."""
    page_bare, left_out = pictures.cover(page, inside)
    player_bare, _ = pictures.cover(player, inside)
    total = page.width * page.height
    difference = pictures.mean_absolute_difference(page_bare, player_bare)
    return difference * total / (total - left_out), page_bare, player_bare, left_out


def compare_screen(options, work, screen):
    area = pictures.game_area(*browser.WINDOW)
    shots = page_screenshots(options, screen, work)
    areas = [game_area_of(shot, number, area, options.out, screen.name)
             for number, shot in enumerate(shots, 1)]
    first = int((shots[0].since[0] - screen.before) / FRAME)
    last = int((shots[-1].since[1] + screen.after) / FRAME) + 1
    frames = range(max(1, first), last + 1)

    # The nearest frames, on every fourth pixel of the quick renderer's pictures.
    found = desktop_references(options, screen, area[2:], frames, FINDING_RENDERER, work)
    with concurrent.futures.ProcessPoolExecutor() as pool:
        small = dict(zip(frames, pool.map(read_small, [found[f] for f in frames])))
    nearest = []
    for number, (crop, inside) in enumerate(areas, 1):
        page_small = every_fourth(crop)
        # Every fourth pixel of a rectangle is covered, and one more for its rounding.
        small_inside = [(x // 4, y // 4, -(-w // 4) + 1, -(-h // 4) + 1) for x, y, w, h in inside]
        _, best = min((difference_left_out(page_small, small[frame], small_inside)[0], frame)
                      for frame in frames)
        # The two renderers' own differences can put a neighbour first.
        nearest += [(number, frame) for frame in (best - 1, best, best + 1)]

    # Those frames drawn as the page draws them, compared whole.
    drawn = desktop_references(options, screen, area[2:], sorted({f for _, f in nearest}),
                               REFERENCE_RENDERER, work)
    results = []
    for number, frame in nearest:
        crop, inside = areas[number - 1]
        results.append((difference_left_out(crop, pictures.read_png(drawn[frame]), inside),
                        number, frame))
    (difference, page_bare, player_bare, left_out), number, frame = min(
        results, key=lambda r: (r[0][0], r[1], r[2]))

    kept = os.path.join(options.out, f"{screen.name}-desktop.png")
    shutil.copyfile(drawn[frame], kept)
    shown = os.path.join(options.out, f"{screen.name}-difference.png")
    pictures.write_png(pictures.difference_picture(page_bare, player_bare), shown)
    start, end = shots[number - 1].since
    page_file = os.path.join(options.out, f"{screen.name}-page-{number}.png")
    where = (f"the page's screenshot {number} ({page_file}, taken {start:.2f} to {end:.2f} s "
             f"after its first frame) against the player's frame at {frame * FRAME:.3f} s "
             f"({kept}, {REFERENCE_RENDERER} renderer), the nearest of its frames from "
             f"{frames[0] * FRAME:.2f} to {frames[-1] * FRAME:.2f} s; their difference, four "
             f"times as bright: {shown}")
    if left_out:
        where += ("; left out, the page's own " + ", ".join(
            f"{what} ({w} x {h} at {x}, {y})" for what, (x, y, w, h) in shots[number - 1].overlays)
            + f": {left_out} pixels of the game area")
    if difference > screen.bound:
        raise Failure(f"{screen.name}: the page's game area differs from the desktop player's "
                      f"by {difference:.2f} on average (0 to 255 a channel; the bound is "
                      f"{screen.bound:g}): {where}")
    print(f"{screen.name}: a mean difference of {difference:.2f} (bound {screen.bound:g}): "
          f"{where}")


def serve(site):
    return browser.SiteServer({"/": site, **MOUNTS})


CASES = {
    "whole-game-log": whole_game_log,
    "settings-restart": settings_restart,
    **{name: (lambda screen: lambda options, work: compare_screen(options, work, screen))(s)
       for name, s in SCREENS.items()},
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--site", required=True, help="the web build's site folder")
    parser.add_argument("--sim", required=True, help="the native plumtwiggle-sim")
    parser.add_argument("--player", required=True, help="the native plumtwiggle")
    parser.add_argument("--out", default=os.path.join(SOURCE, "build", "web-tests"),
                        help="where the logs and screenshots compared are kept")
    options = parser.parse_args()
    try:
        browser.find_browser()
    except browser.Missing as missing:
        print(f"SKIP: {missing}")
        return browser.SKIP_STATUS
    missing = webpage.missing_site_files(options.site)
    if missing:
        print(f"FAIL: the site folder lacks {', '.join(missing)}: build the web build first")
        return 1
    for program in (options.sim, options.player):
        if not os.access(program, os.X_OK):
            print(f"FAIL: {program}: no such program (build the native build first)")
            return 1
    os.makedirs(options.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="pt-web-test-") as work:
        try:
            CASES[options.case](options, work)
        except (Failure, webpage.PageError, browser.BrowserError, RuntimeError,
                pictures.PictureError) as failure:
            print(f"FAIL: {options.case}: {failure}")
            return 1
    print(f"PASS: {options.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
