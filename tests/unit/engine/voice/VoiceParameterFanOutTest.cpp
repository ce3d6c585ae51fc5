#include "engine/voice/VoiceParameterFanOut.h"
#include "processor/Identifiers.h"
#include "unit/support/NullAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace
{
using Taken = std::vector<std::pair<int, float>>;

Taken take (VoiceParameterFanOut::Reader& reader)
{
    Taken taken;
    reader.take ([&] (int index, float value)
                 { taken.emplace_back (index, value); });
    return taken;
}
} // namespace

// Each reader gets every change of the parameters it follows once, with the latest value, in
// its own list order, whatever thread made the change; changes from before it started
// following, and parameters it does not follow, never reach it.
TEST (VoiceParameterFanOut, everyReaderTakesEachChangeOnceWithTheLatestValue)
{
    ParameterLayoutHost host;
    host.set (ids::VOL_ATTACK1, 0.5f);

    VoiceParameterFanOut fanOut (host.parameters, { ids::VOL_ATTACK1, ids::LFO1_FADE, "NO_SUCH_PARAMETER", ids::VOL_ATTACK1 });
    EXPECT_EQ (fanOut.getNumFields(), 3); // the duplicate is one row
    EXPECT_EQ (fanOut.fieldOf (ids::LFO1_FADE), 1);
    EXPECT_EQ (fanOut.fieldOf (ids::RED_MIX), -1);
    EXPECT_FLOAT_EQ (fanOut.getValue (0), 0.5f); // starts from the parameter's value

    host.set (ids::VOL_ATTACK1, 0.25f); // before the readers follow: not handed on

    VoiceParameterFanOut::Reader first, second;
    first.follow (fanOut, { ids::LFO1_FADE, ids::VOL_ATTACK1 });
    second.follow (fanOut, { ids::VOL_ATTACK1, ids::RED_MIX });
    EXPECT_TRUE (take (first).empty());

    // Two changes before a look come as one, with the later value; automation on another
    // thread arrives the same way.
    host.set (ids::VOL_ATTACK1, 0.1f);
    std::thread ([&]
                 {
                     host.set (ids::VOL_ATTACK1, 0.2f);
                     host.set (ids::LFO1_FADE, host.parameters->getParameterRange (ids::LFO1_FADE).snapToLegalValue (0.75f)); })
        .join();
    host.set (ids::RED_MIX, 0.5f); // followed by neither through the fan-out

    const float fade = host.get (ids::LFO1_FADE);
    EXPECT_EQ (take (first), (Taken { { 0, fade }, { 1, host.get (ids::VOL_ATTACK1) } }));
    EXPECT_TRUE (take (first).empty());
    EXPECT_EQ (take (second), (Taken { { 0, host.get (ids::VOL_ATTACK1) } }));
}
