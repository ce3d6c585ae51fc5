/*
 * Tests WindowLayout, which computes the editor's rectangles from the window size. This covers
 * units derived from the width, and the places of the info display, top bar, panel buttons and
 * each group, which may also depend on the wave panel. It also covers the inner layouts of the
 * wave group, the top bar and a matrix page. A parameterised test compares two window sizes
 * against exact figures, and further tests check the move of the second oscillator, the absence of
 * overlap among groups ViewSwitching shows together, and the fine placement inside single groups.
 */
#include "editor/layout/WindowLayout.h"
#include "editor/switching/ViewSwitching.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// One window's expected figures in pixels: the units, the fixed places, the y of the lower rows
// and the inner sizes of a half-wide group.
struct WindowFigures
{
    int width, height;
    int knob, row, margin, half, third, full, gap, rightX, thirdX;
    Rect info, topBar, waveA, filter;
    int menuY, buttonY, buttonW, buttonH;
    std::array<int, 3> buttonX;
    int lowerY3, lowerY4, lowerY5, rowHeight, tallHeight;
    // Inside a half-wide group.
    int innerMargin, small, smallPitch, comboUnit, wideUnit;
    Rect defaultButton, randomButton, cell21;
};

// The small editor of a fresh settings file with no size, and the default size the data
// folder's settings are seeded with.
const WindowFigures windows[] = {
    { 800, 888, 54, 59, 8, 384, 240, 784, 44, 408, 264, { 0, 0, 800, 14 }, { 8, 22, 784, 59 }, { 8, 78, 384, 162 }, { 408, 240, 384, 162 }, 407, 414, 81, 17, { 16, 107, 198 }, 440, 543, 646, 103, 291, 4, 22, 26, 48, 70, { 332, 8, 22, 22 }, { 358, 8, 22, 22 }, { 112, 103, 54, 54 } },
    { 1200, 1080, 81, 89, 12, 576, 360, 1176, 54, 612, 396, { 0, 0, 1200, 21 }, { 12, 33, 1176, 89 }, { 12, 117, 576, 232 }, { 612, 349, 576, 232 }, 588, 599, 121, 26, { 24, 161, 298 }, 638, 781, 924, 143, 427, 7, 27, 32, 73, 105, { 512, 10, 27, 27 }, { 544, 10, 27, 27 }, { 169, 143, 81, 81 } },
};

// Empty fixture that lets TEST_P run once per WindowFigures entry.
class WindowLayoutFigures : public ::testing::TestWithParam<WindowFigures>
{
};

