#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The whole game's script in the web page on the virtual clock: game time over wall time.
Plays sim/scripts/wholegame.txt with index.html?script=...&strict in a headless Chromium; the
page sets window.plumtwiggleScriptWallMs, the wall time between the script's start and its
end, when it is done; the game time is the log's last. Prints the median of the runs (the
first one in a browser compiles the page's WebAssembly, which the wall time leaves out).
Goal: at least 1,000 times real time.

    python3 bench/web_speed.py [--site build-web/site] [--runs 5] [--script sim/scripts/...]
"""

import argparse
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

GOAL = 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(SOURCE, "build-web", "site"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--script", default=os.path.join(SOURCE, "sim", "scripts",
                                                         "wholegame.txt"))
    options = parser.parse_args()
    missing = webpage.missing_site_files(options.site)
    if missing:
        sys.exit(f"web_speed: the site lacks {', '.join(missing)}")
    script = os.path.abspath(options.script)
    query = webpage.page_query("script/" + os.path.basename(script),
                               webpage.script_options(script))
    runs = []
    try:
        with browser.SiteServer({"/": options.site, "/script/": os.path.dirname(script)}) \
                as server, browser.Browser() as page:
            for _ in range(options.runs):
                lines = webpage.play_in_page(page, server.url("index.html" + query))
                wall_ms = page.execute("return window.plumtwiggleScriptWallMs")
                if not wall_ms:
                    sys.exit("web_speed: the page set no window.plumtwiggleScriptWallMs")
                runs.append((webpage.last_game_time(lines), wall_ms))
    except browser.Missing as missing_browser:
        sys.exit(f"web_speed: {missing_browser}")
    except webpage.PageError as error:
        sys.exit(f"web_speed: {error}")
    game_seconds = runs[0][0]
    walls = [wall for _, wall in runs]
    speeds = [game * 1000 / wall for game, wall in runs]
    median = statistics.median(speeds)
    load = webpage.machine_load()
    print(f"load {load:.1f}; {os.path.relpath(script, SOURCE)}: {game_seconds:.1f} s of game "
          f"time in a median {statistics.median(walls):.1f} ms ({min(walls):.1f} to "
          f"{max(walls):.1f}) over {len(runs)} runs: {median:,.0f} times real time; goal: at "
          f"least {GOAL:,.0f} times")
    return webpage.goal_status(median >= GOAL)


if __name__ == "__main__":
    sys.exit(main())
