#!/usr/bin/env bash
# run_sh_display.sh SOURCE_DIR: ./run.sh without a display says so on standard error
# and exits 1 at once, before it installs or builds anything; with a display
# (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) it goes on to install and build.
# A copy of run.sh and tools/prerequisites.sh runs in a temporary folder, with
# stand-ins for dpkg-query, apt-get, sudo and cmake that note their calls.
set -uo pipefail
source=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}

mkdir -p "$work/bin" "$work/tools"
for tool in dpkg-query apt-get sudo cmake; do
    # dpkg-query answers that every package is installed.
    cat >"$work/bin/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$work/calls"
[ "$tool" = dpkg-query ] && printf 'install ok installed'
exit 0
STUB
    chmod +x "$work/bin/$tool"
done

# run_case NAME ENV...: a fresh copy of the scripts, run with only ENV of the
# display variables set; its output in $work/NAME.out and .err, status in $status.
run_case() {
    local name=$1
    shift
    local tree=$work/$name
    mkdir -p "$tree/tools"
    cp "$source/run.sh" "$tree/"
    cp "$source/tools/prerequisites.sh" "$tree/tools/"
    rm -f "$work/calls"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" "$@" \
        timeout 60 bash "$tree/run.sh" </dev/null >"$work/$name.out" 2>"$work/$name.err"
    status=$?
}

run_case none
[ "$status" -eq 1 ] || fail "without a display: exit status $status, not 1"
grep -q 'no display' "$work/none.err" ||
    fail "without a display: no word of it on standard error: $(cat "$work/none.err")"
[ "$(wc -l <"$work/none.err")" -eq 1 ] ||
    fail "without a display: not one line on standard error: $(cat "$work/none.err")"
[ -s "$work/none.out" ] && fail "without a display: standard output: $(cat "$work/none.out")"
[ -e "$work/calls" ] && fail "without a display it still called: $(tr '\n' ';' <"$work/calls")"
[ -e "$work/none/build" ] && fail "without a display it still made build/"

for display in DISPLAY=:97 WAYLAND_DISPLAY=wayland-9 QT_QPA_PLATFORM=offscreen; do
    run_case "${display%%=*}" "$display"
    grep -q '^dpkg-query ' "$work/calls" 2>/dev/null ||
        fail "with $display it did not look for its packages"
    grep -q '^cmake -S \. -B build ' "$work/calls" 2>/dev/null ||
        fail "with $display it did not configure build/"
    grep -q '^cmake --build build ' "$work/calls" 2>/dev/null ||
        fail "with $display it did not build"
    grep -q 'no display' "$work/${display%%=*}.err" &&
        fail "with $display it says there is no display"
done

if [ "$failures" -ne 0 ]; then
    printf '%d check(s) of run.sh failed\n' "$failures"
    exit 1
fi
echo "run.sh: no display told at once, a display builds"