TEST_P (WindowLayoutFigures, UnitsAndWindowPlaces)
{
    const auto& f = GetParam();
    const WindowLayout layout (f.width, f.height);
    const auto& u = layout.units();

    // The unit is 0.9 of the width split into 13.3 parts, about 54.14 at 800 wide and 81.20 at
    // 1200; the knob figures 54 and 81 are their whole parts.
    EXPECT_NEAR (u.unit, f.width * 0.9 / 13.3, 1.0e-4);
    EXPECT_EQ (u.knob, f.knob);
    EXPECT_EQ (u.row, f.row);
    EXPECT_EQ (u.margin, f.margin);
    EXPECT_EQ (u.half, f.half);
    EXPECT_EQ (u.third, f.third);
    // In both windows the full width is the window less two margins (800 − 16 = 784), and rightX +
    // half ends one margin short of the right edge (408 + 384 = 792).
    EXPECT_EQ (u.full, f.full);
    EXPECT_EQ (u.gap, f.gap);
    EXPECT_EQ (u.rightX, f.rightX);
    EXPECT_EQ (u.thirdX, f.thirdX);

    EXPECT_EQ (layout.infoDisplay(), f.info);
    // The top bar starts one margin below the info display: 14 + 8 = 22 at 800 wide and 21 + 12 =
    // 33 at 1200.
    EXPECT_EQ (layout.topBar(), f.topBar);
    EXPECT_EQ (layout.group ("WAVE_A_", 1), f.waveA);
    // The filter group starts where wave A ends, 78 + 162 = 240 at 800 wide and 117 + 232 = 349 at
    // 1200, so the two are stacked across the two columns.
    EXPECT_EQ (layout.group ("FILTER_", 1), f.filter);
    EXPECT_EQ (layout.menuStrip().getY(), f.menuY);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (layout.panelButton (i), Rect (f.buttonX[(size_t) i], f.buttonY, f.buttonW, f.buttonH)) << i;
    // The six shown buttons stand in one row at one pitch and stay inside the window.
    const int pitch = f.buttonX[1] - f.buttonX[0];
    // Asserted first because panelButton (5) below needs a sixth entry.
    ASSERT_EQ (WindowLayout::panelButtonOrder.size(), 6u);
    EXPECT_EQ (WindowLayout::panelButtonOrder.back(), juce::String ("PANEL3_"));
    EXPECT_EQ (layout.panelButton (5).getX(), f.buttonX[0] + 5 * pitch);
    EXPECT_LE (layout.panelButton (5).getRight(), f.width);

    // Lower rows: the tall panels start with the first row and are taller than one row.
    EXPECT_EQ (layout.group ("ENV3_", 1), Rect (f.margin, f.lowerY3, f.half, f.rowHeight));
    EXPECT_EQ (layout.group ("MOD2_", 1), Rect (f.rightX, f.lowerY4, f.half, f.rowHeight));
    EXPECT_EQ (layout.group ("LFO2_", 1), Rect (f.thirdX, f.lowerY4, f.third, f.rowHeight));
    EXPECT_EQ (layout.group ("DELAY_", 1), Rect (f.rightX, f.lowerY5, f.half, f.rowHeight));
    EXPECT_EQ (layout.group ("MOD_MATRIX_", 1), Rect (f.margin, f.lowerY3, f.full, f.tallHeight));
    EXPECT_EQ (layout.group ("THEMES_", 1), Rect (f.rightX, f.lowerY3, f.half, f.tallHeight));
    // At 800 wide the rows are 103 apart (440, 543, 646), and the last ends at 646 + 103 = 749
    // inside the 888-high window.
    EXPECT_LE (f.lowerY5 + f.rowHeight, f.height);

    // The inner units are cast to int before comparing, so only their whole parts are fixed.
    EXPECT_EQ ((int) u.innerMargin, f.innerMargin);
    EXPECT_EQ ((int) u.small, f.small);
    EXPECT_EQ ((int) u.smallPitch, f.smallPitch);
    EXPECT_EQ ((int) u.comboUnit, f.comboUnit);
    EXPECT_EQ ((int) u.wideUnit, f.wideUnit);
    // The random button sits one smallPitch right of the default button: 332 + 26 = 358 at 800
    // wide and 512 + 32 = 544 at 1200.
    const auto [defaultButton, randomButton] = layout.defaultRandom (u.half);
    EXPECT_EQ (defaultButton, f.defaultButton);
    EXPECT_EQ (randomButton, f.randomButton);
    // cell (2, 1) is a knob-sized square, 54 at 800 wide and 81 at 1200.
    EXPECT_EQ (layout.cell (2, 1), f.cell21);
}

// Names each instance by its size, such as 800x888, so a failure shows which window broke.
INSTANTIATE_TEST_SUITE_P (Windows, WindowLayoutFigures, ::testing::ValuesIn (windows), [] (const auto& testCase)
                          { return std::to_string (testCase.param.width) + "x" + std::to_string (testCase.param.height); });

TEST (WindowLayout, DualWavePanelMovesTheSecondOscillatorToTheRightColumn)
{
    const WindowLayout layout (800, 888);
    for (const juce::String prefix : { "WAVE_B_", "OSCB_", "ENV2_" })
    {
        const auto single = layout.group (prefix, 1);
        // With wave panel 3 or 4 the second oscillator's groups keep y, width and height and move
        // only in x, from the margin (8) to rightX (408).
        const auto dual = layout.group (prefix, 3);
        EXPECT_EQ (single.getX(), 8) << prefix;
        EXPECT_EQ (dual.getX(), 408) << prefix;
        EXPECT_EQ (single.withX (0), dual.withX (0)) << prefix;
        EXPECT_EQ (layout.group (prefix, 4), dual) << prefix;
    }
    // The first oscillator and the right column stay where they are.
    for (const juce::String prefix : { "WAVE_A_", "OSCA_", "ENV1_", "MASTER_", "FILTER_" })
        EXPECT_EQ (layout.group (prefix, 1), layout.group (prefix, 3)) << prefix;
    // Groups without a place get none.
    EXPECT_TRUE (layout.group ("PANELS_", 1).isEmpty());
    // TOPRIGHT_ gets no group place, though the overlap test below uses that name for the top bar.
    EXPECT_TRUE (layout.group ("TOPRIGHT_", 1).isEmpty());
}

