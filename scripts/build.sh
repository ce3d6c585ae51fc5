#!/usr/bin/env bash
# Configures and builds one configuration: release (default), debug or sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-release}"
jobs="${QUARNEL_JOBS:-$(nproc)}"

cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset" -j "$jobs"
