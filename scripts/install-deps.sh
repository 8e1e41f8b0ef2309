#!/usr/bin/env bash
# Installs the Debian 12 packages Korvelle needs to build, test and run.
# Does nothing when they are all present already.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libgl-dev libxcb-xinput-dev
  portaudio19-dev libasound2-dev libjack-jackd2-dev libpulse-dev libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  clang libclang-rt-14-dev lld
  xvfb xauth xdotool imagemagick x11-utils openbox xclip stress-ng
  fonts-liberation2 fonts-dejavu-core
  libwmf-bin fonts-urw-base35 poppler-utils
  pulseaudio pulseaudio-utils libasound2-plugins jackd2
  desktop-file-utils appstream dpkg-dev
  gdb
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
