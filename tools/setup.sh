#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Corvane.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config binutils
  libboost-all-dev liblua5.2-dev libloki-dev libsqlite3-dev sqlite3 libcairo2-dev libtinyxml-dev
  libx11-dev libxtst-dev libsndfile1-dev libfontconfig-dev libfreetype-dev fontconfig fonts-liberation
  xvfb xauth x11-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libfuzzer-14-dev
  dpf-plugins-vst
  clang
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
