#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the Debian package of a build and checks it: the programs (in games/, as Debian keeps
# games), the content, the menu entry, the icon, the metadata, the copyright file and the manual
# pages in it, the libraries' packages among its dependencies, the packaged runner playing SCRIPT
# from the unpacked package, and lintian's verdict.
#   sh packaging/check_package.sh CPACK BUILD_DIR SCRIPT
# Status 1 names what is wrong.
set -eu

cpack=$1 build=$(cd "$2" && pwd) script=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
out="$build/package-check"

fail() {
    echo "check_package: $*" >&2
    exit 1
}

rm -rf "$out"
(cd "$build" && "$cpack" -G DEB -B "$out" >"$build/package-check.txt" 2>&1) ||
    fail "cpack failed: $(cat "$build/package-check.txt")"
deb=$(find "$out" -maxdepth 1 -name 'plumtwiggle_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no plumtwiggle_*.deb in $out"

contents=$(dpkg-deb -c "$deb")
for file in ./usr/games/plumtwiggle ./usr/games/plumtwiggle-sim ./usr/share/plumtwiggle/content/scenes/ \
    ./usr/share/applications/plumtwiggle.desktop \
    ./usr/share/icons/hicolor/256x256/apps/plumtwiggle.png \
    ./usr/share/icons/hicolor/48x48/apps/plumtwiggle.png \
    ./usr/share/metainfo/com.quorrelfen.plumtwiggle.metainfo.xml \
    ./usr/share/doc/plumtwiggle/copyright \
    ./usr/share/man/man6/plumtwiggle.6.gz ./usr/share/man/man6/plumtwiggle-sim.6.gz; do
    echo "$contents" | grep -q " $file\$" || fail "the package lacks $file"
done
if echo "$contents" | grep -q " ./usr/bin/"; then
    fail "the package has programs in usr/bin/, not only in usr/games/: $(echo "$contents" | grep " ./usr/bin/")"
fi

# The packaged runner plays from games/ with the packaged content (../share/plumtwiggle/content),
# in a home of its own: without one of the package's pictures the strict run fails on it.
unpacked="$out/unpacked"
dpkg-deb -x "$deb" "$unpacked"
mkdir "$out/home"
runner() {
    (cd "$out" && HOME="$out/home" XDG_DATA_HOME="" "$unpacked/usr/games/plumtwiggle-sim" --strict \
        --script "$script" >runner.log 2>runner.err)
}
runner || fail "the packaged runner failed with status $?: $(cat "$out/runner.err")"
picture=mainMenu/bg.png
rm "$unpacked/usr/share/plumtwiggle/content/$picture"
status=0
runner || status=$?
if [ "$status" != 3 ] || ! grep -q "$picture" "$out/runner.err"; then
    fail "without the packaged $picture the packaged runner gave status $status, not 3 naming it: $(cat "$out/runner.err")"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libjansson4 libsqlite3-0 \
    libcurl4 libpng16-16 fonts-dejavu-core; do
    echo ", $depends," | grep -q ", ${package}[ ,]" ||
        fail "the package does not depend on $package: Depends: $depends"
done

lintian --fail-on error,warning "$deb" ||
    fail "lintian refuses $(basename "$deb")"
echo "check_package: $(basename "$deb") depends on $depends"
