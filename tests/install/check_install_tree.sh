#!/usr/bin/env bash
# check_install_tree.sh BUILD_DIR WITH_WINDOW [CMAKE]
# Installs BUILD_DIR into a temporary prefix and checks the tree: exactly the
# expected files; both programs run from there; the desktop file and the AppStream
# metainfo pass their validators and agree on one id with the icons; every icon
# size is a PNG of that size; the man pages, English and German, render without a
# warning and document exactly the long options the programs' --help lists in that
# language, each option the help lists with an item of its own under OPTIONS and
# no item there that the help lacks; the installed English catalog is found; the
# manual is there in both languages with the same sections. WITH_WINDOW is 1 when
# the window was built, 0 for a build of kallistor-calc alone; CMAKE the cmake that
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

# The options a --help text lists at the start of a line ("  --json ...", "  -h, --help",
# "  --  end of the options"), a lone "--" included.
help_heads() {
    grep -oE -- '^ {2,}(-[a-z], )?--([a-z][a-z-]*[a-z])?( |$)' "$1" |
        sed -E 's/^ +(-[a-z], )?//; s/ $//' | sort -u
}

# The options the OPTIONS section of a man page (OPTIONEN in German) documents: those
# in the heads of its .TP items, a lone "--" included.
page_heads() {
    awk '/^\.SH / { inside = ($2 == "OPTIONS" || $2 == "OPTIONEN") }
         inside && head { print; head = 0 }
         inside && /^\.TP/ { head = 1 }' "$1" |
        sed 's/\\-/-/g' | grep -oE -- '(^|[ "])--([a-z][a-z-]*[a-z])?' | sed 's/^[ "]//' |
        sort -u
}

# The environment a language is asked for in: nothing of the caller's locale, no
# catalog folder of a build tree, no remembered choice of the window.
mkdir -p "$work/config"
in_language() {
    local locale=$1
    shift
    env -u LANGUAGE -u LC_MESSAGES -u LANG -u KALLISTOR_LOCALE_DIR LC_ALL="$locale" \
        XDG_CONFIG_HOME="$work/config" "$@"
}

# check_page PAGE HELP: PAGE renders cleanly, through groff and through man, and
# documents the same long options as the --help text in the file HELP.
check_page() {
    local page=$1 help=$2
    local shown=${page#"$prefix"/}
    [ -f "$page" ] || { fail "no man page $shown"; return; }
    local warnings
    warnings=$(groff -k -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff warns about $shown: $warnings"
    if command -v man >/dev/null 2>&1; then
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man warns about $shown: $warnings"
    fi
    local missing extra
    missing=$(comm -23 <(long_options "$help") <(long_options "$page") | tr '\n' ' ')
    extra=$(comm -13 <(long_options "$help") <(long_options "$page") | tr '\n' ' ')
    [ -z "$missing" ] || fail "$shown lacks options of --help: $missing"
    [ -z "$extra" ] || fail "$shown names options --help does not know: $extra"
    # Each option the help lists has an item of its own under OPTIONS, and the other
    # way round.
    missing=$(comm -23 <(help_heads "$help") <(page_heads "$page") | tr '\n' ' ')
    extra=$(comm -13 <(help_heads "$help") <(page_heads "$page") | tr '\n' ' ')
    [ -z "$missing" ] || fail "$shown has no OPTIONS item for these options of --help: $missing"
    [ -z "$extra" ] || fail "$shown has OPTIONS items --help does not list: $extra"
}

# check_program NAME [ENV...]: NAME runs from the tree and answers --help in German
# (the C locale) and in English (an English one, through the installed catalog);
# its English and German man pages match those answers.
check_program() {
    local name=$1
    shift
    local language locale
    for language in de en; do
        locale=C.UTF-8
        [ "$language" = en ] && locale=en_US.UTF-8
        # A program that ignored --help would wait for input or open its window.
        if ! in_language "$locale" timeout 30 env "$@" "$prefix/bin/$name" --help </dev/null \
            >"$work/$name.$language.help" 2>"$work/$name.err"; then
            fail "$name --help ($language) from the installed tree: $(head -n 3 "$work/$name.err")"
            return
        fi
        [ -s "$work/$name.$language.help" ] || fail "$name --help ($language) printed nothing"
    done
    cmp -s "$work/$name.de.help" "$work/$name.en.help" &&
        fail "$name --help is the same in German and English: no English catalog found"
    check_page "$prefix/share/man/man1/$name.1" "$work/$name.en.help"
    check_page "$prefix/share/man/de/man1/$name.1" "$work/$name.de.help"
}

# check_manual: the manual the window shows on F1 lies beside the README in both
# languages, each a Markdown text of the same sections.
check_manual() {
    local language sections=
    for language in de en; do
        local manual=$prefix/share/doc/kallistor/manual.$language.md
        [ -s "$manual" ] || { fail "no manual share/doc/kallistor/manual.$language.md"; continue; }
        head -n 1 "$manual" | grep -q '^# Kallistor' || fail "manual.$language.md has no title"
        local count
        count=$(grep -c '^##* ' "$manual")
        [ -z "$sections" ] || [ "$count" = "$sections" ] ||
            fail "the manuals have different numbers of sections: $sections and $count"
        sections=$count
    done
}

# png_size FILE: "WIDTH HEIGHT" from the IHDR chunk, or nothing when FILE is no PNG.
png_size() {
    local signature
    signature=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
    [ "$signature" = 89504e470d0a1a0a ] || return 0
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

expected=(bin/kallistor-calc share/man/man1/kallistor-calc.1 share/man/de/man1/kallistor-calc.1
    share/locale/en/LC_MESSAGES/kallistor.mo share/doc/kallistor/README.md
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
        expected+=(bin/kallistor share/man/man1/kallistor.1 share/man/de/man1/kallistor.1
            share/doc/kallistor/manual.de.md share/doc/kallistor/manual.en.md
            "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
            "share/icons/hicolor/scalable/apps/$id.svg")
        check_manual

        report=$(desktop-file-validate "$desktop" 2>&1)
        [ -z "$report" ] || fail "desktop-file-validate: $report"
        grep -qx "Icon=$id" "$desktop" || fail "the desktop file's Icon is not $id"
        # What a desktop shows of the launcher, in English and in German.
        for key in GenericName Comment Keywords; do
            grep -q "^$key=." "$desktop" || fail "the desktop file has no $key"
            grep -q "^$key\[de\]=." "$desktop" || fail "the desktop file has no $key[de]"
        done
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
            grep -q '<summary xml:lang="de">' "$metainfo" || fail "the metainfo has no German summary"
            grep -q '<p xml:lang="de">' "$metainfo" || fail "the metainfo has no German description"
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
