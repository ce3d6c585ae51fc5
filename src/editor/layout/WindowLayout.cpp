/*
 * Computes every rectangle of the editor window from its width and height alone. The constructor
 * derives the Units once, and each later method combines them, so a call never depends on an
 * earlier call. Window-level methods (infoDisplay, topBar, menuStrip, panelButton, group) give
 * places in window coordinates. Most of the others give places inside one group, measured from
 * that group's own top-left corner. topBarContent and matrixPage also take the size of the group
 * they fill.
 */
#include "editor/layout/WindowLayout.h"

#include <map>

using Rect = juce::Rectangle<int>;

// THEMES ("PANEL7_") leads to an empty lower part (the theme browser is on PRESETS): it is not
// shown, and OPTIONS takes its place.
const std::array<juce::String, 6> WindowLayout::panelButtonOrder {
    "PANEL1_",
    "PANEL2_",
    "PANEL6_",
    "PANEL4_",
    "PANEL5_",
    "PANEL3_"
};

WindowLayout::WindowLayout (int width, int height)
    : windowWidth (width), windowHeight (height)
{
    // Held as a double so the fractional products below, such as w * 0.01, are taken before
    // truncation to whole pixels.
    const double w = width;
    u.width = (float) width;
    // Worked example for width 1330 and height 800: unit = 90, knob = 90, row = 99, margin = 13,
    // half = 639, third = 399, full = 1304 and gap = 40.
    u.unit = (float) width * 0.9f / 13.3f;
    u.knob = (int) u.unit;
    u.row = (int) (u.unit * 1.1);
    u.margin = (int) (w * 0.01);
    // Two margins are taken off so that two halves, with the gaps between and around them, fit the
    // width.
    u.half = (int) (w * 0.5) - 2 * u.margin;
    u.third = (int) (w * 0.33) - 3 * u.margin;
    u.full = width - 2 * u.margin;
    u.gap = (int) (height * 0.05);

    // The right column starts two margins after the left column's end. For width 1330 the left
    // column runs from 13 to 652 and the right column from 678 to 1317, which is one margin from
    // the window's right edge.
    u.rightX = u.half + 3 * u.margin;
    u.thirdX = u.third + 3 * u.margin;
    // For the example, 40 + 2 × 99 = 238 pixels.
    u.panelHeight = u.gap + 2 * u.row;
    u.rowHeight = u.row + u.gap;

    u.stripY = (float) u.gap * 0.2f;
    u.small = (float) u.gap * 0.5f;
    // The (float)(int) casts truncate to whole pixels but keep a float, so strip() and
    // smallButton() can do float arithmetic with them.
    u.innerMargin = (float) (int) (w * 0.006);
    u.wideUnit = (float) (int) (u.unit * 1.3);
    u.comboUnit = (float) (int) (u.unit * 0.9);
    u.smallPitch = (float) (int) (u.small * 1.2);
    // For the example, comboUnit = 81, toggleHeight = (int) 56.7 = 56 and togglePitch = (int) 67.2
    // = 67.
    u.toggleHeight = (int) (u.comboUnit * 0.7);
    u.togglePitch = (int) (u.toggleHeight * 1.2);
}

//==============================================================================
int WindowLayout::yAfterTitle() const { return (int) (windowWidth * 0.018); }

int WindowLayout::upperTop() const
{
    // For the example, (int)(13 + 23.94) + (int) 93.1 = 36 + 93 = 129.
    return (int) (u.margin + windowWidth * 0.018) + (int) (windowWidth * 0.07);
}

int WindowLayout::lowerTop() const
{
    const int secondRow = upperTop() + u.panelHeight;
    // For the example, the second row starts at 129 + 238 = 367, and (int)(262.35 + 40 + 367)
    // gives 669.
    return (int) (u.row * 2.65 + u.gap + secondRow);
}

int WindowLayout::tallHeight() const { return (int) (u.row * 4.2 + u.gap); }

Rect WindowLayout::infoDisplay() const { return { 0, 0, windowWidth, yAfterTitle() }; }

Rect WindowLayout::topBar() const
{
    return { u.margin, u.margin + yAfterTitle(), u.full, u.row };
}

