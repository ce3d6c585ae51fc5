/*
 * Gives the benchmarks a throwaway HOME and a running framework, a Rig that drives one
 * QuarnelAudioProcessor block by block, and memory readings taken from /proc. initialise must run
 * before any processor is built. Rig's constructor calls it itself, and every call after the first
 * returns at once. The temporary HOME is removed at exit through atexit, or earlier by
 * removeTemporaryHome for programs that leave with std::_Exit, which skips atexit handlers.
 */
#include "BenchSupport.h"

#include "processor/Identifiers.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace benchsupport
{
namespace
{
    // Stays an empty File until mkdtemp succeeds, and removeHome deletes nothing while it is
    // empty.
    juce::File home;

    void removeHome()
    {
        if (home != juce::File())
            home.deleteRecursively();
    }
} // namespace

void initialise()
{
    static bool done = false;

    if (done)
        return;

    done = true;
    // mkdtemp rewrites the six X's in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/quarnel-bench-home-XXXXXX";

    if (const char* made = mkdtemp (pattern))
    {
        // The last argument overwrites any HOME already set, so the data folder and its factory
        // content are made under the temporary folder.
        setenv ("HOME", made, 1);
        home = juce::File (juce::String (made));
        // The handler is registered only when a folder was actually made.
        std::atexit (removeHome);
    }

    // With these unset, locations that follow the XDG variables fall back to the new HOME rather
    // than the user's own folders.
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");

    // Kept for the whole run.
    static juce::ScopedJuceInitialiser_GUI* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
}

void removeTemporaryHome() { removeHome(); }

void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

Rig::Rig (int blockSizeToUse, int voices)
    : blockSize (blockSizeToUse), buffer (2, blockSizeToUse)
{
    initialise();
    p = std::make_unique<QuarnelAudioProcessor>();
    p->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    p->prepareToPlay (sampleRate, blockSize);
    // Set after prepareToPlay, and rebuildVoices then builds the voice count just stored.
    setProperty (ids::POLY_TOTAL, voices);
    p->rebuildVoices();
    midi.ensureSize (4096);
    pump (100);
}

void Rig::setParameter (const juce::String& id, float realValue)
{
    if (auto* parameter = p->getParameters()->getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

void Rig::setProperty (const juce::Identifier& id, const juce::var& value)
{
    p->getCustomData().setProperty (id, value, nullptr);
}

int Rig::holdNotes (int count)
{
    // Let the sample rebuilds and matrix lists that the set-up started finish first.
    pump (600);

    midi.clear();

    // The step of 7 is coprime to 64, so the first 64 notes land on distinct keys from 30 to 93.
    // For example, n=1 gives 37, n=9 gives 93 and n=10 gives 36.
    for (int n = 0; n < count; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 30 + (n * 7) % 64, (juce::uint8) 100), 0);

    p->processBlock (buffer, midi);
    midi.clear();

    // Integer division gives whole blocks, so a block size of 512 renders 93 blocks, which is
    // 0.992 s.
    for (int i = 0; i < (int) sampleRate / blockSize; ++i)
        p->processBlock (buffer, midi);

    int active = 0;
    auto synth = p->getSynth();

    for (int v = 0; v < synth->getNumVoices(); ++v)
        active += synth->getVoice (v)->isVoiceActive() ? 1 : 0;

    return active;
}

void Rig::renderBlock()
{
    midi.clear();
    p->processBlock (buffer, midi);
}

static std::int64_t statusBytes (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    // rfind at position 0 tests for a prefix. The kernel gives the value in kB, hence the factor
    // of 1024. A missing field yields 0.
    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::stoll (line.substr (field.size())) * 1024;

    return 0;
}

std::int64_t residentBytes()
{
    return statusBytes ("VmRSS:");
}

std::int64_t peakBytes()
{
    return statusBytes ("VmHWM:");
}

void resetPeak()
{
    // Writing 5 to clear_refs makes the kernel reset VmHWM to the present resident size.
    std::ofstream ("/proc/self/clear_refs") << "5";
}
std::string repeated (const std::string& unit, size_t times)
{
    std::string s;
    s.reserve (unit.size() * times);
    for (size_t i = 0; i < times; ++i)
        s += unit;
    return s;
}

} // namespace benchsupport
