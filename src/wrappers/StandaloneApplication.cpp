// The standalone program's application, named in place of the framework's own by
// JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP on the standalone target (CMakeLists.txt). It is the
// framework's application (its window, settings file and quit), which first makes sure there is
// a display to show the window on (without one neither the window nor the editor can be made:
// the program says which display it could not open and ends with status 1, before anything is
// built), then that the framework may read its settings file (StandaloneSettings).
//
// The framework's class is read from its own source, which leaves it out only where that flag
// is set; this file is compiled into the shared code, where it is not, and only the standalone
// program asks for what it defines.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterApp.cpp>

#include "wrappers/StandaloneSettings.h"

#include <cstdio>

namespace
{
class StandaloneApplication : public juce::StandaloneFilterApp
{
public:
    void initialise (const juce::String& commandLine) override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            // The name the framework tried: DISPLAY, or ":0.0" where it is not set.
            auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
            if (display.isEmpty())
                display = ":0.0";

            std::fprintf (stderr, "%s: cannot open display \"%s\"\n", getApplicationName().toRawUTF8(), display.toRawUTF8());
            setApplicationReturnValue (1);
            quit();
            return;
        }

        // The framework's settings file, looked at before the framework reads it. One that stays
        // where it may not be read is left alone: this run's settings are the defaults, kept in a
        // file that does not exist and never written.
        if (! StandaloneSettings::keepAsideIfUnreadable (appProperties.getStorageParameters().getDefaultFile()))
        {
            auto options = appProperties.getStorageParameters();
            options.folderName = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("Quarnel", {}).getFullPathName();
            options.doNotSave = true;
            appProperties.setStorageParameters (options);
        }

        StandaloneFilterApp::initialise (commandLine);
    }
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApplication(); }