Rect WindowLayout::menuStrip() const
{
    // Computed the same way as buttonsTop in panelButton. The strip and the panel buttons line up
    // only while the two formulas match.
    const int buttonsTop = (int) (upperTop() + u.panelHeight + u.gap + u.row * 1.92);
    // For the example, buttonsTop = 597, so the strip starts at (int)(597 + 29 × 0.6) = 614, which
    // is above the buttons at 626.
    return { u.margin,
             (int) (buttonsTop + (int) (u.row * 0.3) * 0.6),
             windowWidth - 2 * u.margin,
             (int) (windowHeight * 0.05) };
}

Rect WindowLayout::panelButton (int index) const
{
    // Expected to stay in step with menuStrip's buttonsTop.
    const int buttonsTop = (int) (upperTop() + u.panelHeight + u.gap + u.row * 1.92);
    const int width = (int) (u.unit * 1.5);
    // For the example, each button is 135 wide with a step of 153. Index 0 starts at x = 26 and
    // index 5 at x = 791.
    const int step = (int) (u.unit * 0.2 + width);
    return { u.margin + (int) (windowWidth * 0.01) + index * step,
             buttonsTop + (int) (u.row * 0.3),
             width,
             (int) (u.row * 0.3) };
}

Rect WindowLayout::group (const juce::String& prefix, int wavePanel) const
{
    const int y1 = upperTop();
    const int y2 = y1 + u.panelHeight;
    // Wave panels 3 and above put the B side (WAVE_B_, OSCB_, ENV2_) in the right column. Panels 1
    // and 2 put it in the left column, at the same place as the A side.
    const bool dual = wavePanel >= 3;
    const int secondColumn = dual ? u.rightX : u.margin;

    struct Place
    {
        int x, y, w, h;
    };
    // The lower rows stack down from lowerTop, one rowHeight apart.
    const int y3 = lowerTop(), y4 = y3 + u.rowHeight, y5 = y4 + u.rowHeight;
    const int ph = u.panelHeight, rh = u.rowHeight, tall = tallHeight();

    // Rebuilt on every call. Several prefixes get the same rectangle, for example OSCA_ and ENV1_,
    // or ENV3_, SETTINGS_ and FX_MASTER_.
    const std::map<juce::String, Place> places {
        { "WAVE_A_", { u.margin, y1, u.half, ph } },
        { "WAVE_B_", { secondColumn, y1, u.half, ph } },
        { "MASTER_", { u.rightX, y1, u.half, ph } },
        { "FILTER_", { u.rightX, y2, u.half, ph } },
        { "OSCA_", { u.margin, y2, u.half, ph } },
        { "OSCB_", { secondColumn, y2, u.half, ph } },
        { "ENV1_", { u.margin, y2, u.half, ph } },
        { "ENV2_", { secondColumn, y2, u.half, ph } },

        { "ENV3_", { u.margin, y3, u.half, rh } },
        { "ENV4_", { u.rightX, y3, u.half, rh } },
        { "SETTINGS_", { u.margin, y3, u.half, rh } },
        { "SAMPLE_LOAD1_", { u.margin, y3, u.half, tall } },
        { "SAMPLE_LOAD2_", { u.rightX, y3, u.half, tall } },
        { "THEMES_", { u.rightX, y3, u.half, tall } },
        { "PRESETS_", { u.margin, y3, u.half, tall } },
        { "MOD_MATRIX_", { u.margin, y3, u.full, tall } },
        { "FX_MASTER_", { u.margin, y3, u.half, rh } },
        { "MOD01_", { u.margin, y4, u.half, rh } },
        { "MOD2_", { u.rightX, y4, u.half, rh } },
        { "LFO1_", { u.margin, y4, u.third, rh } },
        { "LFO2_", { u.thirdX, y4, u.third, rh } },
        { "LFO3_", { u.margin, y5, u.third, rh } },
        { "LFO4_", { u.thirdX, y5, u.third, rh } },
        { "REVERB_", { u.margin, y5, u.half, rh } },
        { "DELAY_", { u.rightX, y5, u.half, rh } },
    };

    if (const auto found = places.find (prefix); found != places.end())
        return { found->second.x, found->second.y, found->second.w, found->second.h };
    // An unknown prefix gets an empty rectangle at the origin.
    return {};
}

//==============================================================================
Rect WindowLayout::cell (int column, int row) const
{
    // For the example, cell (2, 1) is { 7 + 180, 40 + 99, 90, 90 }, which is { 187, 139, 90, 90 }.
    return { (int) u.innerMargin + column * u.knob, u.gap + row * u.row, u.knob, u.knob };
}

