// The palette listener: only the entries a component reads count, and a burst of writes gives
// one call.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "controls/PaletteListener.h"
#include "unit/controls/ThemeFixtures.h"

using namespace themefixtures;

// Each case builds a fresh 60-entry palette and a listener reading only entries 40 and 41, so one
// case's calls never carry into the next.
TEST (PaletteListener, ReactsOnceToTheEntriesItReads)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> change;
        int calls;
    };

    // Only a COLOUR change on a read entry, or an entry added or removed, is expected to call
    // back; entry 39's colour and entry 40's name give nothing.
    const Case cases[] = {
        { "an entry read", [] (juce::ValueTree& p)
          { p.getChild (41).setProperty (ids::COLOUR, "ff010203", nullptr); },
          1 },
        { "an entry not read", [] (juce::ValueTree& p)
          { p.getChild (39).setProperty (ids::COLOUR, "ff010203", nullptr); },
          0 },
        { "another property of an entry read", [] (juce::ValueTree& p)
          { p.getChild (40).setProperty (ids::name, "X", nullptr); },
          0 },
        { "a theme load writing every entry",
          [] (juce::ValueTree& p)
          {
              // Sixty colour writes in one burst are still expected to give exactly one call.
              for (auto entry : p)
                  entry.setProperty (ids::COLOUR, "ff445566", nullptr);
          },
          1 },
        { "an entry added", [] (juce::ValueTree& p)
          { p.appendChild (juce::ValueTree ("c60"), nullptr); },
          1 },
        { "an entry removed", [] (juce::ValueTree& p)
          { p.removeChild (0, nullptr); },
          1 },
    };

    for (const auto& c : cases)
    {
        auto palette = makePalette (60);
        int calls = 0;
        PaletteListener listener (palette, { 40, 41 }, [&calls]
                                  { ++calls; });

        c.change (palette);
        EXPECT_EQ (calls, 0) << c.what; // nothing synchronously
        // A change the listener counts is expected to leave a call pending, with none made yet.
        EXPECT_EQ (listener.isPending(), c.calls > 0) << c.what;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // Any call still pending is delivered here, so the count does not depend on 20 ms of
        // dispatch being enough.
        listener.flush();
        EXPECT_EQ (calls, c.calls) << c.what;
    }
}

TEST (PaletteListener, NothingArrivesAfterItIsGone)
{
    auto palette = makePalette (60);
    int calls = 0;
    {
        PaletteListener listener (palette, { 0 }, [&calls]
                                  { ++calls; });
        // This change is made while the listener lives, but the listener is destroyed at the
        // closing brace before any dispatch.
        palette.getChild (0).setProperty (ids::COLOUR, "ff000001", nullptr);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Made after the listener is gone, this change must reach no callback either.
    palette.getChild (0).setProperty (ids::COLOUR, "ff000002", nullptr);
    EXPECT_EQ (calls, 0);
}
