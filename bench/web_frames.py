#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The kitchen's frames in the web page, drawn: index.html?script=...&room=1&strict&draw&
frame-times plays sim/scripts/kitchen.txt on the canvas in a headless Chromium (WebGL through
SwiftShader) and, at the end, puts each frame's work time into <pre id="frame-times">, one
{"t": game time, "ms": work} a line, as the desktop player's --frame-times writes them.
Prints the 99th percentile, the median and the worst frame with the game time it ended at,
leaving out the first frame (the start: web_first_frame.py measures it). Goal: a 99th
percentile of at most 16.7 ms, the frame of a 60 Hz screen.

    python3 bench/web_frames.py [--site build-web/site] [--runs 1] [--script sim/scripts/...]
"""

import argparse
import json
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
# Nothing compiled is left beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE, "tools", "web"))
import browser  # noqa: E402
import webpage  # noqa: E402

GOAL_MS = 16.7
# Long enough for the script's game time played in real time, and then some.
RUN_SECONDS = 900


def percentile(sorted_values, fraction):
    return sorted_values[min(len(sorted_values) - 1, int(fraction * len(sorted_values)))]


def frame_times(text):
    """(ms, t) of each frame in the page's frame-times text, the first one left out."""
    frames = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        try:
            frame = json.loads(line)
            frames.append((float(frame["ms"]), float(frame["t"])))
        except (ValueError, KeyError, TypeError):
            raise ValueError(f"<pre id=\"frame-times\"> line {number}: expected "
                             f"{{\"t\": seconds, \"ms\": milliseconds}}, got {line!r}") from None
    return frames[1:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(SOURCE, "build-web", "site"))
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--script", default=os.path.join(SOURCE, "sim", "scripts",
                                                         "kitchen.txt"))
    options = parser.parse_args()
    missing = webpage.missing_site_files(options.site)
    if missing:
        sys.exit(f"web_frames: the site lacks {', '.join(missing)}")
    script = os.path.abspath(options.script)
    query = webpage.page_query("script/" + os.path.basename(script),
                               webpage.script_options(script), extra=["draw", "frame-times"])
    runs = []
    try:
        with browser.SiteServer({"/": options.site, "/script/": os.path.dirname(script)}) \
                as server, browser.Browser() as page:
            for _ in range(options.runs):
                webpage.play_in_page(page, server.url("index.html" + query), RUN_SECONDS)
                text = page.execute(webpage.READ_FRAME_TIMES)
                if text is None:
                    sys.exit("web_frames: the page has no <pre id=\"frame-times\"> at the end")
                frames = frame_times(text)
                if not frames:
                    sys.exit("web_frames: the page's <pre id=\"frame-times\"> has no frames")
                runs.append(frames)
    except browser.Missing as missing_browser:
        sys.exit(f"web_frames: {missing_browser}")
    except (webpage.PageError, ValueError) as error:
        sys.exit(f"web_frames: {error}")
    every = sorted(ms for run in runs for ms, _ in run)
    worst = max(frame for run in runs for frame in run)
    p99 = percentile(every, 0.99)
    load = webpage.machine_load()
    print(f"load {load:.1f}; {os.path.relpath(script, SOURCE)}: {len(every)} frames over "
          f"{len(runs)} runs: p99 {p99:.1f} ms, median {statistics.median(every):.1f} ms, worst "
          f"{worst[0]:.1f} ms at t={worst[1]:.2f} s, over {GOAL_MS:g} ms: "
          f"{sum(1 for ms in every if ms > GOAL_MS)}; goal: a p99 of at most {GOAL_MS:g} ms")
    return webpage.goal_status(p99 <= GOAL_MS)


if __name__ == "__main__":
    sys.exit(main())
