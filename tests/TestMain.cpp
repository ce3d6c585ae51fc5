// Test entry point: one JUCE GUI initialiser for the whole binary, and a private
// temporary HOME so the data folder is made inside it, never in a real Documents folder.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace
{
// JUCE installs its lenient X error handler only inside a JUCEApplication; tests that make
// a window under Xvfb would otherwise exit on the first BadAtom.
int ignoreXErrors (void*, void*) { return 0; }

void installXErrorHandler()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler (&ignoreXErrors);
    }
}

void usePrivateHome()
{
    char pattern[] = "/tmp/quarnel-test-home-XXXXXX";
    if (const char* made = mkdtemp (pattern))
        setenv ("HOME", made, 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
}
} // namespace

int main (int argc, char** argv)
{
    usePrivateHome();
    installXErrorHandler();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).deleteRecursively();
    return result;
}
