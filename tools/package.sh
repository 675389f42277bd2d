#!/usr/bin/env bash
# tools/package.sh: builds the Debian package the Debian way and checks it.
#
# Copies the checkout's tracked files (as they are in the working tree, without
# build folders or untracked files) into a temporary folder, runs
# `dpkg-buildpackage -us -uc -b` there, runs lintian on the result (any error or
# warning fails), and checks the package: its files, stripped and hardened
# programs, the debug-symbol package, and that the installed kallistor-calc
# answers --version and calculates a circuit. Nothing is written into the
# checkout or its parent folder; the temporary folder is removed at the end
# (KALLISTOR_KEEP_PACKAGE=1 keeps it and says where).
#
# Needs git, debhelper, dpkg-dev, lintian, binutils (readelf) and python3, and the
# build dependencies in debian/control. The build uses two jobs unless
# DEB_BUILD_OPTIONS says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}

for tool in git dpkg-buildpackage dh lintian readelf python3; do
    command -v "$tool" >/dev/null 2>&1 || { printf 'error: %s is not installed\n' "$tool" >&2; exit 1; }
done

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)

work=$(mktemp -d "${TMPDIR:-/tmp}/kallistor-package.XXXXXX")
if [ "${KALLISTOR_KEEP_PACKAGE:-0}" = 1 ]; then
    trap 'printf "kept: %s\n" "$work"' EXIT
else
    trap 'rm -rf "$work"' EXIT
fi
source_dir=$work/kallistor-$version
mkdir -p "$source_dir"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { printf 'error: %s is no git checkout; the package is built from its tracked files\n' "$PWD" >&2; exit 1; }
# Tracked files deleted in the working tree are left out rather than failing the copy.
git ls-files -z | tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null |
    tar -xf - -C "$source_dir"

printf 'Building kallistor %s in %s ...\n' "$version" "$work"
start=$SECONDS
# The source package as well (native: the tree in one tarball), only for lintian's
# checks of the source; it is made before the build fills the tree.
dsc=$work/kallistor_$version.dsc
if ! (cd "$work" && dpkg-source -b "kallistor-$version") >"$work/source.log" 2>&1; then
    cat "$work/source.log"
    fail "dpkg-source could not make the source package"
fi
if ! (cd "$source_dir" &&
    DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=2} dpkg-buildpackage -us -uc -b) \
    >"$work/build.log" 2>&1; then
    grep -E -B2 -A10 'error|Error' "$work/build.log" | head -n 80
    tail -n 20 "$work/build.log"
    printf 'FAIL: dpkg-buildpackage (log above)\n'
    exit 1
fi
printf 'Built in %d s.\n' $((SECONDS - start))

