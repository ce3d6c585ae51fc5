#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, fuzz preset) and runs each for a bounded time, starting
# from seeds the seed writer makes, the committed regression inputs in fuzz/corpus/<target>
# and the carried factory content. Fails on any crash, sanitizer report, hang, leak or
# out-of-memory; the input that caused it is kept in build/fuzz/artifacts/<target>/.
#
#   QUARNEL_FUZZ_SECONDS   seconds per target (default 45)
#   QUARNEL_FUZZ_TARGETS   targets to run (default: all)
#   scripts/fuzz.sh [target...]  same as QUARNEL_FUZZ_TARGETS
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${QUARNEL_FUZZ_SECONDS:-45}"
all_targets=(fuzz_sample_file fuzz_slice_file fuzz_plugin_state fuzz_preset_file fuzz_theme_file fuzz_settings_file fuzz_theme_art)
if [ $# -gt 0 ]; then
    targets=("$@")
elif [ -n "${QUARNEL_FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<< "$QUARNEL_FUZZ_TARGETS"
else
    targets=("${all_targets[@]}")
fi

scripts/build.sh fuzz fuzz_all

build=build/fuzz
rm -rf "$build/seeds"
mkdir -p "$build/seeds" "$build/artifacts"
"$build/fuzz/fuzz_seed_writer" "$build/seeds"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"

    inputs=("$corpus" "$build/seeds/$target")
    [ -d "fuzz/corpus/$target" ] && inputs+=("fuzz/corpus/$target")

    options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048
             -print_final_stats=1 -artifact_prefix="$artifacts/")
    # Documents are larger than sample headers: the seeds are compact, but a whole preset (2,220
    # parameters, ~90 kB) still fits.
    case "$target" in
        fuzz_sample_file) options+=(-dict=fuzz/dict/sample_file.dict -max_len=65536) ;;
        fuzz_slice_file) options+=(-max_len=4096) ;;
        fuzz_theme_art) options+=(-dict=fuzz/dict/svg_art.dict -max_len=65536) ;;
        *) options+=(-dict=fuzz/dict/xml_document.dict -max_len=131072) ;;
    esac

    echo "== $target: ${seconds}s"
    log="$build/$target.log"
    if "$build/fuzz/$target" "${options[@]}" "${inputs[@]}" > "$log" 2>&1; then
        grep -E '^stat::(number_of_executed_units|new_units_added)|^Done ' "$log" || true
    else
        tail -n 60 "$log"
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing found problems in: ${failed[*]} (inputs in $build/artifacts/)"
    exit 1
fi
echo "Fuzzing found nothing."
