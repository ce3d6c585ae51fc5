#!/usr/bin/env bash
# The release standalone's start with a theme of one SVG file in every slot of many art sets:
# the time until its window shows, the CPU it spent by then and its resident memory then (and
# its peak).
#
#   bench/standalone-start.sh <file.svg> <sets> <family>...
#
# Families are the folder names under a theme set's SVG folder (Knobs, Buttons, Combos,
# Background, ModLabels, DigitalKnob, Logo); "all" stands for the seven. The file is hard-linked
# into every slot of <sets> art sets of each family of the factory "Default Set", in a fresh
# home that a first start has filled. An empty file name ("") gives the factory theme.
# Needs Xvfb and xwininfo. Not run by scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

file=$1 sets=$2
shift 2
families=("$@")
[ "${families[0]:-}" = all ] && families=(Knobs Buttons Combos Background ModLabels DigitalKnob Logo)
program=${QUARNEL_STANDALONE:-build/release/Quarnel_artefacts/Release/Standalone/Quarnel}
program=$(realpath "$program")

home=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -noreset > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null; rm -rf "$home"' EXIT
export DISPLAY=$display HOME=$home
sleep 1

# Starts the program and waits for its window; prints seconds, CPU seconds and resident MB then.
start() {
    local began pid
    began=$(date +%s.%N)
    "$program" > /dev/null 2>&1 &
    pid=$!

    # The window maps small first and takes the editor's size once the editor is built.
    until xwininfo -root -tree 2> /dev/null | awk '/"Quarnel"/ { split ($(NF - 1), size, "x"); if (size[1] + 0 > 300) found = 1 } END { exit ! found }'; do
        if ! kill -0 "$pid" 2> /dev/null; then
            echo "the program ended before its window showed" >&2
            return 1
        fi
        sleep 0.05
    done

    local now ticks rss peak
    now=$(date +%s.%N)
    ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
    peak=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
    kill -TERM "$pid"
    wait "$pid" 2> /dev/null || true
    awk -v a="$began" -v b="$now" -v t="$ticks" -v hz="$(getconf CLK_TCK)" -v r="$rss" -v p="$peak" \
        'BEGIN { printf "window after %.2f s, %.2f s of CPU, %d MB resident (peak %d MB)\n", b - a, t / hz, r / 1024, p / 1024 }'
}

# The first start makes the data folder with the factory content.
start > /dev/null
set_folder="$home/Documents/Fernhollow/Quarnel/Themes/Default Set/SVG"

if [ -n "$file" ]; then
    names() {
        case $1 in
            Knobs) echo Movable.svg Back.svg BackCentered.svg Pointer.svg LabelBack.svg ;;
            Buttons) echo BackgroundOff.svg BackgroundOn.svg ;;
            Combos) echo BackCombo.svg ;;
            ModLabels) echo Back.svg BackHover.svg ;;
            Logo) echo Logo.svg ;;
            *) echo Back.svg ;;
        esac
    }

    cp "$file" "$home/art.svg"

    for family in "${families[@]}"; do
        for ((i = 1; i <= sets; ++i)); do
            folder="$set_folder/$family/Bench $(printf '%03d' "$i")"
            mkdir -p "$folder"
            for name in $(names "$family"); do
                ln -f "$home/art.svg" "$folder/$name"
            done
        done
    done
fi

start