// Every combination of wave panel, envelope link and panel: the groups shown together, the top
// bar and the panel buttons never cover one another. An oscillator group and an amplitude
// envelope group may share one rectangle (oscillator controls on the first row, envelope controls
// on the second), and then exactly.
TEST (WindowLayout, GroupsShownTogetherDoNotOverlap)
{
    // The groups of each panel list ("CURRENT_PANEL" list 1 to 7).
    const std::array<juce::StringArray, 7> panelLists { {
        { "MOD2_", "MOD01_", "DELAY_", "REVERB_", "FX_MASTER_" },
        { "LFO1_", "LFO2_", "LFO3_", "LFO4_", "ENV3_", "ENV4_" },
        { "SETTINGS_" },
        { "SAMPLE_LOAD1_", "SAMPLE_LOAD2_" },
        { "PRESETS_" },
        { "MOD_MATRIX_" },
        { "THEMES_" },
    } };
    // Exempts a pair only when one name starts with OSC and the other is a five-character name
    // starting with ENV, in either order; the loop also needs the rectangles to be equal, so a
    // partial overlap still fails.
    auto sharesWithItsOscillator = [] (const juce::String& a, const juce::String& b)
    {
        return (a.startsWith ("OSC") && b.startsWith ("ENV") && b.length() == 5) || (b.startsWith ("OSC") && a.startsWith ("ENV") && a.length() == 5);
    };

    // 1733x1560 is not in the figure table and checks the rule beyond the two fixed sizes.
    for (auto [width, height] : { std::pair { 800, 888 }, std::pair { 1200, 1080 }, std::pair { 1733, 1560 } })
    {
        const WindowLayout layout (width, height);
        // 4 wave panels × 2 link states × 7 panels give 56 combinations per size, 168 in all.
        for (int wavePanel = 1; wavePanel <= 4; ++wavePanel)
            for (bool link : { false, true })
                for (int panel = 1; panel <= 7; ++panel)
                {
                    SCOPED_TRACE (juce::String (width) + "x" + juce::String (height) + " wave panel " + juce::String (wavePanel) + (link ? " linked" : "") + " panel " + juce::String (panel));
                    // The top bar draws no frame; its content keeps a margin clear at the bottom.
                    std::vector<std::pair<juce::String, Rect>> shown { { "TOPRIGHT_", layout.topBar().withTrimmedBottom (layout.units().margin) } };
                    for (const auto& prefix : ViewSwitching::wavePanelGroups (wavePanel, link))
                        shown.emplace_back (prefix, layout.group (prefix, wavePanel));
                    // Panel lists are numbered from 1, hence list − 1 when indexing panelLists.
                    for (int list : ViewSwitching::panelView (panel).listsShown)
                        for (const auto& prefix : panelLists[(size_t) list - 1])
                            shown.emplace_back (prefix, layout.group (prefix, wavePanel));

                    // Each pair is checked once, as j starts after i; every shown place must be
                    // non-empty and clear of all six panel buttons.
                    for (size_t i = 0; i < shown.size(); ++i)
                    {
                        const auto& [name, place] = shown[i];
                        EXPECT_FALSE (place.isEmpty()) << name;
                        for (size_t j = i + 1; j < shown.size(); ++j)
                        {
                            const auto& [otherName, otherPlace] = shown[j];
                            if (sharesWithItsOscillator (name, otherName) && place == otherPlace)
                                continue;
                            EXPECT_FALSE (place.intersects (otherPlace)) << name << " " << place.toString() << " and " << otherName << " " << otherPlace.toString();
                        }
                        for (size_t b = 0; b < WindowLayout::panelButtonOrder.size(); ++b)
                            EXPECT_FALSE (place.intersects (layout.panelButton ((int) b))) << name << " and panel button " << WindowLayout::panelButtonOrder[b];
                    }
                }
    }
}

TEST (WindowLayout, WaveGroupSmallButtonsAndCombos)
{
    const WindowLayout layout (800, 888);
    const auto g = layout.waveGroup();
    // s = 22, p = 26, y0 = 8, R0 = 380, E = 394, h7 = 33, p7 = 39, t = 18.
    EXPECT_EQ (g.view, Rect (4, 44, 376, 54));
    // previous and next are one small pitch apart (276 + 26 = 302), with randomWave one pitch left
    // of previous at 250.
    EXPECT_EQ (g.previous, Rect (276, 8, 22, 22));
    EXPECT_EQ (g.next, Rect (302, 8, 22, 22));
    EXPECT_EQ (g.randomWave, Rect (250, 8, 22, 22));
    // reverseAndPure and autoMode step left from E by whole wider pitches: 394 − 4 × 39 = 238 and
    // 394 − 7 × 39 = 121, each 33 wide.
    EXPECT_EQ (g.reverseAndPure, Rect (394 - 4 * 39, 8, 33, 22));
    EXPECT_EQ (g.autoMode, Rect (394 - 7 * 39, 8, 33, 22));
    // The three combos share x 278 and stack at y 103, 121 and 139, one combo height of 18 apart.
    EXPECT_EQ (g.waveMode, Rect (4 + 5 * 54 + 4, 103, 100, 18));
    EXPECT_EQ (g.fadeAndMode, Rect (278, 121, 100, 18));
    EXPECT_EQ (g.modMode, Rect (278, 139, 100, 18));
    // These match the defaultRandom figures of the 800-wide table entry.
    EXPECT_EQ (g.defaultButton, Rect (332, 8, 22, 22));
    EXPECT_EQ (g.randomButton, Rect (358, 8, 22, 22));
    // No small button overlaps another.
    const Rect smalls[] = { g.randomWave, g.previous, g.next, g.defaultButton, g.randomButton };
    for (size_t i = 0; i < std::size (smalls); ++i)
        for (size_t j = i + 1; j < std::size (smalls); ++j)
            EXPECT_FALSE (smalls[i].intersects (smalls[j])) << i << " " << j;
}

