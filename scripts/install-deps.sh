#!/usr/bin/env bash
# Installs the Debian packages Tavix builds, tests and runs with.
# Idempotent and quiet: checks what is present first and runs apt-get update
# once, only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ pkg-config ccache
  # libraries
  qt6-base-dev
  libtinyxml2-dev
  libsqlite3-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  libssl-dev
  libxlsxwriter-dev
  nlohmann-json3-dev
  libasound2-dev
  # the software decode board writes its TV outputs as PNG files
  zlib1g-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # tools the tests run: ffprobe checks written AVI files (libavcodec brings the libx264
  # encoder of the test streams), sqlite3 reads log databases, xmllint checks written XML,
  # unzip opens written .xlsx files, xvfb-run (with xauth) gives widget tests a display
  ffmpeg sqlite3 libxml2-utils unzip xvfb xauth
  # the desktop's hot keys on X11 (the xcb headers; also the desktop tests' screen reader)
  libxcb1-dev
  # the desktop tests: a light window manager over Xvfb, real X input, another X client
  # that prints the keys it gets (xev)
  openbox xdotool x11-utils
  # clang with libFuzzer for fuzz targets
  clang libclang-rt-14-dev
  # the linker the build uses when present (a fifth of the default linker's time)
  lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: done"
