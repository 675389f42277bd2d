# Sourced by run.sh and test.sh: installs the Debian packages the project needs
# when some are missing, and stays quiet when none is.

die() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

# ensure_packages PACKAGE... : installs the packages that are not installed yet.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || die "missing packages (${missing[*]}) and no sudo to install them"
        sudo=(sudo)
    fi
    printf 'Installing %s ...\n' "${missing[*]}"
    local log
    log=$(mktemp)
    if ! { "${sudo[@]}" apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
        tail -n 20 "$log" >&2
        rm -f "$log"
        die "apt-get could not install: ${missing[*]}"
    fi
    rm -f "$log"
}

# What building and running the two programs needs: the compiler and build tools,
# Qt 6 Widgets (with the OpenGL headers its CMake files look for), the JSON library,
# the fonts the window's Arial maps to, Qt's German texts for its own dialogs, and
# msgfmt for the English message catalog.
run_packages=(g++ cmake ninja-build qt6-base-dev libgl-dev nlohmann-json3-dev fonts-liberation2
    fontconfig qt6-translations-l10n gettext)
# Everything test.sh builds on top: tests, benchmarks, the German locale, and
# Python's jsonschema for the test of the circuit file's schema.
build_packages=("${run_packages[@]}" pkg-config libgtest-dev libgmock-dev libbenchmark-dev locales
    python3-jsonschema)
# The install test validates the desktop file and the metainfo and renders the man pages.
build_packages+=(desktop-file-utils appstream groff-base)
# The export tests read PDF files back (pdfinfo, pdftotext) and check SVG with xmllint.
build_packages+=(poppler-utils libxml2-utils)
# The screen-reader check reads the window over AT-SPI under Xvfb.
build_packages+=(xvfb dbus at-spi2-core python3-gi gir1.2-atspi-2.0)
# The package test builds the Debian package the Debian way and runs lintian on it;
# the scale-out test runs kallistor-calc under GNU parallel.
build_packages+=(debhelper dpkg-dev lintian parallel)
# The robustness gates of tools/robustness.sh: libFuzzer and the sanitizer runtimes
# for clang, and clang-tidy.
robustness_packages=(clang libclang-rt-14-dev clang-tidy)

# configure_and_build BUILD_DIR [CMAKE_ARGS...]
configure_and_build() {
    local dir=$1
    shift
    mkdir -p "$dir"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >"$dir/configure.log" 2>&1 ||
        { cat "$dir/configure.log" >&2; die "CMake could not configure the project (log: $dir/configure.log)"; }
    cmake --build "$dir" -j2 >"$dir/build.log" 2>&1 ||
        { grep -E -A5 'error|Error' "$dir/build.log" | head -n 60 >&2; die "the build failed (log: $dir/build.log)"; }
}
