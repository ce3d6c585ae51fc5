#!/usr/bin/env bash
# Sets up a fresh machine, builds and runs every test: the release build (g++) with the unit,
# GUI, host-level and real-time safety tests (under Xvfb), then one clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer that runs the unit tests again and each
# fuzz target for a bounded time (one JUCE build serves both).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

export CCACHE_DIR="${CCACHE_DIR:-$PWD/.cache/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

run_ctest() {
    local dir="$1"
    # Tests run under a virtual display; no test needs a real one.
    xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --test-dir "$dir" --output-on-failure -j "${QUARNEL_JOBS:-$(nproc)}" --timeout 600
}

scripts/build.sh release
run_ctest build/release

scripts/build.sh fuzz quarnel_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build/fuzz

# Every reader of outside files under libFuzzer, a bounded time each.
QUARNEL_FUZZ_SECONDS="${QUARNEL_FUZZ_SECONDS:-30}" scripts/fuzz.sh

# The real-time run under ThreadSanitizer: a further full build, so only on request.
if [ "${QUARNEL_TSAN:-0}" = "1" ]; then
    scripts/tsan.sh
fi

echo "All tests passed."
