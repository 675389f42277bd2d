#!/usr/bin/env bash
# check_install_tree.sh BUILD_DIR WITH_WINDOW [CMAKE]
# Installs BUILD_DIR into a temporary prefix and checks the tree: exactly the
# expected files; both programs run from there; the desktop file and the AppStream
# metainfo pass their validators and agree on one id with the icons; every icon
# size is a PNG of that size; the man pages render without a warning and document
# exactly the long options the programs' --help lists. WITH_WINDOW is 1 when the
# window was built, 0 for a build of kallistor-calc alone; CMAKE the cmake that
# configured BUILD_DIR (default: the one in PATH).
set -uo pipefail

build=$1
with_window=$2
cmake=${3:-cmake}
icon_sizes=(16 22 24 32 48 64 128 256)

failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}

needed=(groff)
[ "$with_window" = 1 ] && needed+=(desktop-file-validate appstreamcli)
for tool in "${needed[@]}"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        printf 'SKIP: %s is not installed\n' "$tool"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

if ! env -u DESTDIR "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    printf 'FAIL: cmake --install (are the programs built?)\n'
    exit 1
fi

# The long options a text names: "--name" in --help, "\-\-name" in roff.
long_options() {
    sed 's/\\-/-/g' "$1" | grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u
}

# check_program NAME [ENV...]: NAME runs from the tree, and its man page renders
# cleanly and documents the same long options as its --help.
check_program() {
    local name=$1
    shift
    local page=$prefix/share/man/man1/$name.1
    # A program that ignored --help would wait for input or open its window.
    if ! timeout 30 env "$@" "$prefix/bin/$name" --help </dev/null >"$work/$name.help" \
        2>"$work/$name.err"; then
        fail "$name --help from the installed tree: $(head -n 3 "$work/$name.err")"
        return
    fi
    [ -s "$work/$name.help" ] || fail "$name --help printed nothing"
    [ -f "$page" ] || { fail "no man page $page"; return; }
    local warnings
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff warns about $name.1: $warnings"
    local missing extra
    missing=$(comm -23 <(long_options "$work/$name.help") <(long_options "$page") | tr '\n' ' ')
    extra=$(comm -13 <(long_options "$work/$name.help") <(long_options "$page") | tr '\n' ' ')
    [ -z "$missing" ] || fail "$name.1 lacks options of $name --help: $missing"
    [ -z "$extra" ] || fail "$name.1 names options $name --help does not know: $extra"
}

# png_size FILE: "WIDTH HEIGHT" from the IHDR chunk, or nothing when FILE is no PNG.
png_size() {
    local signature
    signature=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
    [ "$signature" = 89504e470d0a1a0a ] || return 0
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

expected=(bin/kallistor-calc share/man/man1/kallistor-calc.1 share/doc/kallistor/README.md
    share/doc/kallistor/LICENSE)
for program in kallistor-calc kallistor; do
    [ "$program" = kallistor ] && [ "$with_window" != 1 ] && continue
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing or not executable"
done
check_program kallistor-calc

if [ "$with_window" = 1 ]; then
    check_program kallistor QT_QPA_PLATFORM=offscreen

    desktop_files=("$prefix"/share/applications/*.desktop)
    if [ ${#desktop_files[@]} -ne 1 ] || [ ! -f "${desktop_files[0]}" ]; then
        fail "expected one desktop file, found: ${desktop_files[*]}"
    else
        desktop=${desktop_files[0]}
        id=$(basename "$desktop" .desktop)
        metainfo=$prefix/share/metainfo/$id.metainfo.xml
        expected+=(bin/kallistor share/man/man1/kallistor.1 "share/applications/$id.desktop"
            "share/metainfo/$id.metainfo.xml" "share/icons/hicolor/scalable/apps/$id.svg")

        report=$(desktop-file-validate "$desktop" 2>&1)
        [ -z "$report" ] || fail "desktop-file-validate: $report"
        grep -qx "Icon=$id" "$desktop" || fail "the desktop file's Icon is not $id"
        exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
        [ -x "$prefix/bin/$exec_program" ] || fail "Exec=$exec_program is not an installed program"

        if [ -f "$metainfo" ]; then
            appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1 ||
                fail "appstreamcli validate: $(cat "$work/metainfo.log")"
            appstreamcli validate-tree --no-net "$prefix" >"$work/tree.log" 2>&1 ||
                fail "appstreamcli validate-tree: $(cat "$work/tree.log")"
            grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
            grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
                fail "the metainfo does not launch $id.desktop"
            grep -q '<image>https://' "$metainfo" || fail "the metainfo has no screenshot"
        else
            fail "no metainfo $metainfo"
        fi

        for size in "${icon_sizes[@]}"; do
            icon=share/icons/hicolor/${size}x${size}/apps/$id.png
            expected+=("$icon")
            if [ -f "$prefix/$icon" ]; then
                actual=$(png_size "$prefix/$icon")
                [ "$actual" = "$size $size" ] || fail "$icon is ${actual:-no PNG}, not $size x $size"
            else
                fail "no icon $icon"
            fi
        done
        grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" 2>/dev/null ||
            fail "no scalable icon $id.svg"
    fi
fi

# Nothing more and nothing less: a stray install rule (a test program, a library
# of a dependency) would end up in the package.
unexpected=$(comm -13 <(printf '%s\n' "${expected[@]}" | sort) \
    <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) | tr '\n' ' ')
absent=$(comm -23 <(printf '%s\n' "${expected[@]}" | sort) \
    <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) | tr '\n' ' ')
[ -z "$unexpected" ] || fail "installed but not expected: $unexpected"
[ -z "$absent" ] || fail "expected but not installed: $absent"

if [ "$failures" -ne 0 ]; then
    printf '%d check(s) of the install tree failed\n' "$failures"
    exit 1
fi
printf 'install tree OK (%d files)\n' "${#expected[@]}"
