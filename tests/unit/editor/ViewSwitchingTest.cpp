/*
 * Tests the ViewSwitching functions that turn stored parameter values into what the editor shows.
 * These include the panel button lit and the lists shown per panel, and the group prefixes per
 * wave panel and envelope link. They also cover which oscillator controls are shown or dimmed per
 * wave, fade, triMode and fmMode setting, when chain modes can be chosen, and which filter
 * controls stay lit per routing. Each is a plain function of its inputs, so each test is a table
 * of inputs and expected results, with out-of-range values included to pin the fallbacks.
 */
#include "editor/switching/ViewSwitching.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace ViewSwitching;
using C = OscillatorControl;

TEST (ViewSwitching, PanelsButtonsAndLists)
{
    struct Case
    {
        int panel, buttonOn;
        std::vector<int> lists;
    };
    // Values 1 to 6 map to themselves; 7, 0, 8 and -3 all fall back to panel 1, with button 1 lit
    // and list 1 shown.
    const Case cases[] = {
        { 1, 1, { 1 } },
        { 2, 2, { 2 } },
        { 3, 3, { 3 } }, // OPTIONS, the only way to the interpolation setting
        { 4, 4, { 4 } },
        { 5, 5, { 5, 7 } }, // presets and themes side by side
        { 6, 6, { 6 } },
        { 7, 1, { 1 } }, // no THEMES button is shown: a stored 7 names no panel
        { 0, 1, { 1 } },
        { 8, 1, { 1 } },
        { -3, 1, { 1 } },
    };
    std::set<int> reachable;
    for (const auto& c : cases)
    {
        const auto view = panelView (c.panel);
        EXPECT_EQ (view.buttonOn, c.buttonOn) << c.panel;
        EXPECT_EQ (view.listsShown, c.lists) << c.panel;
        reachable.insert (view.listsShown.begin(), view.listsShown.end());
    }
    // Collecting every list shown proves lists 1 to 7 all stay reachable; list 7 appears only
    // beside list 5, since no panel value shows it alone.
    EXPECT_EQ (reachable, (std::set<int> { 1, 2, 3, 4, 5, 6, 7 }));
}

TEST (ViewSwitching, WavePanelGroups)
{
    using G = std::vector<juce::String>;
    struct Case
    {
        int panel;
        bool link;
        G groups;
    };
    // Linking the envelopes makes panel 2 use ENV1_ in place of ENV2_ and makes panel 3 drop
    // ENV2_. Panel 4 shows both wave groups with only the first oscillator's other groups, and
    // panels 0 and 5 show no group.
    const Case cases[] = {
        { 1, false, { "WAVE_A_", "OSCA_", "ENV1_", "MASTER_", "FILTER_" } },
        { 1, true, { "WAVE_A_", "OSCA_", "ENV1_", "MASTER_", "FILTER_" } },
        { 2, false, { "WAVE_B_", "OSCB_", "ENV2_", "MASTER_", "FILTER_" } },
        { 2, true, { "WAVE_B_", "OSCB_", "ENV1_", "MASTER_", "FILTER_" } },
        { 3, false, { "WAVE_A_", "OSCA_", "ENV1_", "WAVE_B_", "OSCB_", "ENV2_" } },
        { 3, true, { "WAVE_A_", "OSCA_", "ENV1_", "WAVE_B_", "OSCB_" } },
        { 4, false, { "WAVE_A_", "WAVE_B_", "OSCA_", "ENV1_", "FILTER_" } },
        { 0, false, {} },
        { 5, true, {} },
    };
    for (const auto& c : cases)
    {
        const auto groups = wavePanelGroups (c.panel, c.link);
        EXPECT_EQ (groups, c.groups) << c.panel << " link " << c.link;
        // Each returned prefix must also appear in upperGroups().
        for (const auto& g : groups)
            EXPECT_NE (std::find (upperGroups().begin(), upperGroups().end(), g), upperGroups().end()) << g;
    }
}

// Turns the shown flags, indexed by OscillatorControl value, into a set so cases compare without
// regard to order.
std::set<C> shownOf (const OscillatorView& v)
{
    std::set<C> s;
    for (size_t i = 0; i < oscillatorControlCount; ++i)
        if (v.shown[i])
            s.insert ((C) i);
    return s;
}

