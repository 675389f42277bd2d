#!/usr/bin/env bash
# The robustness gates, run by ./test.sh after the ordinary tests:
#   sanitize  every target built with ASan + UBSan (build-asan), whole test suite
#   fuzz      the libFuzzer targets of fuzz/ (build-fuzz, clang), FUZZ_SECONDS each
#   tidy      clang-tidy with .clang-tidy on every source file of src/
# Usage: tools/robustness.sh [sanitize] [fuzz] [tidy]   (none given: all three)
# Quiet when all is well: one line per gate. On failure it prints what was found and
# where the whole log is, and exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh

fuzz_seconds=${FUZZ_SECONDS:-25}
# compile_commands.json of a configured build with the window (test.sh's own build).
tidy_build=${TIDY_BUILD_DIR:-build-test}

elapsed() { printf '%d s' $((SECONDS - $1)); }

# sanitizer_report_kind FILE: "tracer" when the file holds nothing but LeakSanitizer's
# own failure to stop the threads it checks (its tracer crashed: "Tracer caught signal
# 11", "LeakSanitizer has encountered a fatal error", with their hints), "finding" for
# anything else: a leak, an error or a runtime error of the program, and any text not
# known to be the tracer's, so that no report can pass for one.
sanitizer_report_kind() {
    local failed='Tracer caught signal|LeakSanitizer has encountered a fatal error|Failed spawning a tracer thread'
    local hints='HINT: For debugging, try setting environment variable LSAN_OPTIONS|HINT: LeakSanitizer does not work under ptrace|Could not attach to thread|Waiting on thread [0-9]+ failed'
    if grep -qE "$failed" "$1" && ! grep -vE "^[[:space:]]*\$|$failed|$hints" "$1" >/dev/null; then
        echo tracer
    else
        echo finding
    fi
}

