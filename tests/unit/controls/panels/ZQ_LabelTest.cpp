/*
 * Tests the modulation-matrix label. It takes its row or column from its name and seeds a theme
 * node in the MOD_LABELS section. It lights up when the shared message tree names its row or
 * column, asks for a row or column reset on double-click, paints stretched back and hover art, and
 * handles its theme menu. Labels read the hover position from the fixture's message tree and write
 * reset requests to it, while their theme settings live in nodes keyed by the label's name. The
 * LabelPage helper builds four row and four column labels on one page, so that several labels
 * react to the same message at once.
 */
#include "controls/panels/ZQ_Label.h"
#include "unit/controls/ThemeArtFixture.h"

#include <gtest/gtest.h>

namespace
{
// Four row and four column labels on a matrix page, as the editor makes them.
struct LabelPage
{
    // Row labels are named modInput_i and get true; column labels are named modOutput_i and get
    // false. Each gets its index i as the last argument.
    explicit LabelPage (ThemeArtFixture& f)
    {
        page.setSize (800, 600);
        for (int i = 0; i < 4; ++i)
        {
            rows.push_back (std::make_unique<ZQ_Label> (f.messageCarrier, f.receiveData, f.helper, "modInput_" + juce::String (i), true, i));
            columns.push_back (std::make_unique<ZQ_Label> (f.messageCarrier, f.receiveData, f.helper, "modOutput_" + juce::String (i), false, i));
            page.addAndMakeVisible (*rows.back());
            page.addAndMakeVisible (*columns.back());
            // Rows are stacked 20 pixels apart down the left edge and columns 60 pixels apart
            // along the top, so no two labels overlap.
            rows.back()->setBounds (0, 40 + 20 * i, 60, 15);
            columns.back()->setBounds (80 + 60 * i, 0, 60, 15);
        }
    }

    // Returns the indices of highlighted labels in order. It also fails the test if a highlighted
    // label's hover holder is not visible, so highlighting and hover art are checked together.
    std::vector<int> lit (const std::vector<std::unique_ptr<ZQ_Label>>& labels) const
    {
        std::vector<int> result;
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i]->isHighlighted())
            {
                EXPECT_TRUE (labels[i]->getHoverHolder().isVisible());
                result.push_back ((int) i);
            }
        return result;
    }

    juce::Component page;
    std::vector<std::unique_ptr<ZQ_Label>> rows, columns;
};
} // namespace

TEST (ZQ_Label, NamesGiveRowOrColumnAndSeedTheNode)
{
    ThemeArtFixture f;
    struct Case
    {
        const char* name;
        int row, column;
    };
    // Every label here is built with true and index 0, so the expected row and column come from
    // the name alone. A numeric suffix after modInput_ or modOutput_ gives the row or column, a
    // non-numeric suffix gives 0, and any other prefix gives -1 for both.
    for (auto c : { Case { "modOutput_12", -1, 12 }, Case { "modInput_0", 0, -1 }, Case { "modInput_27", 27, -1 }, Case { "modInput_x", 0, -1 }, Case { "other_3", -1, -1 } })
    {
        ZQ_Label label (f.messageCarrier, f.receiveData, f.helper, c.name, true, 0);
        EXPECT_EQ (label.getRow(), c.row) << c.name;
        EXPECT_EQ (label.getColumn(), c.column) << c.name;
    }

    // The first name built, modOutput_12, has its node seeded with the Standard control type and
    // with palette entries 13, 14 and 15 for back, hover and text.
    const auto first = f.section (ids::MOD_LABELS).getChildWithName ("modOutput_12");
    EXPECT_EQ (first[ids::ctrlId].toString(), "Standard");
    EXPECT_EQ (first[ids::back].toString(), "13");
    EXPECT_EQ (first[ids::backHover].toString(), "14");
    EXPECT_EQ (first[ids::text].toString(), "15");
}

