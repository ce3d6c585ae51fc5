#!/usr/bin/env bash
# A yardstick beside our own figures: Debian's FluidSynth with its default General MIDI sound
# font (/usr/share/sounds/sf2/default-GM.sf2) renders 64 held notes at 48 kHz, reverb and chorus
# off, as fast as it can (fast-render to /dev/null), and the script prints its CPU time per
# note-sample.
#
# The CLI's own costs (start-up, loading the sound font, converting and writing the output) are
# cancelled by rendering the same length twice, once with the 64 notes and once with none, and
# taking the difference of the CPU times (user + system; medians of QUARNEL_FLUID_REPETITIONS,
# default 3). The notes are the benchmark's (keys 30 + 7n mod 64, velocity 100), held for
# QUARNEL_FLUID_SECONDS (default 60) without a note-off, on a sustaining preset: General MIDI
# program QUARNEL_FLUID_PROGRAM (default 16, Drawbar Organ: one looping voice per note in the
# default font, so a note-sample is a voice-sample as in our table).
# Polyphony is left at FluidSynth's default of 256 voices, so a preset with more than one
# layer per note loses no voice to stealing.
#
# With an argument (our default preset's ns per voice-sample with 64 notes, as scripts/bench.sh
# passes it) the ratio is printed too. Installs fluidsynth through scripts/setup.sh if it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${QUARNEL_FLUID_SECONDS:-60}"
program="${QUARNEL_FLUID_PROGRAM:-16}"
repetitions="${QUARNEL_FLUID_REPETITIONS:-3}"
soundfont=/usr/share/sounds/sf2/default-GM.sf2
ours="${1:-}"

# Debian's default General MIDI font is what the default-GM.sf2 alternative points to
# (timgm6mb-soundfont, which libfluidsynth3 depends on, unless a larger font is installed).
extra=(fluidsynth)
[ -e "$soundfont" ] || extra+=(timgm6mb-soundfont)
scripts/setup.sh "${extra[@]}"

work="$(mktemp -d /tmp/quarnel-fluidsynth-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# A format-0 MIDI file: program change, `notes` note-ons at time 0, All Sound Off and the end of
# the track after `seconds` (480 ticks per quarter note at the default 120 bpm: 960 ticks per
# second).
write_midi() {
    python3 - "$1" "$2" "$program" "$seconds" << 'EOF'
import struct, sys

path, notes, program, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])

def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)

track = vlq(0) + bytes([0xC0, program])
for n in range(notes):
    track += vlq(0) + bytes([0x90, 30 + (n * 7) % 64, 100])
# All Sound Off ends the voices at once (the player waits for every voice to end).
track += vlq(int(seconds * 960)) + bytes([0xB0, 120, 0])
track += vlq(0) + bytes([0xFF, 0x2F, 0x00])

with open(path, "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
    f.write(b"MTrk" + struct.pack(">I", len(track)) + track)
EOF
}

write_midi "$work/notes.mid" 64
write_midi "$work/silence.mid" 0

# CPU seconds (user + system) of one fast render.
render() {
    local TIMEFORMAT='%3U %3S'
    { time fluidsynth -n -i -q -F /dev/null -T raw -r 48000 \
        -o synth.reverb.active=0 -o synth.chorus.active=0 -o synth.cpu-cores=1 \
        "$soundfont" "$1" > /dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f\n", $1 + $2 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

with_notes=$(for _ in $(seq "$repetitions"); do render "$work/notes.mid"; done | median)
without=$(for _ in $(seq "$repetitions"); do render "$work/silence.mid"; done | median)

# Voices sounding once the notes are on (FluidSynth's shell, rendering to /dev/null).
voices=$({
    echo "prog 0 $program"
    for n in $(seq 0 63); do echo "noteon 0 $((30 + (n * 7) % 64)) 100"; done
    echo "voice_count"
    echo "quit"
} | fluidsynth -n -q -a file -o audio.file.name=/dev/null -r 48000 \
    -o synth.reverb.active=0 -o synth.chorus.active=0 "$soundfont" 2> /dev/null |
    awk '/voice_count:/ { print $NF }')

echo "FluidSynth $(fluidsynth --version 2> /dev/null | awk '/FluidSynth runtime version/ { print $4 }'), sound font $(readlink -f "$soundfont"), program $program, 64 notes, ${seconds} s at 48 kHz"
echo "voices sounding with the 64 notes: ${voices:-unknown} (polyphony 256)"
echo "CPU time: ${with_notes} s with the notes, ${without} s without (medians of $repetitions)"
awk -v a="$with_notes" -v b="$without" -v s="$seconds" -v ours="$ours" 'BEGIN {
    ns = (a - b) * 1e9 / (64 * 48000 * s)
    printf "FluidSynth: %.1f ns per note-sample (%.1f %% of one core for 64 notes)\n", ns, ns * 64 * 48000 * 1e-7
    if (ours != "")
        printf "Quarnel default preset: %s ns per voice-sample, %.1f times FluidSynth\n", ours, ours / ns
}'
