#!/usr/bin/env bash
# Developer check (CI runs it only with QUARNEL_TSAN=1): builds the real-time test with
# ThreadSanitizer (tsan preset: the same run as in CI, without the allocation probe) and runs
# it. Reports races between the audio thread, the message thread and the timers; any report
# fails. Suppressions, each with its reason, go in tests/realtime/tsan/suppressions.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh tsan quarnel_realtime_test

export TSAN_OPTIONS="suppressions=$PWD/tests/realtime/tsan/suppressions.txt:halt_on_error=0:second_deadlock_stack=1:report_signal_unsafe=0:${TSAN_OPTIONS:-}"
build/tsan/tests/quarnel_realtime_test --gtest_filter='RealtimeSafety.renderingUnderLoad*' "$@"
