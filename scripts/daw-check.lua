-- Loads Quarnel in Ardour with no display and no sound card: run by scripts/daw-check.sh
-- through ardour7-lua, after the VST3 scanner has indexed the bundle.
--   ardour7-lua scripts/daw-check.lua <new session folder> [expect-sound]
-- Creates a session on the dummy backend, adds a MIDI track with Quarnel as its instrument,
-- checks the plug-in and its parameters, plays notes into the record-armed track through
-- Ardour's virtual keyboard port while the transport rolls, then bounces the recorded take
-- (the plug-in renders it offline) and saves the session (the plug-in's state). Prints
-- "daw-check: PASS" at the end, or exits non-zero after a "daw-check: FAIL" line.

-- Parameters the processor itself exposes (numParameters in src/processor/ParameterLayout.h).
-- Ardour hides the wrapper's 2080 "MIDI CC" parameters and lists its "Bypass" after ours.
local expectedParameters = 2220
local sampleRate = 48000
-- Below this the output counts as silence.
local silenceDb = -80

local sessionDir, soundOption = arg[1], arg[2]
if not sessionDir or (soundOption and soundOption ~= "expect-sound") then
    print ("daw-check: FAIL: usage: ardour7-lua daw-check.lua <new session folder> [expect-sound]")
    os.exit (2)
end
local expectSound = soundOption == "expect-sound"

local sessionOpen = false

local function say (text)
    print ("daw-check: " .. text)
end

local function fail (text)
    say ("FAIL: " .. text)
    if sessionOpen then
        close_session ()
    end
    os.exit (1)
end

local function check (condition, text)
    if not condition then
        fail (text)
    end
end

local function dbText (db)
    if db <= silenceDb then
        return string.format ("%.1f dBFS (silence)", db)
    end
    return string.format ("%.1f dBFS", db)
end

-- Silence fails only when sound is expected.
local function checkSound (db, what)
    if db <= silenceDb then
        check (not expectSound, what .. " is silent")
        say ("note: " .. what .. " is silent (scripts/daw-check.sh --expect-sound makes that fail)")
    end
end

-- 1. Engine and session on the dummy backend.
check (AudioEngine:set_backend ("None (Dummy)", "", "") ~= nil,
       "Ardour's dummy backend is not available (is hide-dummy-backend off in the Ardour config?)")
check (create_session (sessionDir, "quarnel-check", sampleRate) ~= nil,
       "could not create a session in " .. sessionDir)
sessionOpen = true
check (AudioEngine:running (), "the audio engine did not start")
say ("session created on the " .. AudioEngine:current_backend_name () .. " backend at " .. sampleRate .. " Hz")

-- 2. The plug-in as Ardour indexed it.
local info = ARDOUR.LuaAPI.new_plugin_info ("Quarnel", ARDOUR.PluginType.VST3)
check (info and not info:isnil (), "Ardour does not list a VST3 plug-in named Quarnel")
check (info.creator == "Fernhollow", "plug-in vendor is '" .. tostring (info.creator) .. "', not Fernhollow")
check (info:is_instrument (), "Ardour does not see Quarnel as an instrument (category '" .. tostring (info.category) .. "')")
say ("found VST3 " .. info.name .. " by " .. info.creator .. ", category " .. info.category)

-- 3. A MIDI track with Quarnel as its instrument. Its ports are connected below rather than
-- by Ardour's auto-connect thread, which does so at a moment of its own choosing.
ARDOUR.config ():set_input_auto_connect (ARDOUR.AutoConnectOption.ManualConnect)
ARDOUR.config ():set_output_auto_connect (ARDOUR.AutoConnectOption.ManualConnect)
local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                       ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
                                       true, info, nil, nil, 1, "Quarnel",
                                       ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false)
check (tracks:size () == 1, "could not add a MIDI track with Quarnel")
local track = tracks:front ()
local instrument = track:the_instrument ()
check (not instrument:isnil (), "the MIDI track has no instrument")
local insert = instrument:to_insert ()
local plugin = insert:plugin (0)
check (not plugin:isnil (), "the instrument slot holds no plug-in instance")
check (plugin:name () == "Quarnel" and plugin:maker () == "Fernhollow",
       "the instance is '" .. plugin:name () .. "' by '" .. plugin:maker () .. "'")
check (insert:active (), "the plug-in instance is not active")
local outputs = insert:output_streams ():n_audio ()
check (outputs == 2, "the plug-in has " .. outputs .. " audio outputs, not 2")
say ("MIDI track '" .. track:name () .. "' holds instance " .. plugin:name () .. " with " .. outputs .. " audio outputs")

-- 4. Parameters: ours, then the wrapper's "Bypass".
local count = plugin:parameter_count ()
local controls = 0
for i = 0, count - 1 do
    if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) then
        controls = controls + 1
    end
end
local last = count > 0 and plugin:parameter_label (count - 1) or ""
check (count == expectedParameters + 1 and last == "Bypass",
       string.format ("Ardour sees %d parameters (last '%s'), expected %d + Bypass", count, last, expectedParameters))
