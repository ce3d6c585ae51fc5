#!/usr/bin/env bash
# Configures and builds one configuration: release (default), debug, sanitize or bench,
# optionally only the given targets.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-release}"
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
jobs="${QUARNEL_JOBS:-$(nproc)}"

# The job count also bounds the parallel link-time optimisation (bench preset).
cmake --preset "$preset" -DQUARNEL_LTO_JOBS="$jobs" > /dev/null
cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
