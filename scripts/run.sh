#!/usr/bin/env bash
# Sets up a fresh machine, builds the release configuration and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release
exec build/release/Quarnel_artefacts/Release/Standalone/Quarnel "$@"
