#!/usr/bin/env bash
# Renders the PNG sizes of the icon from data/icons/kallistor.svg into
# data/icons/hicolor/NxN/apps/. The PNGs are committed; run this again (it needs
# rsvg-convert from librsvg2-bin) after changing the SVG, and commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."

app_id=io.github.kallistor.Kallistor
command -v rsvg-convert >/dev/null 2>&1 || {
    printf 'error: rsvg-convert is missing (apt-get install librsvg2-bin)\n' >&2
    exit 1
}
for size in 16 22 24 32 48 64 128 256; do
    dir=data/icons/hicolor/${size}x${size}/apps
    mkdir -p "$dir"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$dir/$app_id.png" data/icons/kallistor.svg
done
