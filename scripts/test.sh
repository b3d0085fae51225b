#!/usr/bin/env bash
# Builds the deliverables and the test suite, then runs every test; then the same suite
# under the sanitizers, the fuzz targets, and the Windows build of the suite under Wine.
#
#   scripts/test.sh [all|unit|asan|tsan|fuzz|windows]   (default: all, the stages in this order)
#
#   unit     the Release build and the whole suite
#   asan     the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, run
#            whole; any report stops the test that made it
#   tsan     the concurrency stress test alone, built with ThreadSanitizer
#   fuzz     the two libFuzzer targets, built with clang 14, each run for VELMORA_FUZZ_SECONDS
#            (default 60) on a copy of its seed and regression inputs; any finding fails
#   windows  the Windows x64 deliverables and the whole suite cross-built with MinGW, the
#            suite run under Wine on a virtual display, and the deliverables' imports checked
#
# Each stage has its own build folder (build-tests, build-asan, build-tsan, build-fuzz,
# build-windows; scripts/setup.sh builds the Windows deliverables into the last one too).
set -euo pipefail
cd "$(dirname "$0")/.."

stage="${1:-all}"
jobs="$(nproc)"
fuzz_seconds="${VELMORA_FUZZ_SECONDS:-60}"
fuzz_seed="${VELMORA_FUZZ_SEED:-1}"

# Sanitizer builds: unoptimised (instrumented framework code takes a third of the time to
# compile at -O0 that it takes at -O1), line tables for the reports, and NDEBUG, so that the
# framework builds the variant that ships rather than its debug one. The fuzz targets are
# optimised (-O1), which runs several times as many inputs in the same minute.
sanitizer_flags=(
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG"
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG"
)
fuzz_flags=(
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
)

run_unit() {
    cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=ON
    cmake --build build-tests --parallel "$jobs"
    ctest --test-dir build-tests --output-on-failure --parallel "$jobs" --timeout 300
}

run_asan() {
    cmake -S . -B build-asan -G Ninja "${sanitizer_flags[@]}" \
        -DVELMORA_SANITIZE=address,undefined -DVELMORA_BUILD_TESTS=ON
    cmake --build build-asan --parallel "$jobs"

    # The soak run plays ten minutes of audio here instead of an hour.
    ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    VELMORA_SOAK_SECONDS=600 \
        ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600
}

run_tsan() {
    cmake -S . -B build-tsan -G Ninja "${sanitizer_flags[@]}" \
        -DVELMORA_SANITIZE=thread -DVELMORA_BUILD_TESTS=ON
    cmake --build build-tsan --parallel "$jobs" --target velmora_stress_tests

    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
        build-tsan/tests/reliability/velmora_stress_tests
}