Rect WindowLayout::strip (float x, float width) const
{
    // Every strip shares one y (stripY) and one height (small). Only its x and width vary.
    return { (int) x, (int) u.stripY, (int) width, (int) u.small };
}

Rect WindowLayout::smallButton (float x) const
{
    return { (int) x, (int) u.stripY, (int) u.small, (int) u.small };
}

std::pair<Rect, Rect> WindowLayout::defaultRandom (int groupWidth) const
{
    // For the example (smallPitch 24) with a 639-wide group, D is at 591 and R at 615. R ends 4
    // pixels before the group's right edge.
    return { smallButton ((float) groupWidth - 2.0f * u.smallPitch),
             smallButton ((float) groupWidth - u.smallPitch) };
}

// Gives the same sizes as small and stripY, but each value is truncated from gap on its own.
int WindowLayout::waveSmall() const { return (int) (u.gap * 0.5); }
int WindowLayout::waveSmallPitch() const { return (int) (waveSmall() * 1.2); }
int WindowLayout::waveTop() const { return (int) (u.gap * 0.2); }

WindowLayout::WaveGroup WindowLayout::waveGroup() const
{
    const int s = waveSmall(), p = waveSmallPitch(), y0 = waveTop();
    const int q = (int) (s * 0.2);
    const int right = u.half - q;
    // Measured 3.5 × q beyond right; the toggles are placed by counting toggle pitches back from
    // this edge.
    const int edge = (int) (q * 3.5 + right);
    const int h7 = u.toggleHeight, p7 = u.togglePitch;
    const int xo = (int) u.innerMargin;
    const int t = (int) (u.unit / 3.0f);
    const int comboX = xo + 5 * u.knob + 4;
    // The jmax keeps the width from going negative when a knob is narrower than 4 pixels.
    const int comboW = juce::jmax (0, 2 * u.knob - 8);

    WaveGroup g;
    g.view = { xo, u.gap, u.half - 2 * xo, u.knob };
    g.previous = { right - 4 * p, y0, s, s };
    g.next = { right - 3 * p, y0, s, s };
    g.randomWave = { right - 5 * p, y0, s, s };
    g.reverseAndPure = { edge - 4 * p7, y0, h7, s };
    g.loop = { edge - 5 * p7, y0, h7, s };
    g.xfadeNormaliseStack = { edge - 6 * p7, y0, h7, s };
    g.autoMode = { edge - 7 * p7, y0, h7, s };
    // The three combo boxes stack t pixels apart below the first knob row. Each height is capped
    // at s - 4, so for the example the height is min(30, 16) = 16.
    g.waveMode = { comboX, u.gap + u.row, comboW, juce::jmin (t, s - 4) };
    g.fadeAndMode = { comboX, u.gap + u.row + t, comboW, juce::jmin (t, s - 4) };
    g.modMode = { comboX, u.gap + u.row + 2 * t, comboW, juce::jmin (u.knob - 2 * t, s - 4) };
    // Matches defaultRandom (u.half) except that the pitch here is truncated from the integer wave
    // units.
    g.defaultButton = { u.half - 2 * p, y0, s, s };
    g.randomButton = { u.half - p, y0, s, s };
    return g;
}

WindowLayout::OscillatorGroup WindowLayout::oscillatorGroup() const
{
    const int s = waveSmall(), p = waveSmallPitch(), y0 = waveTop();
    // For the example, right = 639 - 4 = 635, so loop, sync and link start at 501, 434 and 367.
    const int right = u.half - (int) (s * 0.2);
    const int h7 = u.toggleHeight, p7 = u.togglePitch;

    OscillatorGroup g;
    // Placed two knobs in from the group's left edge. For the example it sits at x = 187 and is
    // 162 wide.
    g.unisonMode = { (int) u.innerMargin + 2 * u.knob, y0, (int) (2.0f * u.comboUnit), s };
    g.loop = { right - 2 * p7, y0, h7, s };
    g.sync = { right - 3 * p7, y0, h7, s };
    g.link = { right - 4 * p7, y0, h7, s };
    g.defaultButton = { u.half - 2 * p, y0, s, s };
    g.randomButton = { u.half - p, y0, s, s };
    return g;
}

