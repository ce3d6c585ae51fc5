// Makes Quarnel's factory content from nothing but arithmetic: the factory samples (looped tones
// with root-note and loop metadata, single-cycle waves, wave-scan tables, drum loops with cue
// points or a slice companion file), the factory presets, the default preset and the factory
// themes with their art (ThemeFiles.cpp, ThemeArt.cpp).
//
//   quarnel_factory_content <parameter table> <output folder>
//
// writes <output>/Samples/..., <output>/Presets/..., <output>/Themes/... and
// <output>/defaultPreset.quarnel. The build zips the three folders and carries the archives and
// the default preset inside the program.
//
// The parameter table lists every named parameter in host order, one "ID value" pair a line;
// the matrix amounts (all 0) follow from their naming rule. A preset names every parameter, so
// loading it sets the whole instrument. Beside it, ThemeNodes.txt lists the node of every
// control in the order the editor makes them; every factory theme carries them.
//
// Everything here is deterministic: the same source gives byte-identical files.

#include "GeneratorXml.h"
#include "ThemeContent.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int sampleRate = 44100;
constexpr int numModSources = 28;
constexpr int numModDestinations = 72;
constexpr int numMatrixBeforeIndex = 168; // matrix amounts sit between the first 168 and the last 36 named parameters

//==============================================================================
// Files

