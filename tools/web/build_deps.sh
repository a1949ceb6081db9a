#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the web build's libraries for WebAssembly, static, from Debian's source packages (with
# Debian's patches): zlib, libpng, SQLite, Jansson, SDL2, SDL2_mixer, FreeType and SDL2_ttf.
#
# They go into a cache outside the clone, one folder per set of inputs (this script, the
# Emscripten version and the source packages' versions), so a second run finds its folder and
# does nothing, and a changed script or a new Debian version builds a new one:
#
#   ${PT_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/plumtwiggle/web-deps}/
#     KEY/prefix/            headers, .a, pkg-config and CMake files of all eight
#     KEY/logs/NAME.log      each library's configure, build and install output
#     KEY/inputs.txt         what KEY is the hash of
#     KEY-base/prefix/       zlib, libpng, SQLite and Jansson alone, there while the rest builds
#     current -> KEY         the last complete set; cmake/web.cmake builds against it
#     sources/               the downloaded source packages, kept for the next build
#
# A build runs in a temporary folder beside them and is renamed into place when complete, so an
# interrupted one never looks complete; the next run removes what it left. With
# PT_WEB_DEPS_READY_DIR=DIR, DIR/READY-base and DIR/READY-all are written as each set is in
# place, holding its prefix, for whoever waits on a build running elsewhere.
#
# Usage: tools/web/build_deps.sh [--print-prefix]
#   --print-prefix   prints the complete set's prefix for these inputs and builds nothing;
#                    fails if it is not built
set -eu

say() { echo "build_deps: $*"; }
die() {
    echo "build_deps: $*" >&2
    exit 1
}

print_prefix=false
for arg in "$@"; do
    case "$arg" in
        --print-prefix) print_prefix=true ;;
        -h | --help)
            sed -n '/^# Usage:/,/^set -eu/p' "$0" | sed -e '/^set -eu/d' -e 's/^# \{0,1\}//'
            exit 0
            ;;
        *) die "unknown option '$arg' (usage: tools/web/build_deps.sh [--print-prefix])" ;;
    esac
done

script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
cache=${PT_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/plumtwiggle/web-deps}
jobs=$(nproc)
# -O2 rather than -Os: these are the hot paths (inflating pictures, decoding MP3, rasterising
# glyphs), and the page's own link runs wasm-opt over everything anyway. No -g: DWARF in a
# .wasm is megabytes.
optimize="-O2"

# Debian's source packages, in the order they build.
base_sources="zlib libpng1.6 sqlite3 jansson"
sources="$base_sources libsdl2 freetype libsdl2-mixer libsdl2-ttf"

missing_tools=""
for tool in emcc emcmake emconfigure emmake emar cmake ninja make cc tclsh pkg-config apt-get \
    dpkg-source flock pgrep sha256sum; do
    command -v "$tool" >/dev/null 2>&1 || missing_tools="$missing_tools $tool"
done
[ -z "$missing_tools" ] || die "missing tools:$missing_tools (./setup.sh --web installs them)"

# emcc's JavaScript optimizer loads acorn; Debian's node-acorn puts it in /usr/share/nodejs.
node_modules=""
for dir in $(printf '%s' "${NODE_PATH:-}" | tr ':' ' ') /usr/share/nodejs /usr/lib/nodejs; do
    if [ -e "$dir/acorn/package.json" ]; then
        node_modules=$dir
        break
    fi
done
[ -n "$node_modules" ] || die "emcc's optimizer needs acorn, found neither in NODE_PATH nor in" \
    "/usr/share/nodejs (Debian's node-acorn; ./setup.sh --web installs it)"
export NODE_PATH="$node_modules${NODE_PATH:+:$NODE_PATH}"

