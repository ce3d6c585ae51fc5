#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs to build and test Quarnel (root or sudo).
# Arguments name further packages an optional step needs (bench/fluidsynth-compare.sh).
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libxcursor-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdg-utils
    weasyprint poppler-utils
    fonts-dejavu-core fonts-crosextra-carlito
    # Nine font families in all for the art check's typeface tests (four typefaces each), none
    # of them one the framework prefers to DejaVu for its default fonts.
    fonts-dejavu-extra fonts-crosextra-caladea fonts-freefont-ttf
    clang libclang-rt-14-dev
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
