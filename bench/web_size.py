#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What a visitor downloads of the web page: the site's files, each compressed with gzip at
level 9 as a web server set up for it sends them, summed. Goal: at most 6 MB (6,000,000
bytes).

    python3 bench/web_size.py [--site build-web/site] [--served]

--served also loads index.html in a headless Chromium from a server that compresses what it
sends, and counts the bytes that went out until a few seconds after the first frame: what the
page really fetched, which the sum of the files may not be (a file never asked for, or one
asked twice).
"""

import argparse
import gzip
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# Nothing compiled is left beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools", "web"))
import browser  # noqa: E402
import webpage  # noqa: E402

GOAL_BYTES = 6_000_000
SETTLE_SECONDS = 3


def site_files(site):
    for folder, _, names in os.walk(site):
        for name in sorted(names):
            path = os.path.join(folder, name)
            yield os.path.relpath(path, site), path


def served_bytes(site):
    with browser.SiteServer({"/": site}, gzip=True) as server, browser.Browser() as page:
        page.open(server.url("index.html"))
        page.wait_for("return window.plumtwiggleFirstFrame", timeout=120,
                      what="window.plumtwiggleFirstFrame (the first frame)")
        time.sleep(SETTLE_SECONDS)
        return dict(server.bytes_sent)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(webpage.SOURCE, "build-web", "site"))
    parser.add_argument("--served", action="store_true",
                        help="also count what the page fetches from a compressing server")
    options = parser.parse_args()
    missing = webpage.missing_site_files(options.site)
    if missing:
        sys.exit(f"web_size: the site lacks {', '.join(missing)}: build the web build first")
    total_plain = total_packed = 0
    print(f"{'file':32} {'bytes':>12} {'gzip -9':>12}")
    for name, path in site_files(options.site):
        with open(path, "rb") as f:
            plain = f.read()
        packed = len(gzip.compress(plain, compresslevel=9, mtime=0))
        total_plain += len(plain)
        total_packed += packed
        print(f"{name:32} {len(plain):12,} {packed:12,}")
    print(f"{'all':32} {total_plain:12,} {total_packed:12,}")
    met = total_packed <= GOAL_BYTES
    if options.served:
        try:
            sent = served_bytes(options.site)
        except browser.Missing as missing_browser:
            sys.exit(f"web_size: --served: {missing_browser}")
        for path, count in sorted(sent.items()):
            print(f"served {path:25} {count:12,}")
        print(f"served in all: {sum(sent.values()):,} bytes until {SETTLE_SECONDS} s after the "
              "first frame")
        met = met and sum(sent.values()) <= GOAL_BYTES
    print(f"transfer size {total_packed / 1e6:.2f} MB; goal: at most {GOAL_BYTES / 1e6:g} MB")
    return webpage.goal_status(met)


if __name__ == "__main__":
    sys.exit(main())