# What apt-get source would fetch: the .dsc of each package, named NAME_VERSION.dsc.
# shellcheck disable=SC2086 # one word per package
if ! listing=$(LC_ALL=C apt-get source --print-uris $sources 2>&1); then
    printf '%s\n' "$listing" | grep '^E:' >&2 || true
    die "apt-get cannot list the source packages: the machine needs deb-src entries for its" \
        "suites and their indexes (./setup.sh --web adds them and runs apt-get update)"
fi
dscs=$(printf '%s\n' "$listing" | awk '$2 ~ /\.dsc$/ { print $2 }')
for name in $sources; do
    printf '%s\n' "$dscs" | grep -q "^${name}_" || die "apt-get lists no source package '$name'"
done

inputs=$(
    echo "script $(sha256sum <"$script" | cut -d' ' -f1)"
    echo "emscripten $(emcc --version | head -n 1)"
    for dsc in $dscs; do
        version=${dsc#*_}
        echo "source ${dsc%%_*} ${version%.dsc}"
    done
)
key=$(printf '%s\n' "$inputs" | sha256sum | cut -c1-16)
final="$cache/$key"
base_final="$cache/$key-base"

signal() { # NAME PREFIX
    if [ -n "${PT_WEB_DEPS_READY_DIR:-}" ]; then
        mkdir -p "$PT_WEB_DEPS_READY_DIR"
        printf '%s\n' "$2" >"$PT_WEB_DEPS_READY_DIR/.$1.tmp"
        mv "$PT_WEB_DEPS_READY_DIR/.$1.tmp" "$PT_WEB_DEPS_READY_DIR/$1"
    fi
}

point_current() {
    ln -sfn "$key" "$cache/.current.tmp"
    mv -T "$cache/.current.tmp" "$cache/current"
}

finish_complete() {
    point_current
    signal READY-base "$final/prefix"
    signal READY-all "$final/prefix"
    say "libraries up to date in $final/prefix"
}

if $print_prefix; then
    [ -d "$final/prefix" ] || die "the libraries for these inputs are not built (no $final):" \
        "run tools/web/build_deps.sh"
    printf '%s\n' "$final/prefix"
    exit 0
fi

if [ -d "$final/prefix" ]; then
    finish_complete
    exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
if ! flock -n 9; then
    say "another build holds $cache/.lock; waiting for it"
    flock 9
fi
if [ -d "$final/prefix" ]; then
    finish_complete
    exit 0
fi
# Under the lock no other build runs: what is there is left by an interrupted one.
rm -rf "$cache"/.tmp-*

# The builds run in the background, where a shell ignores SIGINT: an interrupted run stops each
# build's whole tree of processes itself. The next run clears their folder.
descendants() { # PID
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}
stop_builds() {
    pids=""
    for entry in $running; do
        pids="$pids ${entry%%:*} $(descendants "${entry%%:*}" | tr '\n' ' ')"
    done
    # shellcheck disable=SC2086 # one word per process
    [ -z "${pids# }" ] || kill -TERM $pids 2>/dev/null || true
    wait
}
trap 'echo "build_deps: interrupted; stopping the library builds" >&2; stop_builds; exit 130' \
    INT TERM HUP

started=$(date +%s)
tmp=$(mktemp -d "$cache/.tmp-$key.XXXXXX")
chmod "$(umask -S)" "$tmp"
prefix="$tmp/prefix"
logs="$tmp/logs"
src="$tmp/src"
build="$tmp/build"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$logs" "$src" "$build" "$cache/sources"
printf '%s\n' "$inputs" >"$tmp/inputs.txt"
say "building the web libraries in $tmp (logs in $logs), to be $final"

# Only our prefix: never the host's .pc files, nor Emscripten's stand-ins for its own ports.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=""
unset PKG_CONFIG_SYSROOT_DIR

say "fetching and unpacking the source packages"
# shellcheck disable=SC2086
if ! (cd "$cache/sources" && apt-get source --download-only $sources) >"$logs/sources.log" 2>&1
then
    die "downloading the source packages failed; see $logs/sources.log"
fi
for dsc in $dscs; do
    name=${dsc%%_*}
    [ -e "$cache/sources/$dsc" ] || die "apt-get did not fetch $dsc (did the index change" \
        "meanwhile? run again); see $logs/sources.log"
    dpkg-source -x "$cache/sources/$dsc" "$src/$name" >>"$logs/sources.log" 2>&1 ||
        die "unpacking $dsc failed; see $logs/sources.log"
done

# Replaces the folder name OLD by NEW in the text files under TREE: the .pc files, CMake package
# files and *-config scripts name the prefix they were installed to.
relocate() { # TREE OLD NEW
    old=$(printf '%s' "$2" | sed 's/[][\.*^$|]/\\&/g')
    new=$(printf '%s' "$3" | sed 's/[\&|]/\\&/g')
    grep -rlIF -- "$2" "$1" | while IFS= read -r file; do
        sed -i "s|$old|$new|g" "$file"
    done
    if grep -rlIF -- "$2" "$1" >/dev/null; then
        die "files under $1 still name $2 after relocating them"
    fi
}

cmake_configure_build() { # NAME SOURCE_FOLDER CMAKE_OPTION...
    name=$1
    folder=$2
    shift 2
    emcmake cmake -S "$folder" -B "$build/$name" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$optimize -DNDEBUG" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@"
    cmake --build "$build/$name" -j "$jobs"
}

cmake_library() { # NAME SOURCE_FOLDER CMAKE_OPTION...
    cmake_configure_build "$@"
    cmake --install "$build/$1"
}

build_zlib() {
    cd "$src/zlib"
    CFLAGS="$optimize" emconfigure ./configure --static --prefix="$prefix"
    emmake make -j "$jobs" install
}

build_libpng1_6() {
    cmake_library libpng "$src/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
}

# SQLite's amalgamation is made by its own build on the host (lemon, tclsh), then compiled for
# the page. One thread and no dlopen there; the usleep and *_r functions Emscripten's C library
# has are the ones SQLite's configure would find on Linux.
sqlite_defines="-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DHAVE_USLEEP=1
  -DHAVE_LOCALTIME_R=1 -DHAVE_GMTIME_R=1 -DHAVE_STRCHRNUL=1 -DHAVE_ISNAN=1"

build_sqlite3() {
    mkdir -p "$build/sqlite3"
    cd "$build/sqlite3"
    env -u CFLAGS CC=cc "$src/sqlite3/configure" --disable-tcl --disable-readline --disable-shared
    make -j "$jobs" sqlite3.c sqlite3.h
    # shellcheck disable=SC2086
    emcc $optimize -DNDEBUG $sqlite_defines -c sqlite3.c -o sqlite3.o
    emar rcs libsqlite3.a sqlite3.o
    cp sqlite3.h "$src/sqlite3/src/sqlite3ext.h" "$prefix/include/"
    cp libsqlite3.a "$prefix/lib/"
    cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine, single-threaded, for WebAssembly
Version: $(cat "$src/sqlite3/VERSION")
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
}

build_jansson() {
    cmake_library jansson "$src/jansson" -DJANSSON_BUILD_SHARED_LIBS=OFF \
        -DJANSSON_BUILD_DOCS=OFF -DJANSSON_EXAMPLES=OFF -DJANSSON_WITHOUT_TESTS=ON
}

# No threads in the page (they would need cross-origin isolation headers) and nothing loaded
# at run time; the Emscripten video driver brings the opengles2 renderer over WebGL. SDL2
# builds while the small libraries do and installs after them (install_libsdl2), so the copy
# of those published on their own holds nothing of it.
build_libsdl2() {
    cmake_configure_build SDL2 "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_TESTS=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_CCACHE=OFF
}

# SDL2's audio code calls two JavaScript helpers of Emscripten's (autoResumeAudioContext,
# dynCall) that a link keeps only when asked to, as Emscripten's own SDL2 port asks. Here sdl2.pc
# asks, through a JavaScript library of ours rather than -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE with
# its $ signs, which CMake's Ninja generator escapes once too often. It also turns off
# Emscripten's JavaScript SDL (-sUSE_SDL=0), otherwise linked by default.
install_libsdl2() {
    cmake --install "$build/SDL2" >>"$logs/libsdl2.log" 2>&1 ||
        die "installing SDL2 failed; its log is $logs/libsdl2.log"
    cat >"$prefix/lib/libSDL2-emscripten.js" <<'JS'
// SDL2's audio code calls these helpers of Emscripten's; a link keeps them only when asked.
DEFAULT_LIBRARY_FUNCS_TO_INCLUDE.push('$autoResumeAudioContext', '$dynCall');
JS
    # shellcheck disable=SC2016 # ${libdir} is pkg-config's
    sed -i 's|^Libs: \(.*\)$|Libs: \1 -sUSE_SDL=0 --js-library=${libdir}/libSDL2-emscripten.js|' \
        "$prefix/lib/pkgconfig/sdl2.pc"
    grep -q '^Libs: .*libSDL2-emscripten.js$' "$prefix/lib/pkgconfig/sdl2.pc" ||
        die "sdl2.pc has no Libs line to add the link's JavaScript library to"
}

build_freetype() {
    cmake_library freetype "$src/freetype" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON
}

# SDL2_mixer's and SDL2_ttf's builds write their .pc files only for shared libraries: this
# writes them from the package's own template. The prefix holds nothing but static libraries,
# so what a shared library would have kept to itself (FreeType for SDL2_ttf) is in Requires,
# where a plain pkg-config --libs finds it too. SDL2_mixer is named by its file: emcc takes
# -lSDL2_mixer for a request of its own SDL2_mixer port.
write_sdl_pc() { # NAME SOURCE_FOLDER REQUIRES
    sdl_version=$(sed -n 's/^set(SDL_REQUIRED_VERSION \([0-9.]*\))$/\1/p' "$2/CMakeLists.txt")
    own_version=$(sed -n 's/^set(\(MAJOR\|MINOR\|MICRO\)_VERSION \([0-9]*\))$/\2/p' \
        "$2/CMakeLists.txt" | paste -sd.)
    if [ -z "$sdl_version" ] || [ -z "$own_version" ]; then
        die "cannot read the versions for $1.pc from $2/CMakeLists.txt"
    fi
    # shellcheck disable=SC2016 # ${prefix} and ${exec_prefix} are pkg-config's
    sed -e "s|@prefix@|$prefix|" -e 's|@exec_prefix@|${prefix}|' \
        -e 's|@libdir@|${exec_prefix}/lib|' -e 's|@includedir@|${prefix}/include|' \
        -e "s|@VERSION@|$own_version|" \
        -e "s|^Requires: sdl2 >= @SDL_VERSION@|Requires: sdl2 >= $sdl_version${3:+, $3}|" \
        -e 's|@PC_REQUIRES@||' -e 's|@PC_LIBS@||' -e 's|-lSDL2_mixer$|${libdir}/libSDL2_mixer.a|' \
        "$2/$1.pc.in" >"$prefix/lib/pkgconfig/$1.pc"
    if grep -q @ "$prefix/lib/pkgconfig/$1.pc"; then
        die "$1.pc.in has a field this script does not fill"
    fi
}

# The built-in decoders only (dr_mp3, stb_vorbis, WAV): nothing of the content needs another
# library, and no external player can run in a page.
build_libsdl2_mixer() {
    cmake_library SDL2_mixer "$src/libsdl2-mixer" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
        -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
        -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
    write_sdl_pc SDL2_mixer "$src/libsdl2-mixer" ""
}

build_libsdl2_ttf() {
    cmake_library SDL2_ttf "$src/libsdl2-ttf" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
        -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
    write_sdl_pc SDL2_ttf "$src/libsdl2-ttf" freetype2
}

# Each library builds in the background into its own log; start NAME... starts them and
# finish NAME... waits for them. SDL2 needs none of the others and its configure step alone
# takes longest, so it starts first and builds while the rest do.
running="" # PID:NAME of each started build not waited for yet

start() { # SOURCE...
    for name in "$@"; do
        say "building $name"
        (
            set -eux
            "build_$(printf '%s' "$name" | tr -- '-.' '__')"
        ) >"$logs/$name.log" 2>&1 &
        running="$running $!:$name"
    done
}

report_failure() { # SOURCE
    echo "build_deps: building $1 failed; its log is $logs/$1.log, which ends:" >&2
    tail -n 25 "$logs/$1.log" | sed 's/^/    /' >&2
}

# Waits for the named builds; if one failed, says so at once, then waits for all the others too
# (so none still writes into the folder) and stops.
finish() { # SOURCE...
    failed=false
    for name in "$@"; do
        still=""
        for entry in $running; do
            if [ "${entry#*:}" != "$name" ]; then
                still="$still $entry"
            elif ! wait "${entry%%:*}"; then
                report_failure "$name"
                failed=true
            fi
        done
        running=$still
    done
    $failed || return 0
    [ -z "$running" ] || say "waiting for the other builds to stop"
    for entry in $running; do
        wait "${entry%%:*}" || report_failure "${entry#*:}"
    done
    die "stopped: the build's folder $tmp is left for a look and removed by the next run"
}

# Checks that each pkg-config module is there and names only files that exist.
check_modules() { # MODULE...
    for module in "$@"; do
        flags=$(pkg-config --static --libs --cflags "$module" 2>&1) ||
            die "$module.pc is missing or broken in $prefix: $flags"
        for flag in $flags; do
            case "$flag" in
                -L* | -I*)
                    [ -d "${flag#-?}" ] || die "$module.pc names the missing folder ${flag#-?}"
                    ;;
                /*.a | --js-library=*)
                    [ -f "${flag#--js-library=}" ] ||
                        die "$module.pc names the missing file ${flag#--js-library=}"
                    ;;
            esac
        done
    done
}

# Publishes a copy of PREFIX as the folder FINAL, renamed into place.
publish_copy() { # FINAL
    copy=$(mktemp -d "$cache/.tmp-$key-copy.XXXXXX")
    chmod "$(umask -S)" "$copy"
    cp -a "$prefix" "$copy/prefix"
    mkdir "$copy/logs"
    for name in sources $base_sources; do
        cp "$logs/$name.log" "$copy/logs/"
    done
    cp "$tmp/inputs.txt" "$copy/"
    relocate "$copy/prefix" "$prefix" "$1/prefix"
    mv -T "$copy" "$1"
}

if [ -d "$base_final/prefix" ]; then
    say "zlib, libpng, SQLite and Jansson are there from an earlier run in $base_final"
    rm -rf "$prefix"
    cp -a "$base_final/prefix" "$prefix"
    cp "$base_final/logs/"*.log "$logs/"
    relocate "$prefix" "$base_final/prefix" "$prefix"
    start libsdl2
else
    start libsdl2 zlib
    finish zlib
    start libpng1.6 sqlite3 jansson
    finish libpng1.6 sqlite3 jansson
    check_modules zlib libpng sqlite3 jansson
    publish_copy "$base_final"
fi
signal READY-base "$base_final/prefix"
say "zlib, libpng, SQLite and Jansson are in $base_final/prefix"

start freetype
finish freetype libsdl2
install_libsdl2
start libsdl2-mixer libsdl2-ttf
finish libsdl2-mixer libsdl2-ttf
check_modules zlib libpng sqlite3 jansson sdl2 freetype2 SDL2_mixer SDL2_ttf

rm -rf "$src" "$build"
relocate "$prefix" "$prefix" "$final/prefix"
mv -T "$tmp" "$final"
point_current
signal READY-all "$final/prefix"
say "built in $(($(date +%s) - started)) s: $final/prefix"
