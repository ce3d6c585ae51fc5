#!/usr/bin/env bash
# Checks the release VST3 in a real DAW, headless: Debian's Ardour 7 indexes the bundle with
# its VST3 scanner, then its Lua session tool loads it on a MIDI track (dummy audio backend,
# no sound card, no display), plays and records notes through it and bounces the take.
# Installs Ardour when missing (root or sudo) and builds the release configuration when the
# bundle is missing. Everything Ardour writes goes to a temporary HOME that is removed after
# (kept, and its path printed, when QUARNEL_DAW_KEEP is set).
#   scripts/daw-check.sh [--expect-sound]
# With --expect-sound a silent output fails the check; without, it is only reported.
set -euo pipefail
cd "$(dirname "$0")/.."

lua_options=()
case "${1:-}" in
    "") ;;
    --expect-sound) lua_options=(expect-sound) ;;
    *) echo "usage: scripts/daw-check.sh [--expect-sound]" >&2; exit 2 ;;
esac

bundle="build/release/Quarnel_artefacts/Release/VST3/Quarnel.vst3"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
luasession=/usr/bin/ardour7-lua

fail() {
    echo "daw-check: FAIL: $*" >&2
    exit 1
}

if [ ! -x "$luasession" ] || [ ! -x "$scanner" ]; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    echo "daw-check: installing Ardour"
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ardour
    [ -x "$luasession" ] && [ -x "$scanner" ] || fail "the ardour package brought no $luasession or $scanner"
fi

if [ ! -f "$bundle/Contents/x86_64-linux/Quarnel.so" ]; then
    echo "daw-check: no $bundle yet, building the release configuration"
    scripts/build.sh release
fi
[ -f "$bundle/Contents/x86_64-linux/Quarnel.so" ] || fail "the build left no $bundle"
echo "daw-check: checking $bundle (built $(date -r "$bundle/Contents/x86_64-linux/Quarnel.so" '+%F %T'))"

work="$(mktemp -d)"
if [ -n "${QUARNEL_DAW_KEEP:-}" ]; then
    echo "daw-check: keeping $work"
else
    trap 'rm -rf "$work"' EXIT
fi

# Ardour reads and writes only here: the real ~/.vst3, ~/.config and ~/.cache stay untouched.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
# Ardour searches VST3_PATH besides ~/.vst3 (now empty) and /usr/lib/vst3.
export VST3_PATH="$work/vst3"
mkdir -p "$XDG_CONFIG_HOME/ardour7" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$VST3_PATH"
cp -r "$bundle" "$VST3_PATH/"
# Ardour takes its plug-in cache as current only when it is newer, in whole seconds, than the
# module; the scanner dates it "now", so a copy made in the same second would count as stale.
find "$VST3_PATH/Quarnel.vst3" -exec touch -h -d "@$(( $(date +%s) - 60 ))" {} +
# Ardour hides its dummy backend unless told otherwise.
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
EOF

# 1. The VST3 scanner loads the module, reads its factory and writes Ardour's plug-in cache,
#    which the session tool then reads (it does not scan by itself).
scan_log="$work/scan.log"
if ! LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "$scanner" -f -v "$VST3_PATH/Quarnel.vst3" > "$scan_log" 2>&1; then
    cat "$scan_log" >&2
    fail "ardour-vst3-scanner could not scan the bundle"
fi
info="$(grep -m1 '<VST3Info ' "$scan_log" || true)"
[ -n "$info" ] || { cat "$scan_log" >&2; fail "ardour-vst3-scanner found no plug-in class in the bundle"; }
attr() { sed -n "s/.* $1=\"\([^\"]*\)\".*/\1/p" <<< "$info"; }
[ "$(attr name)" = "Quarnel" ] || fail "scanner reports name '$(attr name)', not Quarnel"
[ "$(attr vendor)" = "Fernhollow" ] || fail "scanner reports vendor '$(attr vendor)', not Fernhollow"
case "|$(attr category)|" in
    *"|Instrument|"*) ;;
    *) fail "scanner reports category '$(attr category)', not an instrument" ;;
esac
echo "daw-check: scanner: $(attr name) by $(attr vendor), $(attr category), version $(attr version)," \
     "$(attr n_outputs) outputs, $(attr n_midi_inputs) MIDI input(s), $(attr sdk-version)"

# 2. A session on the dummy backend with Quarnel on a MIDI track.
lua_log="$work/session.log"
status=0
timeout 300 "$luasession" scripts/daw-check.lua "$work/session" "${lua_options[@]}" > "$lua_log" 2>&1 || status=$?
grep '^daw-check: ' "$lua_log" || true
if [ "$status" -ne 0 ]; then
    if ! grep -q '^daw-check: FAIL' "$lua_log"; then
        echo "--- ardour7-lua output ---" >&2
        tail -n 40 "$lua_log" >&2
        [ "$status" -ne 124 ] || fail "ardour7-lua did not finish within 300 s"
        # Ardour 7.3 now and then registers a new track's ports twice (seen with its own synth too).
        ! grep -q 'register_port: Port already exists' "$lua_log" ||
            fail "Ardour failed to register the track's ports (a race inside Ardour 7.3): run the check again"
        fail "ardour7-lua ended with status $status"
    fi
    exit 1
fi
grep -q '^daw-check: PASS' "$lua_log" || { tail -n 40 "$lua_log" >&2; fail "the session check did not finish"; }
