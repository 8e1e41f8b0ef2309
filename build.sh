#!/usr/bin/env bash
# Korvelle's one entry point on a fresh Debian 12 machine: makes sure the
# build tools are there, then runs the Makefile target given ("run", "test",
# "sanitize", "bench", "fuzz"; default "build").
set -euo pipefail
cd "$(dirname "$0")"
if ! command -v make >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends make
fi
exec make "${@:-build}"