bool makeFolders (const std::string& path)
{
    std::string partial;
    std::stringstream parts (path);
    std::string part;

    if (! path.empty() && path[0] == '/')
        partial = "/";

    while (std::getline (parts, part, '/'))
    {
        if (part.empty())
            continue;
        partial += part + "/";
        if (::mkdir (partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool writeFile (const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const auto slash = path.find_last_of ('/');
    if (slash != std::string::npos && ! makeFolders (path.substr (0, slash)))
        return false;

    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    // Buffered bytes reach the file only when the stream closes: a short write shows there.
    out.close();
    return ! out.fail();
}

void putLE (std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

void putBE (std::vector<std::uint8_t>& out, size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + (size_t) i] = (std::uint8_t) (value >> (8 * (3 - i)));
}

void putTag (std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}

//==============================================================================
// Sample files: 16-bit mono PCM WAV, with optional "smpl" and "cue " chunks.

struct Loop
{
    std::uint32_t start = 0, end = 0;
};

struct WavFile
{
    std::vector<float> samples;
    int rootNote = -1; // no "smpl" chunk when negative
    std::vector<Loop> loops;
    std::vector<std::uint32_t> cues;
};

// Scales the whole sound so its peak is `peak`.
void normalise (std::vector<float>& samples, double peak)
{
    double maximum = 0.0;
    for (auto s : samples)
        maximum = std::max (maximum, (double) std::abs (s));
    if (maximum > 0.0)
        for (auto& s : samples)
            s = (float) (s * peak / maximum);
}

std::vector<std::uint8_t> encodeWav (const WavFile& wav)
{
    std::vector<std::uint8_t> body;
    putTag (body, "WAVE");

    putTag (body, "fmt ");
    putLE (body, 16, 4);
    putLE (body, 1, 2); // PCM
    putLE (body, 1, 2); // mono
    putLE (body, sampleRate, 4);
    putLE (body, sampleRate * 2, 4);
    putLE (body, 2, 2);
    putLE (body, 16, 2);

    putTag (body, "data");
    putLE (body, (std::uint32_t) wav.samples.size() * 2, 4);
    for (auto s : wav.samples)
    {
        const auto clipped = std::max (-1.0f, std::min (1.0f, s));
        const auto value = (std::int32_t) std::lround (clipped * 32767.0f);
        putLE (body, (std::uint32_t) (std::uint16_t) (std::int16_t) value, 2);
    }

    if (wav.rootNote >= 0)
    {
        putTag (body, "smpl");
        putLE (body, 36 + 24 * (std::uint32_t) wav.loops.size(), 4);
        putLE (body, 0, 4); // manufacturer
        putLE (body, 0, 4); // product
        putLE (body, 1000000000u / sampleRate, 4); // sample period in nanoseconds
        putLE (body, (std::uint32_t) wav.rootNote, 4);
        putLE (body, 0, 4); // pitch fraction
        putLE (body, 0, 4); // SMPTE format
        putLE (body, 0, 4); // SMPTE offset
        putLE (body, (std::uint32_t) wav.loops.size(), 4);
        putLE (body, 0, 4); // sampler data
        for (size_t i = 0; i < wav.loops.size(); ++i)
        {
            putLE (body, (std::uint32_t) i, 4); // identifier
            putLE (body, 0, 4); // forward loop
            putLE (body, wav.loops[i].start, 4);
            putLE (body, wav.loops[i].end, 4);
            putLE (body, 0, 4); // fraction
            putLE (body, 0, 4); // play count: endless
        }
    }

    if (! wav.cues.empty())
    {
        putTag (body, "cue ");
        putLE (body, 4 + 24 * (std::uint32_t) wav.cues.size(), 4);
        putLE (body, (std::uint32_t) wav.cues.size(), 4);
        for (size_t i = 0; i < wav.cues.size(); ++i)
        {
            putLE (body, (std::uint32_t) i + 1, 4); // identifier
            putLE (body, wav.cues[i], 4); // position
            putTag (body, "data");
            putLE (body, 0, 4); // chunk start
            putLE (body, 0, 4); // block start
            putLE (body, wav.cues[i], 4); // sample offset
        }
    }

    std::vector<std::uint8_t> file;
    putTag (file, "RIFF");
    putLE (file, (std::uint32_t) body.size(), 4);
    file.insert (file.end(), body.begin(), body.end());
    return file;
}

// The slice companion file: a fixed 832-byte record, big-endian; slice i's start frame at
// 58 + 12 i, the slice count at 826.
std::vector<std::uint8_t> encodeSliceFile (const std::vector<std::uint32_t>& starts, std::uint32_t length)
{
    std::vector<std::uint8_t> record (832, 0);
    const auto count = std::min<size_t> (starts.size(), 64);

    for (size_t i = 0; i < count; ++i)
    {
        const auto offset = 58 + 12 * i;
        const auto end = i + 1 < count ? starts[i + 1] : length;
        putBE (record, offset, starts[i]);
        putBE (record, offset + 4, end);
        putBE (record, offset + 8, 0);
    }

    putBE (record, 826, (std::uint32_t) count);
    return record;
}

//==============================================================================
// Sounds

// A sum of harmonics of a tone whose period is a whole number of samples, so a loop over
// whole periods joins without a click.
struct Harmonic
{
    int number;
    double amplitude;
    double phase;
};

double harmonicsAt (const std::vector<Harmonic>& harmonics, int period, std::int64_t n)
{
    double sum = 0.0;
    for (const auto& h : harmonics)
        sum += h.amplitude * std::sin (2.0 * pi * h.number * (double) (n % period) / period + h.phase);
    return sum;
}

std::vector<Harmonic> sawHarmonics (int period, double brightness)
{
    std::vector<Harmonic> result;
    const double fundamental = (double) sampleRate / period;
    for (int k = 1; k * fundamental < 15000.0; ++k)
        result.push_back ({ k, (1.0 / k) / (1.0 + std::pow (k / brightness, 2.0)), 0.0 });
    return result;
}

// A looped tone: the harmonics rise over the attack, settle from `brightStart` to `brightEnd`
// of their level during the first part, and stay unchanged through the loop.
WavFile loopedTone (int rootNote, int period, const std::vector<Harmonic>& harmonics, double seconds, double attackSeconds)
{
    WavFile wav;
    wav.rootNote = rootNote;

    const int attack = (int) (attackSeconds * sampleRate);
    const int settle = (int) (0.25 * sampleRate);
    const std::uint32_t loopStart = (std::uint32_t) (((settle + attack) / period + 1) * period);
    const std::uint32_t periodsInLoop = (std::uint32_t) ((seconds * sampleRate - loopStart) / period) - 1;
    const std::uint32_t loopEnd = loopStart + periodsInLoop * (std::uint32_t) period;
    const std::uint32_t length = loopEnd + (std::uint32_t) period;

    wav.samples.resize (length);
    for (std::uint32_t n = 0; n < length; ++n)
    {
        double level = 1.0;
        if ((int) n < attack)
            level = (double) n / attack;
        else if ((int) n < attack + settle)
            level = 1.0 - 0.3 * (double) (n - (std::uint32_t) attack) / settle;
        else
            level = 0.7;
        wav.samples[n] = (float) (level * harmonicsAt (harmonics, period, n));
    }

    normalise (wav.samples, 0.8);
    wav.loops.push_back ({ loopStart, loopEnd });
    return wav;
}

WavFile singleCycle (const std::vector<Harmonic>& harmonics)
{
    WavFile wav;
    constexpr int frames = 2048;
    wav.samples.resize (frames);
    for (int n = 0; n < frames; ++n)
        wav.samples[(size_t) n] = (float) harmonicsAt (harmonics, frames, n);
    normalise (wav.samples, 0.8);
    return wav;
}

std::vector<Harmonic> bandLimited (int highest, double (*amplitude) (int))
{
    std::vector<Harmonic> result;
    for (int k = 1; k <= highest; ++k)
        if (const double a = amplitude (k); a != 0.0)
            result.push_back ({ k, a, 0.0 });
    return result;
}

// A wave-scan table: `frames` single cycles of 2048 samples one after another, frame j made by
// `harmonicsFor (j / (frames - 1))`.
template <typename Fn>
WavFile waveScanTable (int frames, Fn harmonicsFor)
{
    WavFile wav;
    constexpr int cycle = 2048;
    wav.samples.resize ((size_t) frames * cycle);
    for (int j = 0; j < frames; ++j)
    {
        const auto harmonics = harmonicsFor ((double) j / (frames - 1));
        for (int n = 0; n < cycle; ++n)
            wav.samples[(size_t) j * cycle + (size_t) n] = (float) harmonicsAt (harmonics, cycle, n);
    }
    normalise (wav.samples, 0.8);
    return wav;
}

// A small deterministic noise source for the drums.
struct Noise
{
    std::uint32_t state = 22222u;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / (double) (1u << 23) - 1.0;
    }
};

void addKick (std::vector<float>& out, size_t at)
{
    double phase = 0.0;
    for (size_t i = 0; i < (size_t) (0.35 * sampleRate) && at + i < out.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        const double frequency = 45.0 + 110.0 * std::exp (-t * 30.0);
        phase += 2.0 * pi * frequency / sampleRate;
        out[at + i] += (float) (0.9 * std::sin (phase) * std::exp (-t * 9.0));
    }
}

void addSnare (std::vector<float>& out, size_t at, Noise& noise)
{
    for (size_t i = 0; i < (size_t) (0.2 * sampleRate) && at + i < out.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        const double body = 0.4 * std::sin (2.0 * pi * 185.0 * t) * std::exp (-t * 30.0);
        out[at + i] += (float) (body + 0.45 * noise.next() * std::exp (-t * 22.0));
    }
}

void addHat (std::vector<float>& out, size_t at, Noise& noise)
{
    double previous = 0.0;
    for (size_t i = 0; i < (size_t) (0.05 * sampleRate) && at + i < out.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        const double white = noise.next();
        out[at + i] += (float) (0.3 * (white - previous) * std::exp (-t * 90.0));
        previous = white;
    }
}

// One bar at 120 beats per minute: `pattern` holds one step per character ('k' kick, 's' snare,
// 'h' hat, '.' rest) spread evenly over the bar.
std::vector<float> drumBar (const std::string& pattern)
{
    constexpr size_t barLength = (size_t) sampleRate * 2;
    std::vector<float> out (barLength, 0.0f);
    Noise noise;

    for (size_t step = 0; step < pattern.size(); ++step)
    {
        const size_t at = step * barLength / pattern.size();
        switch (pattern[step])
        {
            case 'k':
                addKick (out, at);
                addHat (out, at, noise);
                break;
            case 's':
                addSnare (out, at, noise);
                break;
            case 'h':
                addHat (out, at, noise);
                break;
            default:
                break;
        }
    }

    normalise (out, 0.8);
    return out;
}

std::vector<std::uint32_t> evenStarts (size_t count, size_t length)
{
    std::vector<std::uint32_t> starts;
    for (size_t i = 0; i < count; ++i)
        starts.push_back ((std::uint32_t) (i * length / count));
    return starts;
}

//==============================================================================
// Presets: state documents in the framework's XML text form (GeneratorXml.h).

using xmltext::Element;
using xmltext::encodeXml;

std::string number (double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.6g", value);
    return text;
}

struct ParameterTable
{
    std::vector<std::pair<std::string, std::string>> named; // host order
};

// Reads a table file a line at a time, passing over blank lines and lines starting with '#';
// readFields takes the fields of every other line and says whether they were complete. False
// at the first incomplete line.
template <typename ReadFields>
bool readTableLines (const std::string& path, ReadFields readFields)
{
    std::ifstream in (path);
    std::string line;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields (line);
        if (! readFields (fields))
            return false;
    }
    return true;
}

bool readParameterTable (const std::string& path, ParameterTable& table)
{
    const bool complete = readTableLines (path, [&table] (std::istringstream& fields)
                                          {
                                              std::string id, value;
                                              if (! (fields >> id >> value))
                                                  return false;
                                              table.named.emplace_back (id, value);
                                              return true; });
    return complete && table.named.size() > (size_t) numMatrixBeforeIndex;
}

// The theme node table: one control node a line, "SECTION name", a section group's node as
// "BUTTON name group", in the order the editor makes the controls.
bool readThemeNodes (const std::string& path, std::vector<ThemeNode>& nodes)
{
    const bool complete = readTableLines (path, [&nodes] (std::istringstream& fields)
                                          {
                                              ThemeNode node;
                                              std::string mark;
                                              if (! (fields >> node.section >> node.name))
                                                  return false;
                                              node.group = (fields >> mark) && mark == "group";
                                              nodes.push_back (node);
                                              return true; });
    return complete && ! nodes.empty();
}

// What a preset sets apart from the defaults.
struct PresetSpec
{
    std::string name;
    std::map<std::string, std::string> customData; // CUSTOM_DATA properties
    std::map<std::string, std::string> parameters; // parameter values
    std::vector<std::pair<std::uint32_t, double>> slices1; // slice list of oscillator 1 (value, percentage)
    std::uint32_t slices1Length = 0; // closing entry's value
    bool slices1FromCues = true; // cue slices carry PERCENTAGE 1 on the closing entry
};

// CUSTOM_DATA as a new instrument holds it, in the tree's order. The folders last used belong to
// the machine and the refresh counters to the running program: they are left out, and a restore
// keeps the running values of properties a document lacks.
std::vector<std::pair<std::string, std::string>> customDataDefaults()
{
    return {
        { "SAMPLE_PATH1", "Tones/Warm Saw C3.wav" },
        { "SAMPLE_PATH2", "Single Cycle/Sine.wav" },
        { "SAMPLE_PATH_RELATIVE1", "Samples/Tones/Warm Saw C3.wav" },
        { "SAMPLE_PATH_RELATIVE2", "Samples/Single Cycle/Sine.wav" },
        { "FIL_MODE1", "7" },
        { "FIL_MODE2", "7" },
        { "UNI_MODE1", "1" },
        { "UNI_MODE2", "1" },
        { "LFO1_SHAPE", "1" },
        { "LFO2_SHAPE", "1" },
        { "LFO3_SHAPE", "1" },
        { "LFO4_SHAPE", "1" },
        { "FX_ORDER", "1" },
        { "MESSAGE", "WELCOME!" },
        { "WAV_MODE1", "1" },
        { "WAV_MODE2", "2" },
        { "FADE_MODE1", "1" },
        { "FADE_MODE2", "1" },
        { "NORMALIZE1", "1" },
        { "NORMALIZE2", "2" },
        { "FILE_SAMPLERATE1", "44100" },
        { "FILE_SAMPLERATE2", "44100" },
        { "CURRENT_PANEL", "1" },
        { "MOD1_MODE", "2" },
        { "MOD2_MODE", "3" },
        { "MOD1_SHAPE", "1" },
        { "MOD2_SHAPE", "1" },
        { "WAVE_PANEL", "1" },
        { "INTERP_MODE", "2" },
        { "ENVELOPE_LINK", "1" },
        { "FILTER_ROUTING", "1" },
        { "MATRIX_PANEL_ID", "1" },
        { "ROOT_NOTE1", "48" },
        { "ROOT_NOTE2", "60" },
        { "TRIOSC_MODE1", "1" },
        { "TRIOSC_MODE2", "1" },
        { "TRIOSC_FM_MODE1", "1" },
        { "TRIOSC_FM_MODE2", "1" },
        { "VOICE_FX_ORDER", "1" },
        { "POLY_TOTAL", "8" },
    };
}

Element presetDocument (const ParameterTable& table, const PresetSpec& spec)
{
    Element root { "Parameters", {}, {} };

    Element custom { "CUSTOM_DATA", {}, {} };
    for (const auto& [name, value] : customDataDefaults())
        custom.set (name, value);
    for (const auto& [name, value] : spec.customData)
        custom.set (name, value);

    Element slices1 { "SLICES1", { { "SLICE_TOTAL", "0" } }, {} };
    if (! spec.slices1.empty())
    {
        if (! spec.slices1FromCues)
            slices1.set ("SLICE_TOTAL", std::to_string (spec.slices1.size()));
        for (const auto& [value, percentage] : spec.slices1)
            slices1.children.push_back ({ "SLICE", { { "value", std::to_string (value) }, { "PERCENTAGE", number (percentage) } }, {} });
        Element closing { "SLICE", { { "value", std::to_string (spec.slices1Length) } }, {} };
        if (spec.slices1FromCues)
            closing.set ("PERCENTAGE", "1");
        slices1.children.push_back (closing);
    }
    custom.children.push_back (slices1);
    custom.children.push_back ({ "SLICES2", { { "SLICE_TOTAL", "0" } }, {} });
    custom.children.push_back ({ "IDX_SLICES1", { { "SLICE_TOTAL", "0" }, { "SCALED_MAX", "1" } }, {} });
    custom.children.push_back ({ "IDX_SLICES2", { { "SLICE_TOTAL", "0" }, { "SCALED_MAX", "1" } }, {} });
    root.children.push_back (custom);

    auto addParameter = [&] (const std::string& id, const std::string& defaultValue)
    {
        const auto found = spec.parameters.find (id);
        root.children.push_back ({ "PARAM", { { "id", id }, { "value", found != spec.parameters.end() ? found->second : defaultValue } }, {} });
    };

    for (size_t i = 0; i < (size_t) numMatrixBeforeIndex; ++i)
        addParameter (table.named[i].first, table.named[i].second);
    for (int source = 0; source < numModSources; ++source)
        for (int destination = 0; destination < numModDestinations; ++destination)
            addParameter ("MATRIX_" + std::to_string (source) + "_" + std::to_string (destination), "0");
    for (size_t i = (size_t) numMatrixBeforeIndex; i < table.named.size(); ++i)
        addParameter (table.named[i].first, table.named[i].second);

    return root;
}

// Loop parameters of oscillator 1 as loading a file with its own loop points sets them.
void setLoopFromFile (PresetSpec& spec, const WavFile& wav)
{
    const double length = (double) wav.samples.size();
    const double start = wav.loops.front().start;
    const double end = wav.loops.front().end;
    spec.parameters["ENABLE_LOOP1"] = "1";
    spec.parameters["ENABLE_XFADE1"] = "0";
    spec.parameters["LOOP_START1"] = number (start / length);
    spec.parameters["LOOP_LENGTH1"] = number ((end - start) / (length - start));
    spec.customData["ROOT_NOTE1"] = std::to_string (wav.rootNote);
}

void setSingleCycle (PresetSpec& spec)
{
    spec.parameters["ENABLE_LOOP1"] = "1";
    spec.parameters["ENABLE_XFADE1"] = "0";
    spec.parameters["LOOP_START1"] = "0";
    spec.parameters["LOOP_LENGTH1"] = "1";
    spec.customData["WAV_MODE1"] = "2";
    spec.customData["ROOT_NOTE1"] = "60";
}

// The settings loading a sliced file applies (chain mode with faded edges).
void setSliceChain (PresetSpec& spec, const std::vector<std::uint32_t>& starts, std::uint32_t length, bool fromCues)
{
    for (auto s : starts)
        spec.slices1.emplace_back (s, (double) (float) ((float) s / (float) length));
    spec.slices1Length = length;
    spec.slices1FromCues = fromCues;
    spec.customData["WAV_MODE1"] = "4";
    spec.customData["FADE_MODE1"] = "1";
    spec.customData["ROOT_NOTE1"] = "60";
    spec.parameters["ENABLE_LOOP1"] = "0";
    spec.parameters["ENABLE_XFADE1"] = "0";
    spec.parameters["FADE_ATTACK1"] = "0.0001"; // the bottom of its range
    spec.parameters["FADE_DECAY1"] = "1";
    spec.parameters["FADE_MODE1"] = "1";
    spec.parameters["SLICE_SCALE1"] = "1";
    spec.parameters["FADE_EDGES1"] = "0";
    spec.parameters["UNI_AMT1"] = "1";
}

void setSample1 (PresetSpec& spec, const std::string& pathInSamples)
{
    spec.customData["SAMPLE_PATH1"] = pathInSamples;
    spec.customData["SAMPLE_PATH_RELATIVE1"] = "Samples/" + pathInSamples;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: quarnel_factory_content <parameter table> <output folder>\n";
        return 2;
    }

    ParameterTable table;
    if (! readParameterTable (argv[1], table))
    {
        std::cerr << "cannot read the parameter table " << argv[1] << "\n";
        return 1;
    }

    // The theme node table lies beside the parameter table.
    const std::string tables = argv[1];
    const auto slash = tables.find_last_of ('/');
    const std::string nodeTable = (slash == std::string::npos ? std::string() : tables.substr (0, slash + 1)) + "ThemeNodes.txt";
    std::vector<ThemeNode> themeNodes;
    if (! readThemeNodes (nodeTable, themeNodes))
    {
        std::cerr << "cannot read the theme node table " << nodeTable << "\n";
        return 1;
    }

    const std::string out = argv[2];
    bool ok = true;
    auto save = [&] (const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        if (! writeFile (out + "/" + relative, bytes))
        {
            std::cerr << "cannot write " << out << "/" << relative << "\n";
            ok = false;
        }
    };

    // Looped tones, each period a whole number of samples.
    const auto warmSaw = loopedTone (48, 337, sawHarmonics (337, 10.0), 1.2, 0.01);
    std::vector<Harmonic> glass { { 1, 1.0, 0.0 }, { 2, 0.45, 0.3 }, { 3, 0.2, 0.9 }, { 4, 0.3, 1.7 }, { 6, 0.12, 0.4 }, { 8, 0.08, 2.2 } };
    const auto glassKeys = loopedTone (60, 169, glass, 1.2, 0.004);
    std::vector<Harmonic> square;
    for (int k = 1; k * (double) sampleRate / 401 < 12000.0; k += 2)
        square.push_back ({ k, (1.0 / k) / (1.0 + std::pow (k / 15.0, 2.0)), 0.0 });
    const auto softSquare = loopedTone (45, 401, square, 1.2, 0.03);
    std::vector<Harmonic> reed;
    for (int k = 1; k * (double) sampleRate / 674 < 10000.0; ++k)
    {
        const double frequency = k * (double) sampleRate / 674;
        const double formant = std::exp (-std::pow ((frequency - 1100.0) / 500.0, 2.0)) + 0.6 * std::exp (-std::pow ((frequency - 2600.0) / 700.0, 2.0));
        reed.push_back ({ k, (0.4 / k + formant) * (k % 2 == 1 ? 1.0 : 0.6), 0.2 * k });
    }
    const auto reedDrone = loopedTone (36, 674, reed, 1.2, 0.05);

    save ("Samples/Tones/Warm Saw C3.wav", encodeWav (warmSaw));
    save ("Samples/Tones/Glass Keys C4.wav", encodeWav (glassKeys));
    save ("Samples/Tones/Soft Square A2.wav", encodeWav (softSquare));
    save ("Samples/Tones/Reed Drone C2.wav", encodeWav (reedDrone));

    // Single cycles of 2048 samples: short enough to load as one cycle.
    save ("Samples/Single Cycle/Sine.wav", encodeWav (singleCycle ({ { 1, 1.0, 0.0 } })));
    save ("Samples/Single Cycle/Triangle.wav", encodeWav (singleCycle (bandLimited (127, [] (int k)
                                                                                    { return k % 2 == 0 ? 0.0 : ((k / 2) % 2 == 0 ? 1.0 : -1.0) / (k * k); }))));
    save ("Samples/Single Cycle/Saw.wav", encodeWav (singleCycle (bandLimited (128, [] (int k)
                                                                               { return 1.0 / k; }))));
    save ("Samples/Single Cycle/Square.wav", encodeWav (singleCycle (bandLimited (127, [] (int k)
                                                                                  { return k % 2 == 0 ? 0.0 : 1.0 / k; }))));
    save ("Samples/Single Cycle/Pulse 25.wav", encodeWav (singleCycle (bandLimited (128, [] (int k)
                                                                                    { return std::sin (pi * k * 0.25) / k; }))));
    save ("Samples/Single Cycle/Organ.wav", encodeWav (singleCycle (bandLimited (16, [] (int k)
                                                                                 { return k == 1 ? 1.0 : k == 2 ? 0.7
                                                                                                     : k == 3   ? 0.5
                                                                                                     : k == 4   ? 0.4
                                                                                                     : k == 6   ? 0.25
                                                                                                     : k == 8   ? 0.3
                                                                                                     : k == 16  ? 0.1
                                                                                                                : 0.0; }))));
    save ("Samples/Single Cycle/Formant.wav", encodeWav (singleCycle (bandLimited (64, [] (int k)
                                                                                   { return std::exp (-std::pow ((k - 7.0) / 2.5, 2.0)) + 0.8 * std::exp (-std::pow ((k - 19.0) / 4.0, 2.0)) + 0.2 / k; }))));

    // Wave-scan tables: 32 cycles of 2048 samples each.
    save ("Samples/Wave Scan/Saw To Square Scan.wav", encodeWav (waveScanTable (32, [] (double mix)
                                                                                {
        std::vector<Harmonic> h;
        for (int k = 1; k <= 96; ++k)
            h.push_back ({ k, (1.0 - mix) / k + (k % 2 == 1 ? mix / k : 0.0), 0.0 });
        return h; })));
    save ("Samples/Wave Scan/Harmonic Sweep Scan.wav", encodeWav (waveScanTable (32, [] (double position)
                                                                                 {
        std::vector<Harmonic> h;
        const double centre = 1.0 + 39.0 * position;
        for (int k = 1; k <= 64; ++k)
            h.push_back ({ k, std::exp (-std::pow ((k - centre) / 3.0, 2.0)) + 0.3 / k, 0.0 });
        return h; })));

    // Drum loops of one bar at 120 BPM: eight cue points in one, a slice companion file with
    // sixteen slices beside the other.
    WavFile beatCues;
    beatCues.samples = drumBar ("khshkksh");
    beatCues.cues = evenStarts (8, beatCues.samples.size());
    save ("Samples/Loops/Beat Cues 120.wav", encodeWav (beatCues));

    WavFile beatSlices;
    beatSlices.samples = drumBar ("k.hhs.hkk.hhs.hs");
    const auto sliceStarts = evenStarts (16, beatSlices.samples.size());
    save ("Samples/Loops/Beat Slices 120.wav", encodeWav (beatSlices));
    save ("Samples/Loops/Beat Slices 120.ot", encodeSliceFile (sliceStarts, (std::uint32_t) beatSlices.samples.size()));

    // The default preset: the two default samples with the layout's defaults, the loop of the
    // first sample as loading it sets.
    PresetSpec initial { "defaultPreset", {}, {}, {}, 0, true };
    setLoopFromFile (initial, warmSaw);
    save ("defaultPreset.quarnel", encodeXml (presetDocument (table, initial)));

    std::vector<PresetSpec> presets;

    PresetSpec poly { "Poly Warm Saw", {}, {}, {}, 0, true };
    setLoopFromFile (poly, warmSaw);
    presets.push_back (poly);

    PresetSpec chromatic { "Chromatic Glass Keys", {}, {}, {}, 0, true };
    setSample1 (chromatic, "Tones/Glass Keys C4.wav");
    setLoopFromFile (chromatic, glassKeys);
    chromatic.customData["WAV_MODE1"] = "7";
    presets.push_back (chromatic);

    PresetSpec cycle { "Cycle Square", {}, {}, {}, 0, true };
    setSample1 (cycle, "Single Cycle/Square.wav");
    setSingleCycle (cycle);
    presets.push_back (cycle);

    PresetSpec scan { "Scan Saw To Square", {}, {}, {}, 0, true };
    setSample1 (scan, "Wave Scan/Saw To Square Scan.wav");
    scan.customData["WAV_MODE1"] = "8";
    scan.customData["ROOT_NOTE1"] = "60";
    scan.parameters["ENABLE_LOOP1"] = "1";
    scan.parameters["ENABLE_XFADE1"] = "0";
    presets.push_back (scan);

    PresetSpec chain { "Chain Beat Cues", {}, {}, {}, 0, true };
    setSample1 (chain, "Loops/Beat Cues 120.wav");
    setSliceChain (chain, beatCues.cues, (std::uint32_t) beatCues.samples.size(), true);
    presets.push_back (chain);

    PresetSpec split { "Map Split Beat Slices", {}, {}, {}, 0, true };
    setSample1 (split, "Loops/Beat Slices 120.wav");
    setSliceChain (split, sliceStarts, (std::uint32_t) beatSlices.samples.size(), false);
    split.customData["WAV_MODE1"] = "6";
    presets.push_back (split);

    PresetSpec lofi { "Lofi Osc Reed", {}, {}, {}, 0, true };
    setSample1 (lofi, "Tones/Reed Drone C2.wav");
    setLoopFromFile (lofi, reedDrone);
    lofi.customData["WAV_MODE1"] = "9";
    presets.push_back (lofi);

    for (const auto& preset : presets)
        save ("Presets/" + preset.name + ".quarnel", encodeXml (presetDocument (table, preset)));

    writeThemeFiles (save, themeNodes);
    writeThemeArt (save);

    return ok ? 0 : 1;
}