TEST (ViewSwitching, WaveModesShowTheirControls)
{
    // These five stepping controls are shown in every wave mode but 9, including the unknown modes
    // 0 and 10, which show nothing else.
    const std::set<C> stepping { C::autoMode, C::reverse, C::randomWave, C::previous, C::next };
    auto with = [&stepping] (std::set<C> s)
    {
        s.insert (stepping.begin(), stepping.end());
        return s;
    };
    struct Case
    {
        int waveMode, fadeMode;
        std::set<C> shown;
    };
    // Only wave and fade mode vary here; each expected set is what shows on top of the stepping
    // controls.
    const Case cases[] = {
        { 1, 0, with ({ C::start, C::loopStart, C::loopLength, C::loopXfade, C::xfadeButton, C::loopButton, C::waveform }) },
        { 2, 0, with ({ C::pulseWidth, C::pwm, C::waveform }) },
        { 3, 1, with ({ C::fadeMode, C::fadeEdges, C::sliceIndexA, C::normalise, C::loopButton, C::waveform }) },
        { 4, 2, with ({ C::fadeMode, C::fadeAttack, C::fadeDecay, C::normalise, C::loopButton, C::waveform }) },
        { 5, 4, with ({ C::fadeMode, C::loopXfade, C::sliceIndexB, C::sliceTotal, C::sliceScale, C::normalise, C::loopButton, C::waveform }) },
        { 6, 3, with ({ C::fadeMode, C::fadeAttack, C::fadeDecay, C::sliceTotal, C::sliceScale, C::normalise, C::loopButton, C::waveform }) },
        { 7, 9, with ({ C::fadeMode, C::sliceTotal, C::sliceScale, C::normalise, C::loopButton, C::waveform }) },
        { 8, 0, with ({ C::start, C::scanSize, C::pulseWidth, C::pwm, C::stackButton, C::scanSpread, C::waveform }) },
        // Lo-fi: no waveform view and no sample stepping buttons.
        { 9, 1, { C::triVolume, C::sawVolume, C::squareVolume, C::triPhase, C::sawPhase, C::squarePhase, C::subVolume, C::pulseWidth, C::pwm, C::fmFrequency, C::triMode, C::fmMode, C::level, C::pure, C::fmLevel } },
        { 0, 1, stepping },
        { 10, 1, stepping },
    };
    // oscillatorView takes wave mode, fade mode, triMode, fmMode, sync and pure in that order, as
    // the other tests also pass them.
    for (const auto& c : cases)
        EXPECT_EQ (shownOf (oscillatorView ({ c.waveMode, c.fadeMode, 1, 1, false, false })), c.shown) << c.waveMode;
}

TEST (ViewSwitching, FourOscillatorDims)
{
    const C phases[] = { C::triPhase, C::sawPhase, C::squarePhase };
    struct Case
    {
        int triMode;
        bool sync;
        std::set<C> undimmed;
    };
    // In wave mode 9 each of the nine controls gets a look, true meaning undimmed. For example,
    // triMode 5 leaves only the sub volume lit, and the unknown modes 0 and 13 dim all nine. Of
    // these cases only triMode 11 is given both sync states, and there sync dims the square phase.
    const Case cases[] = {
        { 1, false, { C::triVolume, C::sawVolume, C::squareVolume, C::subVolume, C::pulseWidth, C::pwm, C::triPhase, C::sawPhase, C::squarePhase } },
        { 5, false, { C::subVolume } },
        { 8, false, { C::triVolume, C::subVolume, C::triPhase } },
        { 11, true, { C::squareVolume, C::subVolume, C::pulseWidth, C::pwm } },
        { 11, false, { C::squareVolume, C::subVolume, C::pulseWidth, C::pwm, C::squarePhase } },
        { 12, true, { C::triVolume, C::sawVolume, C::squareVolume, C::pulseWidth, C::pwm } },
        { 0, false, {} },
        { 13, false, {} },
    };
    for (const auto& c : cases)
    {
        const auto v = oscillatorView ({ 9, 0, c.triMode, 2, c.sync, false });
        for (auto k : { C::triVolume, C::sawVolume, C::squareVolume, C::subVolume, C::pulseWidth, C::pwm, phases[0], phases[1], phases[2] })
        {
            // look returns an empty optional when the view leaves a control's look alone, so each
            // of the nine must be set before its value is compared.
            ASSERT_TRUE (v.look (k).has_value()) << c.triMode;
            EXPECT_EQ (*v.look (k), c.undimmed.count (k) == 1) << "mode " << c.triMode << " sync " << c.sync << " control " << (int) k;
        }
    }
    // Outside the lo-fi mode no look is touched.
    EXPECT_FALSE (oscillatorView ({ 2, 0, 1, 2, false, false }).look (C::pwm).has_value());
}

