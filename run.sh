#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the calculator.
set -euo pipefail
cd "$(dirname "$0")"
. tools/prerequisites.sh

# The window needs a display: say so before minutes of installing and building.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display to show Kallistor's window on (DISPLAY is not set); nothing was built." >&2
    exit 1
fi

ensure_packages "${run_packages[@]}"
mkdir -p build
# Only the window and kallistor-calc: no tests, benchmarks or fuzz replays.
configure_and_build build -DKALLISTOR_BUILD_GUI=ON -DKALLISTOR_BUILD_TESTS=OFF \
    -DKALLISTOR_BUILD_BENCH=OFF -DKALLISTOR_SANITIZE=OFF -DKALLISTOR_FUZZ=OFF
exec ./build/kallistor "$@"
