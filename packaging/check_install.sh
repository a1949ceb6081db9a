#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a staging prefix and plays the installed programs from a folder outside
# the source and build trees, as a family's computer would run them:
#   sh packaging/check_install.sh CMAKE BUILD_DIR SCRIPT
# SCRIPT is a runner script for the installed runner. Status 1 names what is wrong.
set -eu

cmake=$1 build=$(cd "$2" && pwd) script=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
stage="$build/install-check"
away=$(mktemp -d)
trap 'rm -rf "$away"' EXIT

fail() {
    echo "check_install: $*" >&2
    exit 1
}

rm -rf "$stage"
"$cmake" --install "$build" --prefix "$stage" >"$away/install.txt" ||
    fail "cmake --install failed: $(cat "$away/install.txt")"

for file in bin/plumtwiggle bin/plumtwiggle-sim share/plumtwiggle/content/scenes \
    share/applications/plumtwiggle.desktop share/icons/hicolor/256x256/apps/plumtwiggle.png \
    share/icons/hicolor/48x48/apps/plumtwiggle.png \
    share/metainfo/com.quorrelfen.plumtwiggle.metainfo.xml share/doc/plumtwiggle/copyright; do
    [ -e "$stage/$file" ] || fail "the install lacks $file"
done
desktop-file-validate "$stage/share/applications/plumtwiggle.desktop" ||
    fail "desktop-file-validate refuses share/applications/plumtwiggle.desktop"

# From a folder that is neither tree, with a home of its own: the defaults must hold.
cd "$away"
mkdir home
export HOME="$away/home"
unset XDG_DATA_HOME

"$stage/bin/plumtwiggle-sim" --strict --script "$script" >runner.log 2>runner.err ||
    fail "the installed runner failed with status $?: $(cat runner.err)"

"$stage/bin/plumtwiggle" --screenshot-after 1 shot.png >player.out 2>player.err ||
    fail "the installed player failed with status $?: $(cat player.err)"
shot="$HOME/.local/share/plumtwiggle/shot.png"
[ -s "$shot" ] || fail "the installed player saved no screenshot at ~/.local/share/plumtwiggle/shot.png"

# The installed content is the one used: without one of its pictures the strict run fails on it.
picture=mainMenu/bg.png
mv "$stage/share/plumtwiggle/content/$picture" "$away/"
status=0
"$stage/bin/plumtwiggle-sim" --strict --script "$script" >/dev/null 2>runner.err || status=$?
mv "$away/$(basename "$picture")" "$stage/share/plumtwiggle/content/$picture"
if [ "$status" != 3 ] || ! grep -q "$picture" runner.err; then
    fail "without the installed $picture the runner gave status $status, not 3 naming it: $(cat runner.err)"
fi

echo "check_install: the installed player and runner play from $stage"
