#!/usr/bin/env bash
# Sets up a fresh machine, builds and runs every test: the release build (g++) with the unit,
# GUI, host-level and real-time safety tests (under Xvfb), then one clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer that runs the unit tests again and each
# fuzz target for a bounded time (one JUCE build serves both).
set -euo pipefail
cd "$(dirname "$0")/.."

run_start=$SECONDS
stage_start=$SECONDS
# One short line per stage, so a slow run shows where its time went.
stage_done() {
    local now=$SECONDS
    printf '[time] %-28s %4d:%02d  (total %d:%02d)\n' "$1" $(((now - stage_start) / 60)) $(((now - stage_start) % 60)) \
        $(((now - run_start) / 60)) $(((now - run_start) % 60))
    stage_start=$now
}

scripts/setup.sh
stage_done "setup"

export CCACHE_DIR="${CCACHE_DIR:-$PWD/.cache/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

run_ctest() {
    local dir="$1"
    # Tests run under a virtual display; no test needs a real one. The display is never reset:
    # a reset happens whenever its last client leaves, and a test process connecting just then
    # loses its connection (parallel tests come and go all the time).
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
        ctest --test-dir "$dir" --output-on-failure -j "${QUARNEL_JOBS:-$(nproc)}" --timeout 600
}

scripts/build.sh release
stage_done "release build"
run_ctest build/release
stage_done "release tests"

scripts/build.sh fuzz quarnel_tests
stage_done "sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build/fuzz
stage_done "sanitizer tests"

# Every reader of outside files under libFuzzer, a bounded time each.
scripts/build.sh fuzz fuzz_all
stage_done "fuzz build"
QUARNEL_FUZZ_SECONDS="${QUARNEL_FUZZ_SECONDS:-30}" scripts/fuzz.sh
stage_done "fuzz runs"

# The real-time run under ThreadSanitizer: a further full build, so only on request.
if [ "${QUARNEL_TSAN:-0}" = "1" ]; then
    scripts/tsan.sh
    stage_done "thread sanitizer"
fi

echo "All tests passed."
