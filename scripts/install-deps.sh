#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache
  libtbb-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libmuparser-dev libsimdjson-dev
  clang-format-16 clang libclang-rt-dev
  qt6-base-dev qt6-svg-dev libqt6opengl6-dev libgl-dev libgl1-mesa-dri
  xvfb xauth fonts-liberation2 fonts-dejavu-core locales python3
  fonts-noto-mono fonts-urw-base35 fonts-droid-fallback
  libpng-dev libtinyexr-dev
  libcgal-dev
  libhwy-dev libeigen3-dev libmeshoptimizer-dev
  ca-certificates openssl
  mono-mcs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
