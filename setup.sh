#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages the project builds and tests with.
# Idempotent: packages already present are skipped; nothing prompts.
set -eu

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

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    echo "setup: all packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then
    SUDO="sudo"
fi
echo "setup: installing$missing"
export DEBIAN_FRONTEND=noninteractive
# The ARM64 build's libraries come from Debian's arm64 packages beside the host's.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
fi
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