deb=$work/kallistor_${version}_${arch}.deb
dbgsym=$work/kallistor-dbgsym_${version}_${arch}.deb
changes=$work/kallistor_${version}_${arch}.changes
[ -f "$deb" ] || { printf 'FAIL: no %s\n' "${deb##*/}"; exit 1; }
[ -f "$dbgsym" ] || fail "no debug-symbol package ${dbgsym##*/}"
ls -l "$work"/*.deb | awk '{printf "%10d  %s\n", $5, $NF}' | sed "s|$work/||"

# lintian on the .changes checks the packages, the .buildinfo and the .changes; on
# the .dsc the source. Info, pedantic and experimental tags are shown too; the
# overridden ones have their reasons in debian/kallistor.lintian-overrides and
# debian/source/lintian-overrides.
lint_targets=("$changes")
[ -f "$dsc" ] && lint_targets+=("$dsc")
lintian_out=$(lintian --display-info --pedantic --display-experimental --show-overrides "${lint_targets[@]}" 2>&1 |
    grep -v 'running with root privileges' || true)
if [ -n "$lintian_out" ]; then
    printf 'lintian:\n%s\n' "$lintian_out"
else
    printf 'lintian: no tags\n'
fi
if grep -qE '^[EW]: ' <<<"$lintian_out"; then
    fail "lintian reports errors or warnings"
fi

# The files: both programs, the man pages in English and German (compressed by
# dh_installman), the catalog, the desktop file, the metainfo, the icons, the docs.
contents=$(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}')
expected=(
    /usr/bin/kallistor
    /usr/bin/kallistor-calc
    /usr/share/man/man1/kallistor.1.gz
    /usr/share/man/man1/kallistor-calc.1.gz
    /usr/share/man/de/man1/kallistor.1.gz
    /usr/share/man/de/man1/kallistor-calc.1.gz
    /usr/share/locale/en/LC_MESSAGES/kallistor.mo
    /usr/share/applications/io.github.kallistor.Kallistor.desktop
    /usr/share/metainfo/io.github.kallistor.Kallistor.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/io.github.kallistor.Kallistor.svg
    /usr/share/doc/kallistor/copyright
    /usr/share/doc/kallistor/changelog.gz
    /usr/share/doc/kallistor/README.md.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/io.github.kallistor.Kallistor.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
# A man page left uncompressed would mean it came in beside dh_installman.
if grep -E '^/usr/share/man/.*\.1$' <<<"$contents"; then
    fail "uncompressed man pages in the package"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"

# Stripped and hardened: a position-independent executable (type DYN), read-only
# relocations bound at start (GNU_RELRO, BIND_NOW), the stack protector, and
# glibc's checked functions from _FORTIFY_SOURCE.
# (The tools' output is read whole before grep -q looks at it: with pipefail, a
# grep that stops early would fail the pipe by killing its writer.)
for program in kallistor kallistor-calc; do
    binary=$root/usr/bin/$program
    [ -f "$binary" ] || continue
    sections=$(readelf -SW "$binary")
    if grep -qE ' \.(symtab|debug_[a-z]+) ' <<<"$sections"; then
        fail "$program is not stripped"
    fi
    header=$(readelf -hW "$binary")
    grep -qE 'Type: +DYN' <<<"$header" || fail "$program is no PIE (type DYN)"
    segments=$(readelf -lW "$binary")
    grep -q 'GNU_RELRO' <<<"$segments" || fail "$program lacks GNU_RELRO"
    dynamic=$(readelf -dW "$binary")
    grep -qE 'BIND_NOW|Flags:.* NOW' <<<"$dynamic" || fail "$program lacks BIND_NOW"
    symbols=$(readelf --dyn-syms -W "$binary")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    checked=$(grep -oE '__[a-z0-9_]+_chk\b' <<<"$symbols" | grep -v '__stack_chk_fail' || true)
    [ -n "$checked" ] || fail "$program uses none of glibc's checked functions (_FORTIFY_SOURCE)"
done
if [ -f "$dbgsym" ]; then
    debug_files=$(dpkg-deb -c "$dbgsym")
    grep -qE '/usr/lib/debug/\.build-id/.*\.debug$' <<<"$debug_files" ||
        fail "the debug-symbol package holds no .debug files"
fi

# The installed calculator, in a clean environment: its version, and a circuit
# (consumer A three 100 ohm resistors in star on the 230 V sources, so 2.3 A and
# 1587 W of them).
calc=$root/usr/bin/kallistor-calc
in_clean_env() {
    env -i PATH=/usr/bin:/bin LANG=C HOME="$work" "$@"
}
if [ -x "$calc" ]; then
    version_line=$(in_clean_env "$calc" --version 2>&1) || true
    [ "$version_line" = "kallistor-calc $version" ] ||
        fail "kallistor-calc --version says '$version_line', not 'kallistor-calc $version'"
    circuit='{"consumer_a": {"structure": "star", "impedances": [[100, 0], [100, 0], [100, 0]]}}'
    if ! results=$(in_clean_env "$calc" --json <<<"$circuit" 2>&1); then
        fail "kallistor-calc could not calculate a circuit: $results"
    elif ! python3 -c '
import json, sys
results = json.load(sys.stdin)["results"]
ok = abs(results["I_1A"]["abs"] - 2.3) < 1e-6 and abs(results["S_Ages"]["re"] - 1587) < 1e-3
sys.exit(0 if ok else 1)' <<<"$results"; then
        fail "kallistor-calc calculated a wrong circuit: ${results:0:300}"
    fi
    # The English texts come from the installed catalog.
    help_text=$(in_clean_env "$calc" --lang en --help 2>&1) || true
    grep -q '^Usage:' <<<"$help_text" ||
        fail "kallistor-calc --lang en --help is not English: ${help_text:0:200}"
fi

if [ "$failures" -ne 0 ]; then
    printf '%d package check(s) failed (KALLISTOR_KEEP_PACKAGE=1 keeps the build)\n' "$failures"
    exit 1
fi
printf 'The package passes its checks (%d s).\n' $((SECONDS - start))
