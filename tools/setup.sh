#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Corvane.
#
# On x86-64 it also adds the i386 architecture and the libraries Corvane.bridge32 (the bridge for
# i386 modules) is built against. That part is optional: where the architecture or its packages
# cannot be had, it says so and the build leaves the 32-bit bridge out. CORVANE_NO_I386=1 skips it.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config binutils
  libboost-all-dev liblua5.2-dev libloki-dev libsqlite3-dev sqlite3 libcairo2-dev libtinyxml-dev
  libx11-dev libxtst-dev libsndfile1-dev libfontconfig-dev libfreetype-dev fontconfig fonts-liberation
  xvfb xauth x11-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libfuzzer-14-dev
  dpf-plugins-vst
  # VST 3 plug-ins with read-only, hidden and program-list parameters, hosted by the VST 3 tests.
  zam-plugins
  # 3BandEQ's editor draws with OpenGL: Mesa's software renderer serves it under Xvfb.
  libgl1-mesa-dri
)
# What Corvane.bridge32 links (headers that are the same on both architectures come with the
# native packages above).
I386_PACKAGES=(
  g++-multilib
  libboost-serialization1.74-dev:i386 libboost-thread1.74-dev:i386 libboost-filesystem1.74-dev:i386
  libboost-system1.74-dev:i386 libboost-regex1.74-dev:i386 libboost-date-time1.74-dev:i386
  libboost-timer1.74-dev:i386
  libcairo2-dev:i386 libfontconfig-dev:i386 libfreetype-dev:i386 libx11-dev:i386
  libsqlite3-dev:i386 libtinyxml-dev:i386 liblua5.2-dev:i386
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

missingOf() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

updated=0
update() {
  [ "$updated" -eq 1 ] && return 0
  $SUDO apt-get update -qq && updated=1
}

mapfile -t missing < <(missingOf "${PACKAGES[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  update
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- i386, for Corvane.bridge32 -------------------------------------------------------------------
[ "${CORVANE_NO_I386:-0}" = 1 ] && exit 0
[ "$(dpkg --print-architecture)" = amd64 ] || exit 0
leftOut() {
  echo "setup: i386 packages not installed ($1): Corvane.bridge32 will be left out of the build" >&2
  exit 0
}
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386 || leftOut "cannot add the architecture"
  updated=0
  if ! update; then
    # A mirror without i386 fails the whole update: take the architecture back out.
    $SUDO dpkg --remove-architecture i386 || true
    updated=0
    update || true
    leftOut "no i386 package lists"
  fi
fi
mapfile -t missing < <(missingOf "${I386_PACKAGES[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  update || leftOut "apt-get update failed"
  # The i386 -dev packages are Multi-Arch: same; apt brings the native runtime packages they
  # share to the same version.
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" || leftOut "apt-get install failed"
fi
