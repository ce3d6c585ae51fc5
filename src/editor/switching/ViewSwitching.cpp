/*
 * Decides which panels, groups and controls the editor shows or dims, using pure functions of
 * stored values that return plain results. panelView maps the current panel to a lit button and a
 * list of panels. wavePanelGroups lists the upper groups each wave panel shows. oscillatorView
 * builds the shown and enabled-look flags of the oscillator controls from the wave, fade, triangle
 * and FM modes. The filter, chain and detune helpers do the same for smaller choices. Only
 * upperGroups keeps state, in a function-local static.
 */
#include "editor/switching/ViewSwitching.h"

#include "processor/StoredNumber.h"

namespace ViewSwitching
{
PanelView panelView (int currentPanel)
{
    switch (currentPanel)
    {
        case 2:
            return { 2, { 2 } };
        case 3:
            return { 3, { 3 } };
        case 4:
            return { 4, { 4 } };
        // The presets panel shows the preset and the theme browser side by side.
        case 5:
            // The first value stays 5, but the list also shows panel 7.
            return { 5, { 5, 7 } };
        case 6:
            return { 6, { 6 } };
        // Any other value names no panel shown: the effects panel, its button lit. A preset or
        // state from when THEMES had a panel of its own may hold 7; its theme browser is on
        // PRESETS now, and 7 alone would leave the lower part empty with no button for it.
        default:
            return { 1, { 1 } };
    }
}

int storedPanel (const juce::var& stored) { return StoredNumber::toInt (stored, 1, 7, 1); }
int storedWavePanel (const juce::var& stored) { return StoredNumber::toInt (stored, 1, 4, 1); }
int storedMatrixPage (const juce::var& stored) { return StoredNumber::toInt (stored, 1, 4, 0); }

const std::array<juce::String, 8>& upperGroups()
{
    // A function-local static, so the returned reference stays valid for every caller.
    static const std::array<juce::String, 8> groups {
        "WAVE_A_", "WAVE_B_", "OSCA_", "OSCB_", "ENV1_", "ENV2_", "MASTER_", "FILTER_"
    };
    return groups;
}

std::vector<juce::String> wavePanelGroups (int wavePanel, bool envelopeLink)
{
    switch (wavePanel)
    {
        case 1:
            return { "WAVE_A_", "OSCA_", "ENV1_", "MASTER_", "FILTER_" };
        case 2:
            // With the envelopes linked, panel 2 shows ENV1_ in place of ENV2_.
            return { "WAVE_B_", "OSCB_", envelopeLink ? "ENV1_" : "ENV2_", "MASTER_", "FILTER_" };
        case 3:
            if (envelopeLink)
                return { "WAVE_A_", "OSCA_", "ENV1_", "WAVE_B_", "OSCB_" };
            return { "WAVE_A_", "OSCA_", "ENV1_", "WAVE_B_", "OSCB_", "ENV2_" };
        case 4:
            return { "WAVE_A_", "WAVE_B_", "OSCA_", "ENV1_", "FILTER_" };
        default:
            // A wave panel outside 1 to 4 shows no upper group.
            return {};
    }
}

namespace
{
    using C = OscillatorControl;

    // Each flag is indexed by the enum's value. Passing false hides the controls instead of
    // showing them.
    void show (OscillatorView& v, std::initializer_list<C> controls, bool visible = true)
    {
        for (auto c : controls)
            v.shown[(size_t) c] = visible;
    }

    void setLook (OscillatorView& v, std::initializer_list<C> controls, bool enabled)
    {
        for (auto c : controls)
            v.enabledLook[(size_t) c] = enabled;
    }

    void fadeView (OscillatorView& v, int fadeMode)
    {
        show (v, { C::fadeMode });
        // fadeMode 1 adds the edge fade, 2 and 3 add attack and decay, and 4 adds the loop
        // crossfade. Any other value shows only the fade-mode control itself.
        switch (fadeMode)
        {
            case 1:
                show (v, { C::fadeEdges });
                break;
            case 2:
            case 3:
                show (v, { C::fadeAttack, C::fadeDecay });
                break;
            case 4:
                show (v, { C::loopXfade });
                break;
            default:
                break;
        }
    }

