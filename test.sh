#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. tools/prerequisites.sh

ensure_packages "${build_packages[@]}" "${robustness_packages[@]}" ngspice
# The text tests also run under a German locale, to prove the point stays a point.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    "${sudo[@]}" locale-gen >/dev/null 2>&1 || die "could not generate the de_DE.UTF-8 locale"
fi

mkdir -p build-test
configure_and_build build-test -DKALLISTOR_WERROR=ON
ctest --test-dir build-test --output-on-failure -j2 --timeout 600 >build-test/ctest.log 2>&1 || {
    grep -E -B2 -A30 'Failed|FAILED|\*\*\*' build-test/ctest.log | head -n 200
    tail -n 5 build-test/ctest.log
    die "some tests failed (log: build-test/ctest.log)"
}
grep -E "tests passed" build-test/ctest.log
# The Debian package, built the Debian way in a temporary copy of the tracked files,
# then lintian, its files, stripped and hardened programs, and the installed
# kallistor-calc at work.
tools/package.sh >build-test/package.log 2>&1 || {
    grep -vE '^N:' build-test/package.log | tail -n 60
    die "the Debian package failed its build or checks (log: build-test/package.log)"
}
tail -n 1 build-test/package.log
# Sanitizer build with the whole suite, fuzzing, clang-tidy.
tools/robustness.sh
