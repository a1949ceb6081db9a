#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The web page's cold start: from the navigation's start to its first presented frame (the
page sets window.plumtwiggleFirstFrame to performance.now() then, which counts from the
navigation's start), index.html in a headless Chromium served from loopback. Each load is a
new browser on a new profile, so nothing of the page (its compiled WebAssembly included) is
cached. Prints the median of the loads with their range. Goal: at most 2,000 ms over loopback
(the download's time over a real network is the size's goal, bench/web_size.py).

    python3 bench/web_first_frame.py [--site build-web/site] [--loads 7] [--query "room=1"]
"""

import argparse
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Nothing compiled is left beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools", "web"))
import browser  # noqa: E402
import webpage  # noqa: E402

GOAL_MS = 2000.0


def cold_load(site, query, gzip):
    with browser.SiteServer({"/": site}, gzip=gzip) as server, browser.Browser() as page:
        page.open(server.url("index.html" + (f"?{query}" if query else "")))
        return page.wait_for("return window.plumtwiggleFirstFrame", timeout=120,
                             what="window.plumtwiggleFirstFrame (the first frame)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(webpage.SOURCE, "build-web", "site"))
    parser.add_argument("--loads", type=int, default=7)
    parser.add_argument("--query", default="", help="the page's query, say room=1")
    parser.add_argument("--gzip", action="store_true", help="serve the files compressed")
    options = parser.parse_args()
    missing = webpage.missing_site_files(options.site)
    if missing:
        sys.exit(f"web_first_frame: the site lacks {', '.join(missing)}")
    try:
        times = [cold_load(options.site, options.query, options.gzip)
                 for _ in range(options.loads)]
    except browser.Missing as missing_browser:
        sys.exit(f"web_first_frame: {missing_browser}")
    load = webpage.machine_load()
    median = statistics.median(times)
    print(f"load {load:.1f}; first frame {median:.0f} ms after the navigation's start, median "
          f"of {len(times)} cold loads ({min(times):.0f} to {max(times):.0f}); goal: at most "
          f"{GOAL_MS:,.0f} ms")
    return webpage.goal_status(median <= GOAL_MS)


if __name__ == "__main__":
    sys.exit(main())
