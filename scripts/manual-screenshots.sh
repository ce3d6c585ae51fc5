#!/usr/bin/env bash
# Paints the editor under Xvfb into the manual's pictures (src/resources/manual/images) from a
# release build of the tests. Commit the images it writes; the build takes them from there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh release quarnel_tests

images="$PWD/src/resources/manual/images"
mkdir -p "$images"

QUARNEL_SCREENSHOT_DIR="$images" xvfb-run -a -s "-screen 0 1920x1080x24" \
    build/release/tests/quarnel_tests \
    --gtest_also_run_disabled_tests \
    --gtest_filter='ManualScreenshots.*'

ls -l "$images"
