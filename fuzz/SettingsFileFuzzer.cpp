// The settings file ("Settings.xml" in the data folder): read by every processor when it is
// constructed (MIDI learn table, theme, window size, shortcuts, version). Each input is
// written there, then a processor is built, prepared, played with learnt controllers and
// destroyed (which writes the file again).

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();

    // A first processor installs the factory content and leaves a valid settings file.
    delete new QuarnelAudioProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto settingsFile = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                  .getChildFile ("Fernhollow")
                                  .getChildFile ("Quarnel")
                                  .getChildFile ("Settings.xml");
    fuzzsupport::writeFile (settingsFile, data, size);

    {
        QuarnelAudioProcessor p;
        p.setPlayConfigDetails (0, 2, 48000.0, 256);
        p.prepareToPlay (48000.0, 256);
        fuzzsupport::renderNotes (p);
        fuzzsupport::pumpMessages();
    }

    fuzzsupport::pumpMessages();

    // A damaged input is kept aside by the processor; the copies would pile up over a run.
    for (const auto& kept : settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "Settings.damaged*.xml"))
        kept.deleteFile();

    return 0;
}