WindowLayout::MasterGroup WindowLayout::masterGroup() const
{
    // poly and voiceFxOrder are placed by counting toggle pitches back from the group's right
    // edge. wheel is placed one knob in from the left edge.
    const float p7 = (float) u.togglePitch;
    return { strip ((float) u.knob + u.innerMargin, u.comboUnit),
             strip ((float) u.half - 3.0f * p7, u.comboUnit),
             strip ((float) u.half - 6.0f * p7, (float) (int) (u.comboUnit * 2.5f)) };
}

// Matches waveGroup's edge but starts from the float small unit. For the example it is (int)(4 ×
// 3.5 + 639) = 653.
int WindowLayout::filterEdge() const { return (int) ((int) (u.small * 0.2f) * 3.5 + u.half); }

WindowLayout::FilterGroup WindowLayout::filterGroup() const
{
    const float f = (float) filterEdge(), p7 = (float) u.togglePitch, h7 = (float) u.toggleHeight;
    // For the example, mode1 is at 0, routing at 89 (202 wide) and mode2 at 298. link is at 431
    // and loop at 498.
    return { strip (0.0f, u.comboUnit),
             strip ((float) (int) (u.comboUnit * 1.1f), (float) (int) (u.comboUnit * 2.5f)),
             strip ((float) (int) (u.comboUnit * 3.69f), u.comboUnit),
             strip (f - 3.3f * p7, h7),
             strip (f - 2.3f * p7, h7) };
}

Rect WindowLayout::modEnvelopeLoop() const
{
    // Uses the same x as the filter group's loop toggle.
    return strip ((float) filterEdge() - 2.3f * (float) u.togglePitch, (float) u.toggleHeight);
}

Rect WindowLayout::fxOrder() const
{
    return strip (2.0f * (float) u.knob + u.innerMargin, 2.0f * u.comboUnit);
}

Rect WindowLayout::quality() const { return strip (u.wideUnit, 3.0f * u.comboUnit); }

Rect WindowLayout::sampleToChunk() const
{
    // Starts half a combo unit after quality ends. For the example, quality covers 117 to 360 and
    // this starts at 400.
    return strip (u.wideUnit + 3.0f * u.comboUnit + (float) (int) (u.comboUnit * 0.5f), 2.0f * u.comboUnit);
}

WindowLayout::LfoGroup WindowLayout::lfoGroup() const
{
    const float third = (float) u.third;
    // mono and reset sit just left of where defaultRandom (third) puts D and R.
    return { strip ((float) (int) (u.wideUnit * 0.5f), 2.0f * u.comboUnit),
             smallButton (third - 4.0f * u.smallPitch),
             smallButton (third - 3.0f * u.smallPitch) };
}

std::array<Rect, 3> WindowLayout::delayToggles() const
{
    const float ui = (float) u.knob;
    // For the example, the three toggles start at 207, 297 and 387, one knob apart and 81 wide
    // each.
    return { strip (ui + u.wideUnit, u.comboUnit),
             strip (2.0f * ui + u.wideUnit, u.comboUnit),
             strip (3.0f * ui + u.wideUnit, u.comboUnit) };
}

WindowLayout::ModulationGroup WindowLayout::modulationGroup() const
{
    return { strip (0.0f, 3.0f * u.comboUnit), strip (3.0f * (float) u.knob, 2.0f * u.comboUnit) };
}

Rect WindowLayout::browser() const
{
    // For the example this is 632 × 391, starting below the group's strip at y = 40.
    return { 0, u.gap, (int) (u.half * 0.99), (int) (tallHeight() * 0.86) };
}

