#!/usr/bin/env bash
# Installs the Debian packages Nubo builds and tests with; does nothing when all are present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  libsndfile1-dev libmpg123-dev libsoxr-dev librubberband-dev libebur128-dev
  libcairo2-dev libpng-dev libzstd-dev libfluidsynth-dev fluid-soundfont-gm
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool sox flac desktop-file-utils
)
# `deps.sh fuzz`: also the compiler and runtime of the fuzz targets (libFuzzer).
[ "${1:-}" = fuzz ] && packages+=(clang libclang-rt-14-dev)
# `deps.sh package`: what CPack's Debian generator runs (file, dpkg-shlibdeps) and lintian's check.
[ "${1:-}" = package ] && packages+=(file dpkg-dev lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
