#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages the project builds and tests with.
# Idempotent: packages already present are skipped; nothing prompts.
#
# ./setup.sh --web also installs what the WebAssembly build needs (Emscripten, the browser and
# its driver, the tools that unpack and build Debian's source packages), adds deb-src entries
# for the machine's own suites if it has none, and builds the page's libraries from Debian's
# source packages into a cache outside the clone (tools/web/build_deps.sh, docs/web.md).
set -eu

web=false
for arg in "$@"; do
    case "$arg" in
        --web) web=true ;;
        -h | --help)
            echo "usage: ./setup.sh [--web]"
            exit 0
            ;;
        *)
            echo "setup: unknown option '$arg' (usage: ./setup.sh [--web])" >&2
            exit 2
            ;;
    esac
done

packages="cmake ninja-build g++ clang pkg-config git
  libjansson-dev libsqlite3-dev sqlite3 libcurl4-openssl-dev libpng-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  libclang-rt-14-dev libfuzzer-14-dev openjdk-17-jdk-headless
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
  xdg-utils dpkg-dev file desktop-file-utils lintian appstream python3 groff-base
  hyperfine strace valgrind
  g++-aarch64-linux-gnu qemu-user
  libjansson-dev:arm64 libsqlite3-dev:arm64 libcurl4-openssl-dev:arm64 libpng-dev:arm64
  libcpp-httplib-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64"

# The web build: the compiler and the acorn its JavaScript optimizer loads, the browser the web
# tests drive, and what fetching and building the libraries' source packages takes (apt-get
# source, make for zlib's configure, tclsh for SQLite's amalgamation, flock for the cache's
# lock, pgrep for stopping an interrupted build).
web_packages="emscripten node-acorn chromium chromium-driver
  dpkg-dev xz-utils make tcl util-linux procps"

if $web; then
    packages="$packages $web_packages"
fi

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

SUDO=""
if [ "$(id -u)" != 0 ]; then
    SUDO="sudo"
fi

if ! $web; then
    if [ -z "$missing" ]; then
        echo "setup: all packages present"
        exit 0
    fi
fi

# Whether any deb-src entry is configured, in either of apt's formats.
has_deb_src() {
    grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list \
        /etc/apt/sources.list.d/*.list ||
        grep -qsiE '^types:.*[[:space:]]deb-src([[:space:]]|$)' /etc/apt/sources.list.d/*.sources
}

# Whether the source indexes those entries name have been downloaded.
has_source_indexes() {
    # shellcheck disable=SC2016 # apt's own $(FIELD) syntax
    apt-get indextargets --format '$(FILENAME)' 'Created-By: Sources' 2>/dev/null |
        while read -r index; do
            [ -e "$index" ] && echo yes && break
        done | grep -q yes
}

# Writes deb-src twins of the machine's enabled deb entries for its own release's suites (the
# codename and codename-*, so no third-party archive), deb822 stanzas from *.sources and
# one-line entries from sources.list and *.list, into files of our own.
add_deb_src() {
    # shellcheck disable=SC1091
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    if [ -z "$codename" ]; then
        echo "setup: /etc/os-release names no VERSION_CODENAME, so no deb-src entry can be added;" \
            "add one for your suite and run ./setup.sh --web again" >&2
        exit 1
    fi
    dir=/etc/apt/sources.list.d
    stanzas=$(awk -v codename="$codename" '
        function flush() {
            if (is_deb && !has_src && enabled && ours)
                printf "%s\n\n", stanza
            stanza = ""; is_deb = 0; has_src = 0; enabled = 1; ours = 0
        }
        BEGIN { enabled = 1 }
        FNR == 1 { flush() }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        {
            line = $0
            if (tolower($1) == "types:") {
                for (i = 2; i <= NF; i++) {
                    if ($i == "deb") is_deb = 1
                    if ($i == "deb-src") has_src = 1
                }
                line = "Types: deb-src"
            } else if (tolower($1) == "enabled:" && tolower($2) == "no") {
                enabled = 0
            } else if (tolower($1) == "suites:") {
                for (i = 2; i <= NF; i++)
                    if ($i == codename || index($i, codename "-") == 1) ours = 1
            }
            stanza = stanza (stanza == "" ? "" : "\n") line
        }
        END { flush() }
    ' "$dir"/*.sources 2>/dev/null || true)
    lines=$(cat /etc/apt/sources.list "$dir"/*.list 2>/dev/null |
        awk -v codename="$codename" '
            $1 == "deb" {
                suite = $3
                if ($2 ~ /^\[/)
                    for (i = 2; i <= NF; i++) if ($i ~ /\]$/) { suite = $(i + 2); break }
                if (suite == codename || index(suite, codename "-") == 1) { $1 = "deb-src"; print }
            }')
    if [ -z "$stanzas" ] && [ -z "$lines" ]; then
        echo "setup: found no deb entry for $codename to add a deb-src twin of; add a deb-src" \
            "entry for your suite and run ./setup.sh --web again" >&2
        exit 1
    fi
    header="# Added by Plumtwiggle's ./setup.sh --web: the web build's libraries come from these."
    if [ -n "$stanzas" ]; then
        printf '%s\n%s\n' "$header" "$stanzas" |
            $SUDO tee "$dir/plumtwiggle-deb-src.sources" >/dev/null
        echo "setup: added deb-src entries for $codename in $dir/plumtwiggle-deb-src.sources"
    fi
    if [ -n "$lines" ]; then
        printf '%s\n%s\n' "$header" "$lines" | $SUDO tee "$dir/plumtwiggle-deb-src.list" >/dev/null
        echo "setup: added deb-src entries for $codename in $dir/plumtwiggle-deb-src.list"
    fi
}

update=false
if $web; then
    if ! has_deb_src; then
        add_deb_src
        update=true
    elif ! has_source_indexes; then
        update=true
    fi
fi
if [ -n "$missing" ]; then
    update=true
fi

export DEBIAN_FRONTEND=noninteractive
if [ -n "$missing" ]; then
    echo "setup: installing$missing"
    # The ARM64 build's libraries come from Debian's arm64 packages beside the host's.
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        $SUDO dpkg --add-architecture arm64
    fi
fi
if $update; then
    $SUDO apt-get update -q
fi
if [ -n "$missing" ]; then
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $missing
else
    echo "setup: all packages present"
fi

if $web; then
    sh "$(dirname "$0")/tools/web/build_deps.sh"
fi
