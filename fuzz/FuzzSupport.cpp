#include "FuzzSupport.h"

#include <cstdlib>
#include <unistd.h>

namespace juce
{
// The framework's own queue step (Linux): delivers one waiting message, false when none waits.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace fuzzsupport
{
namespace
{
    juce::File homeFolder;

    void removeHome()
    {
        if (homeFolder != juce::File())
            homeFolder.deleteRecursively();
    }
} // namespace

void initialise()
{
    static bool done = false;

    if (done)
        return;

    done = true;

    juce::String base = "/tmp";

    if (const char* tmp = std::getenv ("TMPDIR"))
        base = tmp;

    juce::String pattern = base + "/quarnel-fuzz-home-XXXXXX";
    juce::HeapBlock<char> path (pattern.getNumBytesAsUTF8() + 1, true);
    pattern.copyToUTF8 (path.get(), pattern.getNumBytesAsUTF8() + 1);

    if (const char* made = mkdtemp (path.get()))
    {
        setenv ("HOME", made, 1);
        homeFolder = juce::File (juce::String (made));
        std::atexit (removeHome);
    }

    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");

    // Kept for the whole run; never destroyed, so nothing is torn down while libFuzzer exits.
    static juce::ScopedJuceInitialiser_GUI* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
}

QuarnelAudioProcessor& processor()
{
    static QuarnelAudioProcessor* instance = []
    {
        initialise();
        auto* p = new QuarnelAudioProcessor();
        p->setPlayConfigDetails (0, 2, 48000.0, 256);
        p->prepareToPlay (48000.0, 256);
        pumpMessages (64);
        return p;
    }();

    return *instance;
}

juce::File scratchFolder()
{
    static const juce::File folder = []
    {
        initialise();
        auto f = homeFolder.getChildFile ("fuzz-scratch");
        f.createDirectory();
        return f;
    }();

    return folder;
}

juce::File writeFile (const juce::File& file, const std::uint8_t* data, size_t size)
{
    file.replaceWithData (data, size);
    return file;
}

void renderNotes (QuarnelAudioProcessor& p)
{
    static juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    // Notes over the whole keyboard, among them the slice and split edges.
    for (int note : { 0, 24, 36, 48, 60, 61, 72, 99, 100, 126, 127 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note % 200);

    // Controllers (learnt ones drive parameters), pitch wheel and pressure.
    for (int cc : { 1, 2, 7, 10, 11, 64, 74, 120 })
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, (cc * 37) % 128), 100 + cc);

    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 200);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 90), 210);
    p.processBlock (buffer, midi);

    midi.clear();
    p.processBlock (buffer, midi);

    for (int note : { 0, 24, 36, 48, 60, 61, 72, 99, 100, 126, 127 })
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

    midi.addEvent (juce::MidiMessage::allNotesOff (1), 1);
    p.processBlock (buffer, midi);
}

void pumpMessages (int limit)
{
    for (int i = 0; i < limit; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}
} // namespace fuzzsupport
