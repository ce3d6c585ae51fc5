#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, fuzz preset) and runs each for a bounded time, starting
# from seeds the seed writer makes, the committed regression inputs in fuzz/corpus/<target>
# and the carried factory content. Fails on any crash, sanitizer report, leak, and on an input
# that takes longer or more memory than its target's bounds below; the input that caused it is
# kept in build/fuzz/artifacts/<target>/.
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

# A freed block waits in the sanitizer's quarantine (256 MB by default) so that a use after
# free is caught; the memory bound would count that recycled memory too, so the quarantine is
# kept at 32 MB and the bound measures what an input holds.
# fuzz/asan.supp names the one framework call whose harmless overlapping copy is not reported.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:quarantine_size_mb=32:suppressions=$PWD/fuzz/asan.supp:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"

    inputs=("$corpus" "$build/seeds/$target")
    [ -d "fuzz/corpus/$target" ] && inputs+=("fuzz/corpus/$target")

    options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/")
    # Documents are larger than sample headers: the seeds are compact, but a whole preset (2,220
    # parameters, ~90 kB) still fits.
    case "$target" in
        fuzz_sample_file) options+=(-dict=fuzz/dict/sample_file.dict -max_len=65536) ;;
        fuzz_slice_file) options+=(-max_len=4096) ;;
        fuzz_theme_art) options+=(-dict=fuzz/dict/svg_art.dict -max_len=65536) ;;
        *) options+=(-dict=fuzz/dict/xml_document.dict -max_len=131072) ;;
    esac

    # An outside file costs what its size suggests: an input that takes seconds or hundreds of
    # MB fails the run as a crash does. Per target: seconds for one input, the process's memory
    # (RSS) and the largest single allocation, in MB. Each bound stands well above what the
    # largest legitimate inputs of the target need here: measured on 2026-12-16 in this
    # sanitizer build (quarantine as above) on an 8-core AMD EPYC at 2.1 GHz shared with builds,
    # each input run four times (the first run, the slowest, then the range of the others);
    # memory is the peak of the input alone and of a 5-minute run, of a process whose processor
    # takes about 125 MB (the art target's about 75 MB). No legitimate input of any target
    # allocates 1 MB at once.
    #   fuzz_sample_file    64 kB of cue records (2,730 cues): 1,499 ms, then 743-764 ms;
    #                       a 64 kB WAV of 32,700 frames with a loop: 19 ms, then 9-10 ms;
    #                       the factory loops (176 kB, more than the target is given): 42 ms,
    #                       then 12-18 ms; 179 MB
    #   fuzz_slice_file     an 832-byte slice record of 64 slices: 27 ms, then 9-10 ms; 166 MB
    #   fuzz_plugin_state   a whole factory preset as the host's state (88 kB): 276 ms, then
    #                       83-95 ms; 128 kB of state with embedded audio: 109 ms, then
    #                       60-73 ms; 178 MB
    #   fuzz_preset_file    the largest factory preset (90 kB): 191 ms, then 61-72 ms; 191 MB
    #   fuzz_theme_file     the factory themes (50 kB): 51 ms, then 23-47 ms; 172 MB
    #   fuzz_settings_file  settings with all 128 controllers learnt (5.5 kB): 110 ms, then
    #                       11 ms; 165 MB
    #   fuzz_theme_art      a 64 kB SVG of 330 paths with arcs and curves and 330 gradients:
    #                       535 ms, then 165-173 ms; the largest factory art (5.5 kB): 44 ms,
    #                       then 8-13 ms; 122 MB
    # The art target's process stands higher than its inputs. Measured on 2026-12-17 (same machine,
    # runs of 10-15 minutes from the grown corpus of 2,720 inputs): between inputs it holds
    # 155-170 MB, the binary with its coverage counters 38 MB, shadow 34 MB, other mappings 32 MB
    # (libFuzzer's large blocks and the sanitizer's stack traces, a fixed 9 MB whatever the stack
    # depth recorded), libraries and fonts 14 MB, heap 36-45 MB (the program keeps a few MB of it);
    # that level rises about 10 MB over 15 minutes. Every few seconds the heap swings up to 55 MB
    # above it: the blocks an input frees stay with the sanitizer's allocator (returned to the
    # system every 5 s) besides the quarantine, on top of what the input holds. libFuzzer compares
    # its bound with the process's peak, the highest of these swings, so it climbs as a run meets
    # rarer ones: 236-243 MB after the first pass over the corpus, 246-268 MB after 10-15 minutes
    # (22,000-30,000 inputs), 284 MB in 14 minutes of 55,000 inputs. The bound stands 36 MB above
    # that.
    case "$target" in
        fuzz_sample_file) bounds=(6 320 64) ;;
        fuzz_theme_art) bounds=(5 320 64) ;;
        *) bounds=(4 320 64) ;;
    esac
    options+=(-timeout="${bounds[0]}" -rss_limit_mb="${bounds[1]}" -malloc_limit_mb="${bounds[2]}")

    echo "== $target: ${seconds}s"
    log="$build/$target.log"
    if "$build/fuzz/$target" "${options[@]}" "${inputs[@]}" > "$log" 2>&1; then
        grep -E '^stat::(number_of_executed_units|new_units_added|slowest_unit_time_sec|peak_rss_mb)|^Done ' "$log" || true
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
