#!/bin/sh
# SPDX-License-Identifier: MIT
# Serves the web build's page on loopback for a try: sh tools/serve_web.sh [PORT [SITE]]
# (default 8080 and build-web/site, made by `cmake --preset web && cmake --build --preset web`).
# Any static web server serves the folder as well; this one is Python's own.
set -eu
cd "$(dirname "$0")/.."
port=${1:-8080}
site=${2:-build-web/site}
if [ ! -f "$site/index.html" ]; then
    echo "serve_web: there is no page in $site; build it first:" >&2
    echo "  ./setup.sh --web && cmake --preset web && cmake --build --preset web" >&2
    exit 1
fi
echo "serve_web: open http://127.0.0.1:$port/ in a browser (Ctrl-C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
