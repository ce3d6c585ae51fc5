/*
 * Tests the ModeLists menu tables, each a list of text and id pairs in which positive ids are
 * choices and the heading and separator markers shape the menu. It also tests the GuiHelpers
 * routine that fills a ComboBox from such a list. The first test fixes, per list, the choices in
 * display order and the number of headings and separators. The second fixes exact texts, and the
 * third shows how the filled combo treats markers and ids it does not hold.
 */
#include "editor/ModeLists.h"
#include "editor/GuiHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct ListCase
{
    const char* name;
    // Pointer to the List member under test, read through lists.*(c.list) so one table row can
    // cover each list.
    ModeLists::List ModeLists::*list;
    int items, headings, separators;
    std::vector<int> ids; // selectable ids in list order
};

// Keeps the entries with a positive id in list order; heading and separator entries fall out here
// and are counted by countOf instead.
std::vector<int> selectableIds (const ModeLists::List& list)
{
    std::vector<int> result;
    for (const auto& item : list)
        if (item.second > 0)
            result.push_back (item.second);
    return result;
}

int countOf (const ModeLists::List& list, int id)
{
    return (int) std::count_if (list.begin(), list.end(), [id] (const auto& item)
                                { return item.second == id; });
}
} // namespace

TEST (ModeLists, EveryListHasItsItemsHeadingsSeparatorsAndIds)
{
    const ModeLists lists;
    // Ids follow menu order, not number order: in the wave mode list 8 and 7 come before 5, so a
    // list sorted by id would fail these cases.
    const ListCase cases[] = {
        { "wave mode", &ModeLists::waveMode, 9, 3, 0, { 1, 2, 8, 7, 5, 6, 9, 4, 3 } },
        { "fade mode", &ModeLists::fadeMode, 4, 1, 0, { 1, 2, 3, 4 } },
        { "filter type", &ModeLists::filterType, 6, 1, 0, { 1, 3, 7, 4, 5, 6 } },
        { "filter routing", &ModeLists::filterRouting, 9, 3, 0, { 4, 5, 1, 2, 6, 7, 8, 9, 3 } },
        { "voice fx order", &ModeLists::voiceFxOrder, 20, 1, 4, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 } },
        { "interpolation", &ModeLists::interpolation, 5, 1, 0, { 1, 2, 3, 4, 5 } },
        { "fx order", &ModeLists::fxOrder, 6, 1, 0, { 1, 2, 3, 4, 5, 6 } },
        { "unison mode", &ModeLists::unisonMode, 9, 1, 0, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { "lfo shape", &ModeLists::lfoShape, 7, 2, 0, { 1, 2, 3, 4, 5, 6, 7 } },
        { "modulator type", &ModeLists::modulatorType, 3, 1, 0, { 1, 2, 3 } },
        { "module mode", &ModeLists::oscModuleMode, 12, 3, 0, { 2, 3, 4, 5, 1, 12, 6, 7, 8, 9, 10, 11 } },
        { "module modulation", &ModeLists::oscModuleModulation, 18, 3, 2, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 } },
        { "polyphony", &ModeLists::polyphony, 14, 1, 0, { 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 24, 32, 48, 64 } },
    };

    for (const auto& c : cases)
    {
        const auto& list = lists.*(c.list);
        EXPECT_EQ (selectableIds (list), c.ids) << c.name;
        // The item count repeats the length of ids, tying each row's two figures together.
        EXPECT_EQ ((int) selectableIds (list).size(), c.items) << c.name;
        EXPECT_EQ (countOf (list, ModeLists::heading), c.headings) << c.name;
        EXPECT_EQ (countOf (list, ModeLists::separator), c.separators) << c.name;
        for (const auto& item : list)
        {
            // A separator entry must carry empty text, while headings such as "SAMPLE BASED" carry
            // the text shown.
            if (item.second == ModeLists::separator)
            {
                EXPECT_TRUE (item.first.isEmpty()) << c.name;
            }
        }
    }
}

TEST (ModeLists, TextsAreKeptExactly)
{
    const ModeLists lists;
    struct TextCase
    {
        const ModeLists::List& list;
        int id;
        const char* text;
    };
    // The trailing space in "LOFI OSC " is part of the expected text, so trimming the stored texts
    // would fail that case; for polyphony, id 64 carries the text "64".
    const TextCase cases[] = {
        { lists.waveMode, 9, "LOFI OSC " },
        { lists.waveMode, 4, "CHAIN MAP" },
        { lists.filterRouting, 6, "PRE | 1 | POST | 2" },
        { lists.voiceFxOrder, 20, "F | BD | SAT | DEC" },
        { lists.voiceFxOrder, 9, "SAT | BD | DEC | F" },
        { lists.unisonMode, 6, "MAJ 7th" },
        { lists.oscModuleModulation, 13, "RM ST TRI/SUB" },
        { lists.fxOrder, 3, "FDRP" },
        { lists.polyphony, 64, "64" },
    };
    for (const auto& c : cases)
    {
        const auto found = std::find_if (c.list.begin(), c.list.end(), [&c] (const auto& item)
                                         { return item.second == c.id; });
        ASSERT_NE (found, c.list.end()) << c.text;
        EXPECT_EQ (found->first, juce::String (c.text));
    }

    EXPECT_EQ (lists.oscModuleModulation.front(), ModeLists::Item ("OFF", 1)); // an item above the first heading
    // The wave mode list, by contrast, opens with a heading entry.
    EXPECT_EQ (lists.waveMode.front(), ModeLists::Item ("SAMPLE BASED", ModeLists::heading));
}

// The combo the widget factory fills: headings and separators are no items, an empty heading
// adds nothing, a stored id outside the list selects nothing.
TEST (ModeLists, FilledComboCountsOnlyItems)
{
    juce::ComboBox combo;
    const ModeLists lists;
    // Voice fx order has 20 choices alongside four separators and one heading, so combo index 19
    // is the last choice and holds id 20.
    GuiHelpers::fillComboItems (combo, lists.voiceFxOrder);
    EXPECT_EQ (combo.getNumItems(), 20);
    EXPECT_EQ (combo.getItemId (19), 20);
    EXPECT_EQ (combo.getItemText (19), "F | BD | SAT | DEC");

    juce::ComboBox filter;
    GuiHelpers::fillComboItems (filter, lists.filterType);
    // Filter type offers ids 1, 3, 7, 4, 5 and 6 but no 2, so selecting 2 leaves the combo at 0,
    // meaning nothing is selected.
    filter.setSelectedId (2, juce::dontSendNotification);
    EXPECT_EQ (filter.getSelectedId(), 0);

    juce::ComboBox plain;
    GuiHelpers::fillComboItems (plain, { { "", ModeLists::heading }, { "A", 1 }, { "", ModeLists::separator }, { "B", 2 } });
    int headings = 0, separators = 0, items = 0;
    // Walks the root popup menu so that headers and separators, which carry no positive id, can be
    // counted alongside the items.
    for (juce::PopupMenu::MenuItemIterator it (*plain.getRootMenu()); it.next();)
    {
        auto& item = it.getItem();
        headings += item.isSectionHeader ? 1 : 0;
        separators += item.isSeparator ? 1 : 0;
        items += item.itemID > 0 ? 1 : 0;
    }
    EXPECT_EQ (headings, 0);
    EXPECT_EQ (separators, 1);
    EXPECT_EQ (items, 2);
}
