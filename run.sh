#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the calculator.
set -euo pipefail
cd "$(dirname "$0")"
. tools/prerequisites.sh

ensure_packages "${run_packages[@]}"
mkdir -p build
# Only the window and kallistor-calc: no tests, benchmarks or fuzz replays.
configure_and_build build -DKALLISTOR_BUILD_GUI=ON -DKALLISTOR_BUILD_TESTS=OFF \
    -DKALLISTOR_BUILD_BENCH=OFF -DKALLISTOR_SANITIZE=OFF -DKALLISTOR_FUZZ=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Kallistor is built (build/kallistor), but there is no display to show its window on (DISPLAY is not set)." >&2
    exit 1
fi
exec ./build/kallistor "$@"