run_fuzz() {
    if ! command -v clang++-14 > /dev/null; then
        echo "fuzz: clang++-14 not found (scripts/install-deps.sh installs it)" >&2
        return 1
    fi

    cmake -S . -B build-fuzz -G Ninja "${fuzz_flags[@]}" \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DVELMORA_BUILD_FUZZERS=ON -DVELMORA_SANITIZE=address,undefined -DVELMORA_BUILD_TESTS=OFF
    cmake --build build-fuzz --parallel "$jobs" --target velmora_fuzzers

    # The runs add the inputs they find to their corpus folders: copies, not the repository.
    local work
    work="$(mktemp -d)"

    local target max_len runs
    local -a pids=() planned=()

    for target in state process; do
        mkdir -p "$work/$target/corpus" "$work/$target/findings"
        cp fuzz/corpus/"$target"/* "$work/$target/corpus/"
        cp fuzz/regressions/"$target"/* "$work/$target/corpus/" 2> /dev/null || true

        # bytes: a state blob several times the size of a real one; 4096-sample blocks
        # runs: about what a quiet machine gets through in the minute (a state input costs
        # two restores and two saves; on quiet cores the state run takes 30 to 35 s, the
        # process run mostly 37 to 52 s, once past 60). The clock bounds the stage, and
        # where it ends a run first, as it does on a slow or busy machine (2 busy cores:
        # about 34,000 state and 17,000 process inputs), the stage's line says so. The fixed
        # seed makes runs alike, not the same: coverage feedback depends on timing (the
        # framework collects its string pool on a timer) and on the order the corpus folder
        # is read in, so two runs of one seed explore different inputs even on one machine,
        # and a finding is printed as bytes to be restored anywhere. VELMORA_FUZZ_SEED=0
        # lets libFuzzer pick a new seed for a longer, exploring run.
        if [ "$target" = state ]; then
            max_len=8192
            runs="${VELMORA_FUZZ_STATE_RUNS:-60000}"
        else
            max_len=32768
            runs="${VELMORA_FUZZ_PROCESS_RUNS:-50000}"
        fi
        planned+=("$runs")

        ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
            build-fuzz/fuzz/velmora_"$target"_fuzzer \
                -seed="$fuzz_seed" -runs="$runs" -max_total_time="$fuzz_seconds" \
                -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
                -print_final_stats=1 -artifact_prefix="$work/$target/findings/" \
                "$work/$target/corpus" > "$work/$target/log" 2>&1 &
        pids+=($!)
    done

    local failed=0 i=0 executed

    for target in state process; do
        if wait "${pids[$i]}"; then
            # libFuzzer stops at the first of -runs and -max_total_time; fewer inputs than
            # asked for means the clock ended the run.
            executed="$(grep -m1 -o 'number_of_executed_units: *[0-9]*' "$work/$target/log" | grep -o '[0-9]*$' || true)"
            if [ "${executed:-0}" -ge "${planned[$i]}" ]; then
                echo "fuzz $target: no findings, $executed inputs run"
            else
                echo "fuzz $target: no findings, ${executed:-0} of ${planned[$i]} inputs run, time limit reached"
            fi
        else
            failed=1
            echo "fuzz $target: FINDING (inputs in $work/$target/findings)" >&2
            tail -n 60 "$work/$target/log" >&2
        fi
        i=$((i + 1))
    done

    if [ "$failed" -ne 0 ]; then
        # Last, so that a CI log cut to its end still carries them: each finding's bytes, to
        # be restored with `base64 -d` on any machine.
        local finding
        for finding in "$work"/*/findings/*; do
            [ -f "$finding" ] || continue
            echo "fuzz finding ${finding#"$work"/} ($(stat -c %s "$finding") bytes), base64:" >&2
            base64 -w 0 "$finding" >&2
            echo >&2
        done
        echo "fuzz: copy each finding to fuzz/regressions/<target>/ once the fault is fixed" >&2
        return 1
    fi

    rm -rf "$work"
}

run_windows() {
    if [ ! -f build-windows-deps/prefix/.built-from ]; then
        echo "windows: libpng and libjpeg for MinGW are missing (scripts/install-deps.sh builds them)" >&2
        return 1
    fi

    cmake -S . -B build-windows -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake -DVELMORA_BUILD_TESTS=ON
    cmake --build build-windows --parallel "$jobs"

    # The build tree's own Wine prefix, the one its test commands name, and one virtual
    # display for everything Wine runs: the prefix is made on it (so that Wine's desktop
    # process, which the prefix starts, has a display) before the first test, so that no
    # test waits for it. A server left from an earlier run, whose display is gone, is
    # stopped first; the new one is kept running from one test process to the next.
    local wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
    export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all
    "$wineserver" --kill 2> /dev/null || true
    "$wineserver" --wait 2> /dev/null || true
    mkdir -p "$WINEPREFIX"
    "$wineserver" --persistent

    local status=0
    xvfb-run --auto-servernum bash -c '"$1" wineboot --init > /dev/null 2>&1 && shift && "$@"' _ "$wine" \
        ctest --test-dir build-windows --output-on-failure --parallel "$jobs" --timeout 600 || status=$?

    "$wineserver" --kill || true
    return "$status"
}

case "$stage" in
    all) stages=(unit asan tsan fuzz windows) ;;
    unit | asan | tsan | fuzz | windows) stages=("$stage") ;;
    *)
        echo "usage: $0 [all|unit|asan|tsan|fuzz|windows]" >&2
        exit 2
        ;;
esac

summary=""

for s in "${stages[@]}"; do
    start=$SECONDS
    echo "==== stage $s"
    "run_$s"
    summary+="stage $s: $((SECONDS - start)) s"$'\n'
done

echo "==== all stages passed"
printf '%s' "$summary"