TEST (WindowLayout, TopBarSplitsIntoWaveButtonsKnobsAndLogo)
{
    const WindowLayout layout (800, 888);
    // The logo ends flush with the bar's right edge (576 + 208 = 784). The wave panel buttons step
    // by 65 on the lower line at y 29 (4 + 3 × 65 = 199), while the oscillator enables use the
    // upper line and the knobs step by their own width (260 + 3 × 54 = 422).
    const auto bar = layout.topBarContent (784, 59);
    EXPECT_EQ (bar.logo, Rect (576, 0, 208, 51));
    EXPECT_EQ (bar.wavePanelButtons[0], Rect (4, 29, 57, 22));
    EXPECT_EQ (bar.wavePanelButtons[3], Rect (199, 29, 57, 22));
    EXPECT_EQ (bar.oscillatorEnables[1], Rect (69, 0, 57, 22));
    EXPECT_EQ (bar.knobs[0], Rect (260, 0, 54, 51));
    EXPECT_EQ (bar.knobs[3], Rect (422, 0, 54, 51));
    EXPECT_EQ (bar.loadDefault, Rect (500, 29, 48, 22));

    // A bar too narrow for its parts gives empty places, never negative sizes.
    const auto narrow = layout.topBarContent (230, 59);
    for (const auto& r : narrow.knobs)
        EXPECT_GE (r.getWidth(), 0);
    EXPECT_GE (narrow.loadDefault.getWidth(), 0);
    EXPECT_LE (narrow.loadDefault.getRight(), 230);
}

TEST (WindowLayout, MatrixPageColumnsAndLabels)
{
    const WindowLayout layout (800, 888);
    struct Case
    {
        int page, firstColumn;
        bool labels;
    };
    // Pages 1 to 4 each show 12 columns, so the first column is (page − 1) × 12; pages 0 and 5
    // fall back to column 0 and show no destination labels.
    for (const auto c : { Case { 1, 0, true }, Case { 2, 12, true }, Case { 4, 36, true }, Case { 0, 0, false }, Case { 5, 0, false } })
    {
        const auto m = layout.matrixPage (784, c.page);
        EXPECT_EQ (m.firstColumn, c.firstColumn) << c.page;
        EXPECT_EQ (m.destinationLabels, c.labels) << c.page;
        // field takes the absolute column, so each page's first column lands on the same
        // rectangle.
        EXPECT_EQ (m.field (0, c.firstColumn), Rect (92, 64, 47, 13)) << c.page;
    }
    const auto m = layout.matrixPage (784, 3);
    // Columns step by 56 and rows by 16, so column 35 on page 3 lands at 92 + 11 × 56 = 708 and
    // row 13 at 64 + 13 × 16 = 272. That row's bottom, 285, stays within the 291 height of the
    // tall panel at 800 wide.
    EXPECT_EQ (m.field (13, 24 + 11), Rect (92 + 11 * 56, 64 + 13 * 16, 47, 13));
    // Source labels share the row pitch (64 + 2 × 16 = 96) in a 75-wide column left of the fields;
    // destination labels share the column pitch (92 + 56 = 148), 20 above the first row.
    EXPECT_EQ (m.sourceLabel (2), Rect (8, 96, 75, 13));
    EXPECT_EQ (m.destinationLabel (1), Rect (148, 44, 47, 13));
    EXPECT_EQ (m.pageButtons[1], Rect (54, 8, 48, 22));
    EXPECT_EQ (m.reset, Rect (784 - 48, 8, 48, 22));
    // The last shown row stays inside the tall panel.
    EXPECT_LE (m.field (13, 24).getBottom(), layout.group ("MOD_MATRIX_", 1).getHeight());
}
} // namespace