    void fourOscillatorView (OscillatorView& v, int triMode, bool sync)
    {
        const std::initializer_list<C> all { C::triVolume, C::sawVolume, C::squareVolume, C::triPhase, C::sawPhase, C::squarePhase, C::subVolume, C::pulseWidth, C::pwm };
        show (v, all);
        // All nine controls are shown and first dimmed. The row for triMode then undims only the
        // waves it uses.
        setLook (v, all, false);

        struct Row
        {
            bool tri, saw, square, sub;
        };
        // TRI, SAW, SQUARE and SUB of each mode; the square brings PW and PWM along.
        static const Row rows[] = {
            { true, true, true, true }, // 1 4 OSC
            { true, false, false, false }, // 2 TRIANGLE
            { false, true, false, false }, // 3 SAW
            { false, false, true, false }, // 4 SQUARE
            { false, false, false, true }, // 5 SUB
            { true, true, false, false }, // 6 TRI/SAW
            { true, false, true, false }, // 7 TRI/SQUARE
            { true, false, false, true }, // 8 TRI/SUB
            { false, true, true, false }, // 9 SAW/SQUARE
            { false, true, false, true }, // 10 SAW/SUB
            { false, false, true, true }, // 11 SQUARE/SUB
            { true, true, true, false }, // 12 TRI/SAW/SQUARE
        };
        // An out-of-range triMode leaves all nine controls shown but dimmed.
        if (triMode < 1 || triMode > (int) std::size (rows))
            return;

        const auto& row = rows[triMode - 1];
        auto undim = [&v, sync] (bool on, C volume, std::optional<C> phase)
        {
            if (! on)
                return;
            setLook (v, { volume }, true);
            // While sync is on, the phase controls stay dimmed. The sub wave passes no phase
            // control at all.
            if (phase && ! sync)
                setLook (v, { *phase }, true);
        };
        undim (row.tri, C::triVolume, C::triPhase);
        undim (row.saw, C::sawVolume, C::sawPhase);
        undim (row.square, C::squareVolume, C::squarePhase);
        undim (row.sub, C::subVolume, std::nullopt);
        // For example, triMode 7 (TRI/SQUARE) undims triVolume, squareVolume, pulseWidth and pwm,
        // plus triPhase and squarePhase when sync is off.
        if (row.square)
            setLook (v, { C::pulseWidth, C::pwm }, true);
    }
} // namespace

OscillatorView oscillatorView (const OscillatorInputs& in)
{
    OscillatorView v;
    // These navigation controls are shown for every wave mode except 9, which hides them again at
    // the end of its case.
    show (v, { C::autoMode, C::reverse, C::randomWave, C::previous, C::next });

    switch (in.waveMode)
    {
        case 1:
            show (v, { C::start, C::loopStart, C::loopLength, C::loopXfade, C::xfadeButton, C::loopButton, C::waveform });
            break;
        case 2:
            show (v, { C::pulseWidth, C::pwm, C::waveform });
            break;
        case 3:
            fadeView (v, in.fadeMode);
            show (v, { C::sliceIndexA, C::normalise, C::loopButton, C::waveform });
            break;
        case 4:
            fadeView (v, in.fadeMode);
            show (v, { C::normalise, C::loopButton, C::waveform });
            break;
        case 5:
            fadeView (v, in.fadeMode);
            show (v, { C::sliceIndexB, C::sliceTotal, C::sliceScale, C::normalise, C::loopButton, C::waveform });
            break;
        case 6:
        case 7:
            fadeView (v, in.fadeMode);
            show (v, { C::sliceTotal, C::sliceScale, C::normalise, C::loopButton, C::waveform });
            break;
        case 8:
            show (v, { C::start, C::scanSize, C::pulseWidth, C::pwm, C::stackButton, C::scanSpread, C::waveform });
            break;
        case 9:
            fourOscillatorView (v, in.triMode, in.sync);
            show (v, { C::fmFrequency, C::triMode, C::fmMode, C::level, C::pure, C::fmLevel });
            // Sets fmLevel from pure first. The fmMode branches below can then override it.
            setLook (v, { C::fmLevel }, ! in.pure);
            // For example, with pure off, fmMode 5 leaves both FM controls lit. fmMode 1 dims both
            // whatever pure is. A value above 13 or below 1 lights fmFrequency and dims fmLevel.
            if (in.fmMode == 1)
                setLook (v, { C::fmFrequency, C::fmLevel }, false);
            else if (in.fmMode >= 2 && in.fmMode <= 13)
                setLook (v, { C::fmFrequency }, true);
            else
            {
                setLook (v, { C::fmLevel }, false);
                setLook (v, { C::fmFrequency }, true);
            }
            show (v, { C::autoMode, C::reverse, C::randomWave, C::previous, C::next }, false);
            break;
        default:
            break;
    }
    return v;
}

ChainModes chainModes (int waveMode, int sliceCount)
{
    // A slice count above 2 takes precedence over the wave mode. For example, waveMode 4 with 2
    // slices gives { false, 6 }, and with 3 slices gives { true, 0 }.
    if (sliceCount > 2)
        return { true, 0 };
    if (waveMode == 4)
        return { false, 6 };
    if (waveMode == 3)
        return { false, 5 };
    return { false, 0 };
}

std::array<bool, filterControlCount> filterRoutingLooks (int routing)
{
    using F = FilterControl;
    // Value-initialised, so every filter control starts dimmed until undimmed below.
    std::array<bool, filterControlCount> looks {};
    auto undim = [&looks] (std::initializer_list<F> controls)
    {
        for (auto c : controls)
            looks[(size_t) c] = true;
    };

    // Routing 4 lights only the first filter's controls and routing 5 only the second's. Any other
    // routing lights all of them.
    if (routing == 4)
        undim ({ F::cutoff1, F::reso1, F::envelopeAmount1, F::mode1 });
    else if (routing == 5)
        undim ({ F::cutoff2, F::reso2, F::envelopeAmount2, F::mode2 });
    else
        looks.fill (true);
    return looks;
}

// Any unison mode below 2, including 0 and negative values, keeps detune lit.
bool detuneUndimmed (int unisonMode) { return unisonMode < 2; }
} // namespace ViewSwitching