//==============================================================================
WindowLayout::TopBar WindowLayout::topBarContent (int barWidth, int barHeight) const
{
    TopBar bar;
    // The logo is right-aligned and never wider than the bar. The remaining width, rest, holds
    // everything else.
    const int logoWidth = juce::jmin ((int) (windowWidth * 0.26), barWidth);
    // The jmin keeps bottom from going negative when the bar is shorter than a margin.
    const int bottom = barHeight - juce::jmin (barHeight, u.margin);
    bar.logo = { barWidth - logoWidth, 0, logoWidth, bottom };
    const int rest = barWidth - logoWidth;

    const int area = juce::jmin ((int) (windowWidth * 0.325), rest);
    // For the example bar of 1304 × 99: logo width 345, rest 959, area 432, slot 108 and inset 7.
    // The four buttons then start at 7, 115, 223 and 331, each 94 wide and 20 high, at y = 66.
    const int slot = area / 4;
    const int inset = (int) (slot * 0.07);
    const int halfGap = (int) (u.gap * 0.5);
    const int buttonHeight = juce::jmax (0, juce::jmin (bottom, halfGap));
    const int buttonY = bottom - juce::jmin (bottom, halfGap);

    int left = area, x = 0;
    for (auto& button : bar.wavePanelButtons)
    {
        // Each width is capped by what remains of area, so the four buttons never run past it.
        const int width = juce::jmin (slot, left);
        button = { x + inset, buttonY, juce::jmax (0, width - 2 * inset), buttonHeight };
        x += width;
        left -= width;
    }

    // The A and B enables sit above the first two wave-panel buttons, at the same x and width.
    // Their height is clamped so they end before buttonY.
    const int enableHeight = juce::jlimit (0, halfGap, buttonY);
    for (size_t i = 0; i < bar.oscillatorEnables.size(); ++i)
        bar.oscillatorEnables[i] = { bar.wavePanelButtons[i].getX(), 0, bar.wavePanelButtons[i].getWidth(), enableHeight };

    x = area;
    for (auto& knob : bar.knobs)
    {
        // Clamped to what is left of rest, so a knob squeezed against the logo gets zero width
        // rather than a negative one. For the example the knobs start at 432, 522, 612 and 702.
        const int width = juce::jmin (juce::jmax (0, rest - x), u.knob);
        knob = { x, 0, width, bottom };
        x += width;
    }

    // Half a combo unit of spacing, again clamped. For the example, loadDefault lands at x = 832
    // and is 81 wide.
    x += juce::jmin (juce::jmax (0, rest - x), (int) (u.comboUnit * 0.5f));
    bar.loadDefault = { x, buttonY, juce::jmin (juce::jmax (0, rest - x), (int) u.comboUnit), buttonHeight };
    return bar;
}

//==============================================================================
WindowLayout::MatrixPage WindowLayout::matrixPage (int matrixWidth, int page) const
{
    MatrixPage m;
    const int buttonY = (int) (u.gap * 0.2), buttonW = (int) (u.unit * 0.9), buttonH = (int) (u.gap * 0.5);
    for (int k = 0; k < 4; ++k)
        m.pageButtons[(size_t) k] = { (int) ((float) k * u.unit), buttonY, buttonW, buttonH };
    m.reset = { matrixWidth - buttonW, buttonY, buttonW, buttonH };

    const bool onPage = page >= 1 && page <= 4;
    // Page 2 starts at destination 12, page 3 at 24 and page 4 at 36. Any other page starts at 0.
    m.firstColumn = (page >= 2 && page <= 4) ? 12 * (page - 1) : 0;
    m.destinationLabels = onPage;
    // 13.5 pitches leave room for the 12 columns plus a source-label column of 1.5 pitches. For a
    // 1304-wide matrix with width 1330: columnPitch 94, rowPitch 26, field 79 × 21, firstX 154 and
    // firstY 73.
    m.columnPitch = (int) ((matrixWidth - 2 * u.margin) / 13.5);
    m.rowPitch = (int) (windowWidth * 0.02);
    m.fieldWidth = (int) (m.columnPitch * 0.85);
    m.fieldHeight = (int) (m.rowPitch * 0.82);
    m.firstX = (int) (m.columnPitch * 1.5 + u.margin);
    m.firstY = u.gap + m.rowPitch + (int) (windowWidth * 0.006);
    m.labelX = u.margin;
    m.labelY = u.gap;
    return m;
}

Rect WindowLayout::MatrixPage::field (int source, int destination) const
{
    // destination is an absolute index, so it is made page-relative first. For example, on page 2
    // destination 14 lands in column 2, at x = 154 + 188 = 342.
    return { firstX + (destination - firstColumn) * columnPitch, firstY + source * rowPitch, fieldWidth, fieldHeight };
}

Rect WindowLayout::MatrixPage::sourceLabel (int source) const
{
    // 1.6 field widths wide, and it sits between labelX and firstX.
    return { labelX, firstY + source * rowPitch, (int) (fieldWidth * 1.6), fieldHeight };
}

Rect WindowLayout::MatrixPage::destinationLabel (int indexOnPage) const
{
    // Takes a position on the page (0 to 11), not an absolute destination.
    return { firstX + indexOnPage * columnPitch, labelY, fieldWidth, fieldHeight };
}