check (controls == count, string.format ("only %d of %d parameters are input controls", controls, count))
say (string.format ("%d parameters: %d of Quarnel's + the wrapper's Bypass", count, expectedParameters))

-- 5. Play notes into the record-armed track while the transport rolls.
local keyboard = Session:engine ():get_port_by_name ("x-virtual-keyboard")
check (keyboard and not keyboard:isnil (), "Ardour's virtual keyboard port is missing")
keyboard = keyboard:to_asyncmidiport ()
local trackInput = track:input ():nth (0)
keyboard:connect (trackInput:name ())
check (trackInput:connected_to ("x-virtual-keyboard"), "could not connect the virtual keyboard to the track")

local parser = ARDOUR.RawMidiParser ()
local function sendMidi (bytes)
    for _, b in ipairs (bytes) do
        if parser:process_byte (b) then
            keyboard:write (parser:midi_buffer (), parser:buffer_size (), 0)
        end
    end
end

-- Metered on the master bus: a record-armed track meters its MIDI input.
local master = Session:master_out ()
for i = 0, outputs - 1 do
    local out, masterIn = track:output ():nth (i), master:input ():nth (i)
    out:connect (masterIn:name ())
    check (out:connected_to (masterIn:name ()), "could not connect the track to the master bus")
end
local meter = master:peak_meter ()
local meterChannels = meter:input_streams ():n_audio ()
local livePeak = -math.huge
-- Lets the engine run for the given time while following the master bus's peak.
local function run (seconds)
    for _ = 1, math.floor (seconds * 50) do
        ARDOUR.LuaAPI.usleep (20000)
        for channel = 0, meterChannels - 1 do
            local level = meter:meter_level (channel, ARDOUR.MeterType.MeterPeak)
            if level ~= level or level > livePeak then
                livePeak = level
            end
        end
    end
end

track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record (false)
local samplesBefore = AudioEngine:processed_samples ()
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (200000)
check (Session:transport_rolling (), "the transport did not start")
check (Session:actively_recording (), "the session is not recording")

local notes = { 60, 64, 67, 72 }
for _, n in ipairs (notes) do
    sendMidi ({ 0x90, n, 100 })
    run (0.3)
    sendMidi ({ 0x80, n, 0 })
end
sendMidi ({ 0x90, 48, 90, 0x90, 55, 90 })
run (0.4)
sendMidi ({ 0x80, 48, 0, 0x80, 55, 0 })
run (0.3)

Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)
Session:disable_record (false, false)
track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
local processed = AudioEngine:processed_samples () - samplesBefore
check (not Session:transport_rolling (), "the transport did not stop")
check (processed >= sampleRate, string.format ("the engine ran only %d samples", processed))
check (livePeak == livePeak and livePeak ~= math.huge, "the master bus's output is not finite (NaN or infinite samples)")
say (string.format ("played %d notes live: engine ran %.2f s, master bus peak %s", #notes + 2, processed / sampleRate, dbText (livePeak)))
checkSound (livePeak, "the output while playing")

-- 6. The recorded take holds the notes and renders through the plug-in offline.
local take
for r in track:playlist ():region_list ():iter () do
    take = r
end
check (take, "recording left no MIDI region on the track")
local recorded = ARDOUR.LuaAPI.note_list (take:to_midiregion ():model ()):size ()
check (recorded == #notes + 2, string.format ("the recorded take holds %d notes, not %d", recorded, #notes + 2))
local takeEnd = take:position ():samples () + take:length ():samples ()
say (string.format ("recorded take '%s' with %d notes, %.2f s long", take:name (), recorded, take:length ():samples () / sampleRate))

-- Ardour's "bounce with processing": the track renders the take through the plug-in offline,
-- as fast as it can, into a new audio region. (Its export, in this headless session tool and in
-- ardour7-export, now and then corrupts memory or hangs inside Ardour itself.)
local bounceEnd = takeEnd + sampleRate // 2
local bounced = track:bounce_range (0, bounceEnd, ARDOUR.InterThreadInfo (), track:main_outs (), false, "quarnel-check", false)
check (not bounced:isnil (), "Ardour could not bounce the track")
bounced = bounced:to_audioregion ()
check (bounced:n_channels () == outputs, string.format ("the bounce has %d channels, not %d", bounced:n_channels (), outputs))
check (bounced:length ():samples () >= bounceEnd, "the bounce is shorter than the take")
local bouncedRms = bounced:rms (nil)
check (bouncedRms == bouncedRms, "the bounce holds NaN samples")
local bouncedMax = bounced:maximum_amplitude (nil)
check (bouncedMax < math.huge, "the bounce holds infinite samples")
local bouncedPeak = bouncedMax > 0 and 20 * math.log (bouncedMax, 10) or -math.huge
say (string.format ("bounced %.2f s of the take offline: peak %s", bounceEnd / sampleRate, dbText (bouncedPeak)))
checkSound (bouncedPeak, "the bounced take")

check (track:the_instrument ():to_insert ():active (), "the plug-in instance is no longer active")
check (Session:save_state ("", false, false, false, false, false) == 0, "could not save the session")
close_session ()
sessionOpen = false
say ("PASS")
