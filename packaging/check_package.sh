#!/bin/sh
# Makes the Debian package of a build and checks it: the programs, the content, the menu entry
# and the icon in it, the libraries' packages among its dependencies, and lintian's verdict.
#   sh packaging/check_package.sh CPACK BUILD_DIR
# Status 1 names what is wrong.
set -eu

cpack=$1 build=$(cd "$2" && pwd)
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
for file in ./usr/bin/plumtwiggle ./usr/bin/plumtwiggle-sim ./usr/share/plumtwiggle/content/scenes/ \
    ./usr/share/applications/plumtwiggle.desktop \
    ./usr/share/icons/hicolor/256x256/apps/plumtwiggle.png \
    ./usr/share/icons/hicolor/48x48/apps/plumtwiggle.png; do
    echo "$contents" | grep -q " $file\$" || fail "the package lacks $file"
done

depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libjansson4 libsqlite3-0 \
    libcurl4 libpng16-16 fonts-dejavu-core; do
    echo ", $depends," | grep -q ", ${package}[ ,]" ||
        fail "the package does not depend on $package: Depends: $depends"
done

# The project has not chosen its licence yet, so there is no copyright file to ship; the
# programs' options are in their --help and in docs/, not in manual pages.
lintian --fail-on error,warning --suppress-tags no-copyright-file,no-manual-page "$deb" ||
    fail "lintian refuses $(basename "$deb")"
echo "check_package: $(basename "$deb") depends on $depends"
