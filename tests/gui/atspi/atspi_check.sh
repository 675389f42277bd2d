#!/bin/bash
# Starts the window program under Xvfb with a session bus and the accessibility bus,
# and lets atspi_walk.py read it as a screen reader would. Exits 77 (skipped) when a
# tool is missing; every wait has a time limit, so the check never hangs.
# Usage: atspi_check.sh PROGRAM
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "skipped: $*"; exit 77; }
# The system's Python, which has the distribution's GObject bindings.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || skip "python3 missing"
for tool in Xvfb dbus-daemon timeout; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool missing"
done
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || skip "at-spi2-core missing"
"$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
    >/dev/null 2>&1 || skip "python3-gi or gir1.2-atspi-2.0 missing"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

display=""
for n in $(seq 150 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || skip "no free display number"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X${display#:}" ] || skip "Xvfb did not start"

bus=$(timeout 10 dbus-daemon --session --fork --print-address=1 --print-pid=1) || skip "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
pids+=("$(sed -n 2p <<<"$bus")")
"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
sleep 0.5

# German texts whatever the machine's locale; a fresh settings folder.
env -u LANGUAGE -u LC_MESSAGES LANG=C LC_ALL=C XDG_CONFIG_HOME="$work/config" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb DISPLAY="$display" \
    "$program" >"$work/program.log" 2>&1 &
pids+=($!)

timeout 60 "$python" -W ignore "$here/atspi_walk.py"
status=$?
[ $status -eq 124 ] && echo "the walk took too long" >&2
[ $status -ne 0 ] && tail -n 20 "$work/program.log" >&2
exit $status
