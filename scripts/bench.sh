#!/usr/bin/env bash
# Builds the benchmarks (bench preset) and prints one table: the render cases at 48 kHz with
# 256- and 512-sample blocks (medians of QUARNEL_BENCH_REPETITIONS, default 5), the idle cost
# of an instance with its window closed and open (idleCost: share of one core), then memory
# and construction time, the long-run memory with the delay on and the lock waits of a state
# restore while playing, and theme art at the bounds of its check (bench/ArtBench.cpp: time and
# peak memory of the worst accepted document of each feature). Extra arguments go to the
# benchmark program (e.g. --benchmark_filter=heavy). With QUARNEL_BENCH_FLUIDSYNTH=1,
# FluidSynth renders the same 64 held notes afterwards as a yardstick
# (bench/fluidsynth-compare.sh) and the ratio to our default preset of this run is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions="${QUARNEL_BENCH_REPETITIONS:-5}"
scripts/build.sh bench quarnel_bench quarnel_memory quarnel_restore_bench quarnel_art_bench

log=build/bench/bench.log
echo "Quarnel benchmarks, $(date -u '+%Y-%m-%d'), $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
# The idle cost with the window open puts a window on the screen: a virtual one if there is none.
display=()
if [ -z "${DISPLAY:-}" ]; then
    display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
"${display[@]}" build/bench/bench/quarnel_bench --quarnel_table --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 "$@" > "$log"
sed -n '/^| case/,$p' "$log"
echo
echo "| memory and start-up | |"
echo "|---|---:|"
# The memory report builds editor controls: it needs a display (a virtual one if there is none).
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench/quarnel_memory
else
    build/bench/bench/quarnel_memory
fi
build/bench/bench/quarnel_restore_bench
echo
echo "Theme art at the bounds of its check: one parse, the document's size, the memory it adds at its peak"
build/bench/bench/quarnel_art_bench --benchmark_min_time=0.2 | grep '^art/'

if [ "${QUARNEL_BENCH_FLUIDSYNTH:-0}" = "1" ]; then
    echo
    ours=$(awk -F'|' '$2 ~ /^ defaultPreset\/block:256\/notes:64 $/ { gsub(/[^0-9.]/, "", $5); print $5 }' "$log")
    bench/fluidsynth-compare.sh ${ours:+"$ours"}
fi