TEST (ZQ_Label, HoverMovesLightTheRightRowAndColumnOnly)
{
    ThemeArtFixture f;
    LabelPage page (f);

    // Row labels follow modInput and column labels follow modOutput; each set must light exactly
    // the one label whose index matches.
    f.messageCarrier.setProperty (ids::modInput, 1, nullptr);
    f.messageCarrier.setProperty (ids::modOutput, 2, nullptr);
    EXPECT_EQ (page.lit (page.rows), std::vector<int> { 1 });
    EXPECT_EQ (page.lit (page.columns), std::vector<int> { 2 });

    // The next field: the previous row and column go dark.
    f.messageCarrier.setProperty (ids::modInput, 3, nullptr);
    f.messageCarrier.setProperty (ids::modOutput, 0, nullptr);
    EXPECT_EQ (page.lit (page.rows), std::vector<int> { 3 });
    EXPECT_EQ (page.lit (page.columns), std::vector<int> { 0 });

    // Row labels ignore modOutput; -1 clears.
    f.messageCarrier.setProperty (ids::modOutput, 3, nullptr);
    // Setting modOutput to 3 leaves row 3 as the only lit row, since row labels do not read
    // modOutput.
    EXPECT_EQ (page.lit (page.rows), std::vector<int> { 3 });
    f.messageCarrier.setProperty (ids::modInput, -1, nullptr);
    f.messageCarrier.setProperty (ids::modOutput, -1, nullptr);
    EXPECT_TRUE (page.lit (page.rows).empty());
    EXPECT_TRUE (page.lit (page.columns).empty());
}

TEST (ZQ_Label, DoubleClickAsksForItsRowOrColumnToBeReset)
{
    ThemeArtFixture f;
    LabelPage page (f);

    // Stands in for the editor: reads the ID at the moment the counter changes.
    struct Reset : juce::ValueTree::Listener
    {
        std::vector<std::pair<juce::String, int>> requests;
        // Records the kind and the ID read at the moment the trigger notifies, so a request comes
        // out right only if the label writes the ID before it changes the trigger.
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& p) override
        {
            if (p == ids::RESET_MATRIX_COL_TRIG)
                requests.push_back ({ "column", (int) t[ids::RESET_MATRIX_COL_ID] });
            if (p == ids::RESET_MATRIX_ROW_TRIG)
                requests.push_back ({ "row", (int) t[ids::RESET_MATRIX_ROW_ID] });
        }
    } reset;
    f.messageCarrier.addListener (&reset);

    auto& column2 = *page.columns[2];
    // Two double-clicks on the same column must give two requests. The trigger ends at 2, so it
    // changes on each click even though the ID stays 2.
    column2.mouseDoubleClick (mouseEventFor (column2, {}, 2));
    column2.mouseDoubleClick (mouseEventFor (column2, {}, 2));
    page.rows[0]->mouseDoubleClick (mouseEventFor (*page.rows[0], {}, 2));

    // This name has no row or column number, so the label gives -1 for both and its double-click
    // adds nothing to the expected requests.
    ZQ_Label stray (f.messageCarrier, f.receiveData, f.helper, "other", true, 5);
    stray.mouseDoubleClick (mouseEventFor (stray, {}, 2));

    // A disabled label asks for nothing.
    page.rows[1]->setEnabled (false);
    page.rows[1]->mouseDoubleClick (mouseEventFor (*page.rows[1], {}, 2));

    // Only column 2 twice and row 0 once; the stray label and the disabled label add nothing.
    const std::vector<std::pair<juce::String, int>> expected { { "column", 2 }, { "column", 2 }, { "row", 0 } };
    EXPECT_EQ (reset.requests, expected);
    EXPECT_EQ ((int) f.messageCarrier[ids::RESET_MATRIX_COL_TRIG], 2);
    // The row trigger ends at 1 after one row request, and the column trigger at 2 after two
    // column requests.
    EXPECT_EQ ((int) f.messageCarrier[ids::RESET_MATRIX_ROW_TRIG], 1);
    f.messageCarrier.removeListener (&reset);
}

TEST (ZQ_Label, BackArtFillsTheLabelAtEverySize)
{
    ThemeArtFixture f;
    // Entry 13 is the back colour and entry 14 the hover colour, matching the seeded node's back
    // and backHover.
    setEntry (f.theme, 13, 0xff323232);
    setEntry (f.theme, 14, 0xffb04a4a);
    ZQ_Label label (f.messageCarrier, f.receiveData, f.helper, "modInput_2", true, 2);

    for (auto size : { juce::Point<int> (60, 15), juce::Point<int> (150, 40) })
    {
        label.setSize (size.x, size.y);
        auto image = paintToImage (label);
        // Both corners and the top middle are sampled at both sizes, so the back art must stretch
        // to fill the label in each direction rather than keep its proportions.
        for (auto p : { juce::Point<int> (1, 1), juce::Point<int> (size.x - 2, size.y - 2), juce::Point<int> (size.x / 2, 1) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y), juce::Colour (0xff323232)) << size.toString() << " at " << p.toString();
        // Nothing beyond the label: the art is drawn within it.
        EXPECT_EQ (label.getNumChildComponents(), 2);
    }

    // Highlighted: the hover art covers the back, stretched by its holder.
    f.messageCarrier.setProperty (ids::modInput, 2, nullptr);
    // With modInput at 2 this row label is lit, and at its last size of 150 by 40 the hover colour
    // shows at both the top-left and bottom-right corners.
    auto lit = paintToImage (label);
    EXPECT_EQ (lit.getPixelAt (1, 1), juce::Colour (0xffb04a4a));
    EXPECT_EQ (lit.getPixelAt (148, 38), juce::Colour (0xffb04a4a));
}

