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

cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
