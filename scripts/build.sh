#!/usr/bin/env bash
# Configures and builds one configuration (a preset of CMakePresets.json: release by default,
# debug, sanitize, bench, tsan or fuzz), optionally only the given targets.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-release}"
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
jobs="${QUARNEL_JOBS:-$(nproc)}"

# The job count also bounds the parallel link-time optimisation of a configuration that turns
# it on (-DQUARNEL_LTO=ON; no preset does).
cmake --preset "$preset" -DQUARNEL_LTO_JOBS="$jobs" > /dev/null
cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
