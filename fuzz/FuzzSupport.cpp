#include "FuzzSupport.h"

#include <cstdio>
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
    // Overwritten in place, without the temporary file, rename and disk sync of the framework's
    // safe replacement: nothing else reads the scratch folder meanwhile.
    if (auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
    {
        if (size > 0)
            std::fwrite (data, 1, size, out);

        std::fclose (out);
    }

    return file;
}

void renderNotes (QuarnelAudioProcessor& p)
{
    // Short blocks, as a host with a small buffer sends them: every voice still starts, reads
    // the sample through three blocks (the high notes through thousands of frames, past loop
    // and slice ends) and is released, at a fraction of the cost of full-size blocks.
    constexpr int blockSize = 64;
    static juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Notes over the whole keyboard, among them the slice and split edges, spread over the
    // block's first half so that the synthesiser renders it in parts between them.
    for (int note : { 0, 24, 36, 48, 60, 61, 72, 99, 100, 126, 127 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note % 32);

    // Then controllers (learnt ones drive parameters), pitch wheel and pressure, and last the
    // all-sound-off controller (120), which releases every note.
    for (int cc : { 1, 2, 7, 10, 11, 64, 74, 120 })
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, (cc * 37) % 128), 32 + cc / 4);

    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 52);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 90), 54);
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