# A failing LeakSanitizer tracer is no finding, and it leaves the leaks of its process
# unchecked: the tests that failed with it run again (twice at most). A report of the
# program fails the gate at once, with or without tracer failures beside it.
gate_sanitize() {
    local start=$SECONDS dir=build-asan
    configure_and_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALLISTOR_SANITIZE=ON \
        -DKALLISTOR_WERROR=ON -DKALLISTOR_BUILD_BENCH=OFF
    # Every report goes to a file as well, so that one from a child process (the
    # CLI tests run kallistor-calc) cannot pass unseen behind an exit status.
    local reports=$PWD/$dir/sanitizer-reports
    rm -rf "$reports"
    mkdir -p "$reports"
    local status=0 run=0 retried=0 tracer_files=0 log=$dir/ctest.log
    local ctest_arguments=(--test-dir "$dir" --output-on-failure -j2 --timeout 900)
    while :; do
        status=0
        ASAN_OPTIONS="log_path=$reports/asan:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_leaks=1" \
            LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
            UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1" \
            ctest "${ctest_arguments[@]}" >"$log" 2>&1 || status=$?
        local file found=() tracers=()
        for file in "$reports"/*; do
            [ -f "$file" ] || continue
            if [ "$(sanitizer_report_kind "$file")" = tracer ]; then
                tracers+=("$file")
            else
                found+=("$file")
            fi
        done
        if [ ${#found[@]} -gt 0 ]; then
            # The first report in full (up to the allocation stack), then every distinct
            # summary line.
            sed -n '1,/^SUMMARY/p' "${found[0]}" | grep -v '^ *#[0-9]* .* /usr/include/' | head -n 60 >&2
            grep -h '^SUMMARY' "${found[@]}" | sort | uniq -c >&2
            local besides=""
            [ ${#tracers[@]} -gt 0 ] && besides=", besides ${#tracers[@]} of LeakSanitizer's tracer failing"
            die "${#found[@]} sanitizer reports$besides (in $reports; ctest log: $log)"
        fi
        [ ${#tracers[@]} -eq 0 ] && break
        # Kept apart, so that the next run's reports are its own.
        run=$((run + 1))
        tracer_files=$((tracer_files + ${#tracers[@]}))
        mkdir -p "$reports/tracer-$run"
        mv "${tracers[@]}" "$reports/tracer-$run/"
        if [ $status -eq 0 ]; then
            # A child whose exit status no test looks at: nothing to run again.
            printf 'note: LeakSanitizer'"'"'s tracer failed in %d processes that no test failed on; their leaks are unchecked (%s)\n' \
                "${#tracers[@]}" "$reports/tracer-$run"
            break
        fi
        if [ $run -gt 2 ]; then
            grep -h -B1 -A1 'Tracer caught signal\|encountered a fatal error' "$reports/tracer-$run"/* | head -n 20 >&2
            die "LeakSanitizer's tracer failed again on retrying the failed tests; not a finding of the program, but their leaks stay unchecked (in $reports/tracer-*; ctest log: $log)"
        fi
        retried=$((retried + $(grep -cE '^[[:space:]]*[0-9]+ - ' "$log" || true)))
        log=$dir/ctest-retry-$run.log
        ctest_arguments=(--test-dir "$dir" --output-on-failure -j2 --timeout 900 --rerun-failed)
    done
    if [ $status -ne 0 ]; then
        grep -E -B2 -A30 'Failed|FAILED|\*\*\*' "$log" | head -n 200 >&2
        die "tests failed in the sanitizer build (log: $log)"
    fi
    local passed retries=""
    passed=$(grep -E 'tests passed' "$dir/ctest.log")
    if [ $run -gt 0 ]; then
        passed="all of $(grep -oE '[0-9]+$' <<<"$passed") tests passed"
        retries=" ($tracer_files files of LeakSanitizer's tracer failing, $retried tests run again)"
    fi
    printf 'sanitizers: %s, no reports%s (%s)\n' "$passed" "$retries" "$(elapsed $start)"
}

gate_fuzz() {
    local start=$SECONDS dir=build-fuzz
    configure_and_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DKALLISTOR_FUZZ=ON -DKALLISTOR_WERROR=ON -DKALLISTOR_BUILD_GUI=OFF \
        -DKALLISTOR_BUILD_TESTS=OFF -DKALLISTOR_BUILD_BENCH=OFF
    local source target
    for source in fuzz/*_fuzz.cpp; do
        target=$(basename "$source" _fuzz.cpp)
        # New inputs go to a scratch corpus; the checked-in one is only read.
        local work=$dir/corpus/$target findings=$dir/findings log=$dir/fuzz_$target.log
        mkdir -p "$work" "$findings"
        # -max_len: the long corpus entries (deep nesting) are replayed whole by the
        # fuzz_replay tests; mutating them at full length would only slow the fuzzer.
        local options=(-max_total_time="$fuzz_seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048
            -print_final_stats=1 -artifact_prefix="$findings/$target-")
        [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
        if ! "$dir/fuzz_$target" "${options[@]}" "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
            grep -E -A40 '^==[0-9]+==|invariant broken|runtime error' "$log" | head -n 80 >&2
            die "fuzz_$target found a fault; input in $findings/ (log: $log). Fix it, then add the input to fuzz/corpus/$target/"
        fi
        printf 'fuzz %s: %s runs in %s s, no finding\n' "$target" \
            "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")" "$fuzz_seconds"
    done
    printf 'fuzzing done (%s)\n' "$(elapsed $start)"
}

gate_tidy() {
    local start=$SECONDS
    [ -f "$tidy_build/compile_commands.json" ] ||
        configure_and_build "$tidy_build" -DKALLISTOR_WERROR=ON
    command -v clang-tidy >/dev/null || die "clang-tidy is not installed"
    local log=$tidy_build/clang-tidy.log
    # -Wno-unknown-warning-option: the compile commands are GCC's.
    find src -name '*.cpp' -print0 | sort -z |
        xargs -0 -n 4 -P 2 clang-tidy -p "$tidy_build" --quiet \
            --extra-arg=-Wno-unknown-warning-option >"$log" 2>&1 || true
    if grep -qE '(warning|error):' "$log"; then
        grep -E -A6 '(warning|error):' "$log" | head -n 150 >&2
        die "clang-tidy findings: $(grep -cE '(warning|error):' "$log") (log: $log)"
    fi
    printf 'clang-tidy: src/ clean (%s)\n' "$(elapsed $start)"
}

gates=("$@")
[ ${#gates[@]} -eq 0 ] && gates=(sanitize fuzz tidy)
for gate in "${gates[@]}"; do
    case $gate in
    sanitize | fuzz | tidy) "gate_$gate" ;;
    *) die "unknown gate: $gate (sanitize, fuzz or tidy)" ;;
    esac
done