TEST (ZQ_Label, ThemeMenuItemsAndTheirResults)
{
    ThemeArtFixture f;
    setEntry (f.theme, 2, 0xff00c000);
    ZQ_Label label (f.messageCarrier, f.receiveData, f.helper, "modOutput_4", false, 4);
    ZQ_Label other (f.messageCarrier, f.receiveData, f.helper, "modOutput_5", false, 5);
    label.setSize (60, 20);

    // Menu results encode a group and an entry. Control types start at 101, and back, hover and
    // text colours are 201, 301 and 401 plus the palette entry. So E14 is 315, 202 picks back
    // entry 1 and 416 picks text entry 15. Single-digit results are the copy, paste, lock and
    // unlock actions.
    auto entries = flattenMenu (label.buildPopupMenu());
    EXPECT_EQ (entries.front().text, "THEME");
    EXPECT_EQ (findEntry (entries, "Control Type/Narrow")->id, 101);
    EXPECT_TRUE (findEntry (entries, "Control Type/Standard")->ticked);
    EXPECT_EQ (findEntry (entries, "Hover Colour/E14")->id, 315);
    EXPECT_TRUE (findEntry (entries, "Hover Colour/E14")->ticked);
    EXPECT_FALSE (findEntry (entries, "Hover Colour/E13")->ticked);
    EXPECT_EQ (findEntry (entries, "Copy Label")->id, 7);
    EXPECT_EQ (findEntry (entries, "Paste Label")->id, 8);
    EXPECT_EQ (findEntry (entries, "Copy to All Unlocked Labels")->id, 4);
    EXPECT_EQ (findEntry (entries, "Lock This Combo")->id, 5);
    EXPECT_EQ (findEntry (entries, "Unlock All")->id, 6);

    // Hover colour entry 2: shows whenever the label is lit.
    label.handleMenuResult (303);
    EXPECT_EQ (label.getThemeNode()[ids::backHover].toString(), "2");
    f.messageCarrier.setProperty (ids::modOutput, 4, nullptr);
    EXPECT_EQ (paintToImage (label).getPixelAt (30, 10), juce::Colour (0xff00c000));

    label.handleMenuResult (202);
    label.handleMenuResult (416);
    EXPECT_EQ ((int) label.getThemeNode()[ids::back], 1);
    EXPECT_EQ ((int) label.getThemeNode()[ids::text], 15);
    // The caption's colour must be the palette colour of the chosen text entry, so a text-colour
    // result reaches the caption at once.
    EXPECT_EQ (label.getCaption().colour, f.helper->getPaletteColour (15));

    label.handleMenuResult (101);
    EXPECT_EQ (label.getThemeNode()[ids::ctrlId].toString(), "Narrow");

    // Result 5 locks this label, after which the menu item reads Unlock This Combo and is ticked.
    label.handleMenuResult (5);
    EXPECT_TRUE (findEntry (flattenMenu (label.buildPopupMenu()), "Unlock This Combo")->ticked);

    // Copy and paste between labels; copy to all unlocked skips the locked one.
    label.handleMenuResult (7);
    other.handleMenuResult (8);
    EXPECT_EQ (other.getThemeNode()[ids::backHover].toString(), "2");
    // Unlock All, sent from the other label, also clears the lock on this one.
    other.handleMenuResult (6);
    EXPECT_FALSE ((bool) label.getThemeNode()[ids::Lock]);

    // Results outside the menu's ranges (0, 3, 9, 100 and 501) change nothing, so the control type
    // stays Narrow.
    for (int ignored : { 0, 3, 9, 100, 501 })
        label.handleMenuResult (ignored);
    EXPECT_EQ (label.getThemeNode()[ids::ctrlId].toString(), "Narrow");
}