TEST (ViewSwitching, ModulationDims)
{
    struct Case
    {
        int fmMode;
        bool pure;
        bool frequency, level;
    };
    // The wave mode is fixed at 9 so that both looks are set; only fmMode 2 lights the level.
    const Case cases[] = {
        { 1, false, false, false }, // OFF
        { 2, false, true, true }, // frequency modulation
        { 13, true, true, false }, // pure dims the level
        { 14, false, true, false }, // sync modes
        { 18, false, true, false },
        { 0, false, true, false }, // unknown: as a sync mode
    };
    for (const auto& c : cases)
    {
        const auto v = oscillatorView ({ 9, 0, 1, c.fmMode, false, c.pure });
        EXPECT_EQ (v.look (C::fmFrequency), std::optional<bool> (c.frequency)) << c.fmMode;
        EXPECT_EQ (v.look (C::fmLevel), std::optional<bool> (c.level)) << c.fmMode;
    }
}

TEST (ViewSwitching, ChainModesNeedSlices)
{
    struct Case
    {
        int mode, slices;
        bool selectable;
        int replacement;
    };
    // Mode 4 is not selectable with 2 slices but is with 3, and mode 3 not with 0 but is with 40.
    // When not selectable, 4 names 6 and 3 names 5 as the replacement, and mode 1 reports not
    // selectable with replacement 0.
    for (const auto c : { Case { 4, 2, false, 6 }, Case { 3, 0, false, 5 }, Case { 1, 2, false, 0 }, Case { 4, 3, true, 0 }, Case { 3, 40, true, 0 } })
    {
        const auto r = chainModes (c.mode, c.slices);
        EXPECT_EQ (r.selectable, c.selectable) << c.mode << "/" << c.slices;
        EXPECT_EQ (r.replacementMode, c.replacement) << c.mode << "/" << c.slices;
    }
}

TEST (ViewSwitching, FilterRoutingAndUnisonLooks)
{
    using F = FilterControl;
    // Collects the FilterControl values whose look is true, that is undimmed, for one routing.
    auto undimmed = [] (int routing)
    {
        std::set<F> s;
        const auto looks = filterRoutingLooks (routing);
        for (size_t i = 0; i < filterControlCount; ++i)
            if (looks[i])
                s.insert ((F) i);
        return s;
    };
    std::set<F> all;
    for (size_t i = 0; i < filterControlCount; ++i)
        all.insert ((F) i);

    // Routing 4 lights only the first filter's four controls and routing 5 only the second's; the
    // other routings, including unknown 0 and 99, light every filter control.
    EXPECT_EQ (undimmed (4), (std::set<F> { F::cutoff1, F::reso1, F::envelopeAmount1, F::mode1 }));
    EXPECT_EQ (undimmed (5), (std::set<F> { F::cutoff2, F::reso2, F::envelopeAmount2, F::mode2 }));
    for (int routing : { 1, 2, 3, 6, 0, 99 })
        EXPECT_EQ (undimmed (routing), all) << routing;

    // detuneUndimmed is true for modes 0 and 1 and false for 2 and 7.
    for (auto [mode, undim] : { std::pair { 0, true }, { 1, true }, { 2, false }, { 7, false } })
        EXPECT_EQ (detuneUndimmed (mode), undim) << mode;
}
} // namespace
