// The theme service: colour lookups, recolouring and the shared art cache, colour and
// root-note menus inspected without showing them, and the look commands.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "controls/ThemeHelper.h"
#include "controls/ThemeTree.h"
#include "controls/ZQ_LookAndFeel.h"
#include "controls/common/ThemeAccess.h"
#include "unit/controls/ThemeFixtures.h"

using namespace themefixtures;

namespace
{
// Builds a theme service over a fresh THEME tree and a shared look-and-feel, and keeps every part
// it was built from, so tests can change the tree or read the message carrier afterwards.
struct Service
{
    // When no themes folder is passed, the look-and-feel and the helper both use the scratch
    // folder. Members are constructed in declaration order, so scratch, theme, receiveData and
    // messageCarrier all exist before lookAndFeel and helper read them here. Reordering the fields
    // below would hand them unconstructed objects.
    explicit Service (int paletteSize = 60, const juce::File& themes = {})
        : theme (makeTheme (paletteSize)), lookAndFeel (std::make_shared<ZQ_LookAndFeel> (theme, themes == juce::File() ? scratch.get() : themes)), helper (theme, lookAndFeel, receiveData, messageCarrier, themes == juce::File() ? scratch.get() : themes)
    {
    }

    // Reads the REFRESH_THEME property that the helper writes to the message carrier. A property
    // that was never set converts to 0, so a command that asks for no refresh leaves the count at
    // 0.
    int refreshCount() const { return (int) messageCarrier[ids::REFRESH_THEME]; }

    // Declared first so that its folder exists before the initialiser list uses it. It is also
    // destroyed last, after the helper and the look-and-feel that refer to it.
    ScratchFolder scratch;
    juce::ValueTree theme;
    juce::ValueTree receiveData { ids::RECEIVE_DATA };
    juce::ValueTree messageCarrier { ids::MESSAGE_CARRIER };
    std::shared_ptr<ZQ_LookAndFeel> lookAndFeel;
    ThemeHelper helper;
};

// The fill colours of every path in a drawable, in drawing order.
void collectFills (const juce::Component& c, juce::Array<juce::uint32>& fills)
{
    // Walks the drawable's component tree depth first, and every shape adds its fill colour. For
    // an svgDocument, index 0 is the invisible full-size rectangle and the given shapes follow
    // from index 1.
    if (auto* path = dynamic_cast<const juce::DrawableShape*> (&c))
        fills.add (path->getFill().colour.getARGB());

    for (auto* child : c.getChildren())
        collectFills (*child, fills);
}

// Gathers the fills into a fresh array so that a whole result can be compared with EXPECT_EQ.
juce::Array<juce::uint32> fillsOf (const juce::Drawable& d)
{
    juce::Array<juce::uint32> fills;
    collectFills (d, fills);
    return fills;
}
} // namespace

TEST (ThemeHelper, PaletteLookupsGiveTransparentForMissingEntries)
{
    // A palette of 30 entries, so the valid indexes are 0 to 29. makePalette colours entry i as
    // 0xff000000 + i, which makes entry 29 0xff00001d.
    Service s (30);
    auto node = ThemeTree::getControlNode (s.theme, ids::KNOB, "K");

    EXPECT_EQ (s.helper.getPaletteColour (29).getARGB(), 0xff00001du);
    // Indexes past either end give fully transparent black, 0, rather than being clamped.
    EXPECT_EQ (s.helper.getPaletteColour (30).getARGB(), 0u);
    EXPECT_EQ (s.helper.getPaletteColour (-1).getARGB(), 0u);

    // A stored index outside the palette, text that is no number and a missing property all
    // resolve to palette entry 0, opaque black here, not to transparent.
    node.setProperty (ids::back, "75", nullptr);
    node.setProperty (ids::movable, "not a number", nullptr);
    node.removeProperty (ids::pointer, nullptr);
    EXPECT_EQ (s.helper.getColourFor (node, ids::back).getARGB(), 0xff000000u); // outside the palette: index 0
    // The look-and-feel has its own fallback for an index past the palette, which differs from the
    // helper's entry 0. A negative index still gives transparent.
    EXPECT_EQ (s.lookAndFeel->getPaletteColour (75).getARGB(), 0xff808080u); // the look-and-feel
    EXPECT_EQ (s.lookAndFeel->getPaletteColour (-1).getARGB(), 0u);
    EXPECT_EQ (s.helper.getColourFor (node, ids::movable).getARGB(), 0xff000000u); // index 0
    EXPECT_EQ (s.helper.getColourFor (node, ids::pointer).getARGB(), 0xff000000u); // index 0
}

// A theme file's numbers as it stored them: a colour role names an entry of the palette, or
// entry 0 where it is missing, no number or outside the palette (the colour menu then ticks
// entry 0); a lock is a number whose whole part is not 0, or "true". No stored text is read as
// an int it does not fit.
TEST (ThemeHelper, StoredRolesAndLocksOutOfRange)
{
    // Each case stores the same text as both the back role and the lock, so one string checks both
    // readings. "30" is past the 30-entry palette and maps to entry 0, yet it locks. "0.5" maps to
    // entry 0 and stays unlocked because its whole part is 0.
    Service s (30);
    auto node = ThemeTree::getControlNode (s.theme, ids::KNOB, "K");

    struct Case
    {
        const char* stored;
        int index;
        bool locked;
    };

    const Case cases[] = {
        { "3", 3, true }, { "29", 29, true }, { "0", 0, false }, { "30", 0, true }, { "-1", 0, true }, { "100000", 0, true },
        { "2147483647", 0, true }, { "-2147483648", 0, true }, { "-2147483649", 0, true }, { "1e10", 0, true }, { "0.5", 0, false },
        { "nan", 0, false }, { "inf", 0, false }, { "abc", 0, false }, { "true", 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        node.setProperty (ids::back, c.stored, nullptr);
        node.setProperty (ids::Lock, c.stored, nullptr);
        EXPECT_EQ (s.helper.getColourFor (node, ids::back).getARGB(), 0xff000000u + (juce::uint32) c.index);
        EXPECT_EQ (ThemeTree::isLocked (node), c.locked);

        int ticked = -1;
        // The colour menu is built with base ID 200, so entry i carries ID 201 + i. When the
        // selected index is not below numMenuColours, no item is ticked and ticked stays -1.
        const auto menu = themeaccess::colourMenu (s.helper, 200, node, ids::back);
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            if (item.getItem().isTicked)
                ticked = item.getItem().itemID;
        EXPECT_EQ (ticked, c.index < ThemeHelper::numMenuColours ? 201 + c.index : -1);
    }
}

TEST (ThemeHelper, LighteningMovesEachChannelTwoSeventhsToWhiteInSinglePrecision)
{
    // Each channel c becomes 255 - (255 - c) * 0.71428573f, truncated. For example, red 0x3e = 62
    // gives 255 - 193 * 0.714 = 117.14, which becomes 117 = 0x75. White stays white, and alpha is
    // kept.
    const std::pair<juce::uint32, juce::uint32> cases[] = {
        { 0xff3e3842, 0xff757078 },
        { 0x80000000, 0x80484848 }, // 255 - 255 * 0.71428573f = 72.857 -> 72, alpha kept
        { 0xffffffff, 0xffffffff },
    };

    for (const auto& [in, out] : cases)
        EXPECT_EQ (ThemeHelper::lighten (juce::Colour (in)).getARGB(), out) << std::hex << in;
}

TEST (ThemeHelper, RecolouringReplacesOnlyPureOpaqueRed)
{
    Service s;
    // A COMBO node seeded with comboBack "7", so the replaced fill takes palette entry 7,
    // 0xff000007.
    auto node = ThemeTree::getControlNode (s.theme, ids::COMBO, "C"); // comboBack = 7
    // Four candidates: pure red by name, a red one step off, pure red at half opacity, and green.
    // Only the first matches the pure opaque red passed to recolourDrawable.
    const auto art = parseSvgText (svgDocument ("<rect width=\"5\" height=\"5\" fill=\"red\"/>"
                                                "<rect width=\"5\" height=\"5\" fill=\"#FE0000\"/>"
                                                "<rect width=\"5\" height=\"5\" fill=\"#FF0000\" fill-opacity=\"0.5\"/>"
                                                "<rect width=\"5\" height=\"5\" fill=\"#00FF00\"/>"));
    ASSERT_NE (art, nullptr);
    const auto before = fillsOf (*art);

    // recolourDrawable changes the drawable it is given in place. Each call therefore works on a
    // fresh copy, and the original stays as the reference.
    auto copy = art->createCopy();
    s.helper.recolourDrawable (*copy, node, juce::Colour (0xffff0000), ids::comboBack, false);
    auto after = before;
    after.set (1, 0xff000007); // the first rect after the invisible one
    EXPECT_EQ (fillsOf (*copy), after);

    // With the last argument true, the replacement is the palette colour passed through lighten.
    s.helper.recolourDrawable (*(copy = art->createCopy()), node, juce::Colour (0xffff0000), ids::comboBack, true);
    EXPECT_EQ (fillsOf (*copy)[1], ThemeHelper::lighten (juce::Colour (0xff000007)).getARGB());
    EXPECT_EQ (fillsOf (*art), before); // the original is never touched
}

TEST (ThemeHelper, RecolouredArtIsSharedPerArtEntryAndFlagAndFollowsThePalette)
{
    Service s;
    const auto art = parseSvgText (redSquare);
    ASSERT_NE (art, nullptr);

    // The cache key is the art pointer, the palette entry and the lighten flag. The same triple
    // returns the same shared drawable, and a change of flag or entry returns a different one.
    const auto a = s.helper.getRecolouredArt (art.get(), 5, false);
    EXPECT_EQ (s.helper.getRecolouredArt (art.get(), 5, false), a);
    EXPECT_NE (s.helper.getRecolouredArt (art.get(), 5, true), a);
    EXPECT_NE (s.helper.getRecolouredArt (art.get(), 6, false), a);
    EXPECT_EQ (fillsOf (*a)[1], 0xff000005u);
    // Null art gives null rather than an empty drawable.
    EXPECT_EQ (s.helper.getRecolouredArt (nullptr, 5, false), nullptr);

    // A palette change gives a new drawable at the next request; holders of the old one keep it.
    ThemeTree::getPalette (s.theme).getChild (5).setProperty (ids::COLOUR, "ff123456", nullptr);
    // After the entry's colour changes in the tree, the next request builds a new copy. Anything
    // still holding a keeps drawing entry 5's old colour.
    const auto b = s.helper.getRecolouredArt (art.get(), 5, false);
    EXPECT_NE (b, a);
    EXPECT_EQ (fillsOf (*b)[1], 0xff123456u);
    EXPECT_EQ (fillsOf (*a)[1], 0xff000005u);
}

// Each recoloured copy is a whole copy of the art: art without pure red is shared by every
// entry, and past the copies' memory a request gets the art in its own colours.
TEST (ThemeHelper, RecolouredCopiesAreBoundedAndArtWithoutRedIsShared)
{
    Service s;
    const auto green = parseSvgText (svgDocument ("<rect width=\"5\" height=\"5\" fill=\"#00ff00\"/>"));
    ASSERT_NE (green, nullptr);
    // Green art holds no pure opaque red, so the result keeps the original fills. One drawable
    // then serves every entry and flag, including entry 6 lightened.
    const auto plain = s.helper.getRecolouredArt (green.get(), 5, false);
    EXPECT_EQ (fillsOf (*plain), fillsOf (*green));
    EXPECT_EQ (s.helper.getRecolouredArt (green.get(), 6, true), plain);

    // Red art of about a megabyte: the copies that fit are recoloured, the rest are its plain copy.
    juce::Path path;
    path.startNewSubPath (0.0f, 0.0f);

    // 40000 line segments make a single path big enough that only some of its recoloured copies
    // fit in the helper's memory budget.
    for (int i = 1; i < 40000; ++i)
        path.lineTo ((float) (i % 100), (float) (i % 7));

    juce::DrawablePath red;
    red.setPath (path);
    red.setFill (juce::Colour (0xffff0000));
    // Works out how many copies of this art fit in maxRecolouredMemory, using the same estimate
    // the helper uses. The ASSERT_LT makes sure the loop reaches entries past that limit.
    const auto fitting = (int) (ThemeHelper::maxRecolouredMemory / ThemeArt::estimateMemory (red));
    ASSERT_LT (fitting, ThemeHelper::numPaletteEntries);

    for (int entry = 0; entry < ThemeHelper::numPaletteEntries; ++entry)
    {
        // Requests run in entry order, so entries 0 to fitting - 1 are recoloured to their palette
        // colours and every later entry gets the plain copy, still red. The repeated request
        // checks that each result is cached, whether recoloured or not.
        const auto copy = s.helper.getRecolouredArt (&red, entry, false);
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (fillsOf (*copy)[0], entry < fitting ? s.helper.getPaletteColour (entry).getARGB() : 0xffff0000u) << entry;
        EXPECT_EQ (s.helper.getRecolouredArt (&red, entry, false), copy) << entry;
    }
}

TEST (ThemeHelper, ThemedArtResolvesTheNodesArtSetAndNeverIndexesPastTheTables)
{
    ScratchFolder themes;
    // Two art sets of the combos family, Plain and Standard, each with a BackCombo drawable. The
    // test takes Plain as set 0 and Standard as set 1.
    writeFile (themes / "Default Set/SVG/Combos/Plain/BackCombo.svg", svgDocument ("<rect width=\"5\" height=\"5\" fill=\"red\"/>"));
    writeFile (themes / "Default Set/SVG/Combos/Standard/BackCombo.svg", svgDocument ("<circle cx=\"5\" cy=\"5\" r=\"5\" fill=\"red\"/>"));
    Service s (60, themes.get());
    auto node = ThemeTree::getControlNode (s.theme, ids::COMBO, "C");

    const auto* standard = s.lookAndFeel->getArt (ArtFamily::combos).getDrawable (1, 0);
    const auto* plain = s.lookAndFeel->getArt (ArtFamily::combos).getDrawable (0, 0);
    ASSERT_NE (standard, nullptr);

    // A fresh COMBO node's ctrlId is seeded "Standard", which names set 1. getThemedArt then
    // returns the same cached drawable as recolouring that set's slot-0 art with comboBack's entry
    // 7.
    EXPECT_EQ (s.helper.resolveArtSet (ArtFamily::combos, node), 1);
    EXPECT_EQ (s.helper.getThemedArt (ArtFamily::combos, node, 0, ids::comboBack, false), s.helper.getRecolouredArt (standard, 7, false));

    // A ctrlId that names no loaded set falls back to set 0.
    node.setProperty (ids::ctrlId, "Missing", nullptr);
    EXPECT_EQ (s.helper.resolveArtSet (ArtFamily::combos, node), 0);
    EXPECT_EQ (s.helper.getThemedArt (ArtFamily::combos, node, 0, ids::comboBack, false), s.helper.getRecolouredArt (plain, 7, false));

    // Slots and families without art give nothing.
    EXPECT_EQ (s.helper.getThemedArt (ArtFamily::combos, node, 3, ids::comboBack, false), nullptr);
    EXPECT_EQ (s.helper.getThemedArt (ArtFamily::knobs, node, knobPointer, ids::pointer, false), nullptr);
    EXPECT_EQ (s.helper.resolveArtSet (ArtFamily::knobs, node), 0);
}

// A second art load frees the drawables and makes new ones, maybe at the old addresses: what
// the service hands out afterwards is recoloured from the new art, never from the old.
TEST (ThemeHelper, RecolouredArtFollowsAnArtLoad)
{
    ScratchFolder themes;
    // A single Plain set whose BackCombo holds a red rectangle and a small mark rectangle. The
    // mark's colour, at fills index 2 after the invisible rectangle and the red one, tells which
    // load a drawable came from.
    const auto file = themes / "Default Set/SVG/Combos/Plain/BackCombo.svg";
    const auto artWithMark = [] (const char* mark)
    { return svgDocument ("<rect width=\"5\" height=\"5\" fill=\"red\"/><rect width=\"2\" height=\"2\" fill=\"" + juce::String (mark) + "\"/>"); };
    writeFile (file, artWithMark ("#000001"));
    Service s (60, themes.get());
    auto node = ThemeTree::getControlNode (s.theme, ids::COMBO, "C");

    const auto before = s.helper.getThemedArt (ArtFamily::combos, node, 0, ids::comboBack, false);
    ASSERT_NE (before, nullptr);

    EXPECT_EQ (fillsOf (*before)[2], 0xff000001u);

    // Each load's mark differs from the one before, so a copy left over from the previous load
    // would show the wrong mark.
    for (auto mark : { 0xff000002u, 0xff000003u, 0xff000001u })
    {
        // Turns the mark into "#" and six hex digits, padding so that 0xff000002 becomes
        // "#000002".
        writeFile (file, artWithMark (("#" + juce::String::toHexString ((int) (mark & 0xffffff)).paddedLeft ('0', 6)).toRawUTF8()));
        // Reloading frees the old drawables, and the new ones may reuse their addresses.
        s.lookAndFeel->loadThemeArt();

        const auto after = s.helper.getThemedArt (ArtFamily::combos, node, 0, ids::comboBack, false);
        ASSERT_NE (after, nullptr);
        EXPECT_EQ (fillsOf (*after)[2], mark);
        // After each reload the new copy is cached again, so a second request returns the same
        // pointer.
        EXPECT_EQ (s.helper.getThemedArt (ArtFamily::combos, node, 0, ids::comboBack, false), after); // shared again
    }
}

TEST (ThemeHelper, ColourMenuListsTheFirst28EntriesWithSwatchesAndTicksTheCurrentOne)
{
    // Pairs of the current item ID and the entry that should be ticked. ID 204 ticks entry 3, and
    // ID 228 ticks entry 27, the last one listed. ID 241 names entry 40, which is not listed, and
    // 0 names none, so both tick nothing.
    const std::pair<int, int> cases[] = { { 201 + 3, 3 }, { 201 + 27, 27 }, { 201 + 40, -1 }, { 0, -1 } };

    for (const auto& [currentId, tickedEntry] : cases)
    {
        // A fresh service for each case, so nothing built in one case carries into the next.
        Service s;
        juce::PopupMenu menu;
        s.helper.addColourMenuItems (menu, 200, currentId);

        int count = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            const int i = count++;
            EXPECT_EQ (item.itemID, 201 + i);
            EXPECT_EQ (item.text, "E" + juce::String (i));
            EXPECT_TRUE (item.isEnabled);
            EXPECT_EQ (item.isTicked, i == tickedEntry) << currentId << " " << i;
            ASSERT_NE (item.image, nullptr);
            // A swatch may hold other fills besides the entry's colour, so only containment is
            // checked.
            EXPECT_TRUE (fillsOf (*item.image).contains (0xff000000u + (juce::uint32) i)) << i;
        }

        // The palette has 60 entries, but only 28 are listed.
        EXPECT_EQ (count, 28);
    }
}

TEST (ThemeHelper, SwatchesComeFromTheTemplateReadOnceOrFromAPlainSquare)
{
    // No template: one red-made square per entry.
    {
        Service s;
        // Without a template file, each swatch is a single square in the entry's colour, so entry
        // 59 is 0xff00003b. Entry 60 is past the 60-entry palette and gives null.
        ASSERT_NE (s.helper.getSwatch (59), nullptr);
        EXPECT_EQ (fillsOf (*s.helper.getSwatch (59)), juce::Array<juce::uint32> { 0xff00003b });
        EXPECT_EQ (s.helper.getSwatch (60), nullptr);
    }

    // A template: its red becomes the entry's colour, its other colours stay. It is read once,
    // so a later change of the file does not reach the menus.
    ScratchFolder themes;
    const auto templateFile = writeFile (themes / "thumbTemplate.svg", svgDocument ("<rect width=\"33\" height=\"33\" fill=\"red\"/><rect width=\"3\" height=\"3\" fill=\"#0000FF\"/>"));
    Service s (60, themes.get());
    // The template is deleted right after construction. The swatches below still show its blue, so
    // it was read while the service was built.
    templateFile.deleteFile();

    juce::PopupMenu menu;
    // Base ID 300 with current ID 0, so nothing is ticked. The second item is entry 1, whose
    // swatch has 0xff000001 in place of red and keeps the template's blue.
    s.helper.addColourMenuItems (menu, 300, 0);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next() && it.next());
    EXPECT_TRUE (fillsOf (*it.getItem().image).contains (0xff000001u));
    EXPECT_TRUE (fillsOf (*it.getItem().image).contains (0xff0000ffu));

    // The swatches follow the palette when a menu is built.
    ThemeTree::getPalette (s.theme).getChild (1).setProperty (ids::COLOUR, "ffabcdef", nullptr);
    // The palette change reaches the next menu that is built, so swatches are recoloured on each
    // build rather than kept from the first.
    juce::PopupMenu again;
    s.helper.addColourMenuItems (again, 300, 0);
    juce::PopupMenu::MenuItemIterator second (again);
    ASSERT_TRUE (second.next() && second.next());
    EXPECT_TRUE (fillsOf (*second.getItem().image).contains (0xffabcdefu));

    // A template every menu's copies of which would hold too much: the plain square.
    ScratchFolder heavy;
    // One hundred grouped red squares push the template's estimated size past
    // maxSwatchTemplateMemory, as the assertion below confirms.
    writeFile (heavy / "thumbTemplate.svg", svgDocument (juce::String::repeatedString ("<g><rect width=\"33\" height=\"33\" fill=\"red\"/></g>", 100)));
    Service plain (60, heavy.get());
    ASSERT_GT (ThemeArt::estimateMemory (*parseSvgFile (heavy / "thumbTemplate.svg")), ThemeHelper::maxSwatchTemplateMemory);
    // Past that limit the template is not used, and entry 1's swatch is the single plain square.
    EXPECT_EQ (fillsOf (*plain.helper.getSwatch (1)), juce::Array<juce::uint32> { 0xff000001 });
}

TEST (ThemeHelper, RootNoteMenuNamesNotesInGroupsOfTwelve)
{
    Service s;
    juce::PopupMenu menu;
    // Base ID 1000 with current ID 1069, so item IDs are 1000 plus the note number, and note 69 is
    // the one ticked.
    s.helper.addRootNoteMenuItems (menu, 1000 + 69);

    std::map<int, std::pair<juce::String, bool>> items;
    int separators = 0;

    // Separators are counted apart from the items. Notes are keyed by ID so that the checks below
    // can pick any note directly.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().isSeparator)
            ++separators;
        else
            items[it.getItem().itemID] = { it.getItem().text, it.getItem().isTicked };
    }

    // Notes 0 to 127 make 128 items in eleven groups, the last holding only 120 to 127, so ten
    // separators lie between the groups.
    EXPECT_EQ (items.size(), 128u);
    EXPECT_EQ (separators, 10); // none at the top of the empty menu
    // Each label is the number, three spaces, a dash, two spaces and the note name. Note 60 is C
    // and note 69 is A.
    EXPECT_EQ (items[1069], std::make_pair (juce::String ("69   -  A"), true));
    EXPECT_EQ (items[1070].first, "70   -  A#");
    EXPECT_EQ (items[1071].first, "71   -  B");
    EXPECT_EQ (items[1060], std::make_pair (juce::String ("60   -  C"), false));
    EXPECT_EQ (items[1127].first, "127   -  G");
}

TEST (ThemeHelper, LookCommands)
{
    // Each case runs one command on a fresh service. It then lists the resulting
    // "Lock/ctrlId/back" of the three KNOB nodes and of the KNOB_DIGITAL node, and the number of
    // refreshes requested.
    struct Case
    {
        const char* what;
        std::function<void (ThemeHelper&, juce::ValueTree& theme)> command;
        // After the command: A, B, C (locked) of KNOB and the digital field D, and the count.
        const char* a;
        const char* b;
        const char* c;
        const char* d;
        int refreshes;
    };

    const auto knob = [] (juce::ValueTree& theme, const char* name)
    { return ThemeTree::getSection (theme, ids::KNOB).getChildWithName (name); };

    // Pasting needs a look copied from the same section and kind, and it carries the lock along.
    // In every case shown, copy to all unlocked writes the source's look, lock included, onto the
    // unlocked nodes and requests one refresh, even when nothing changes or the section is
    // missing. Unlock all clears the locks without requesting a refresh.
    const Case cases[] = {
        { "paste onto a knob of the same kind",
          [] (ThemeHelper& h, juce::ValueTree&)
          { h.copyControlLook (ids::KNOB, "A", 0); h.pasteControlLook (ids::KNOB, "B", 0); },
          "1/Crinkly/22",
          "1/Crinkly/22",
          "1/Digi/9",
          "0/Standard/5",
          1 },
        { "paste with an empty clipboard",
          [] (ThemeHelper& h, juce::ValueTree&)
          { h.pasteControlLook (ids::KNOB, "B", 0); },
          "1/Crinkly/22",
          "0/Standard/0",
          "1/Digi/9",
          "0/Standard/5",
          0 },
        { "paste onto another kind",
          [] (ThemeHelper& h, juce::ValueTree&)
          { h.copyControlLook (ids::KNOB, "A", 0); h.pasteControlLook (ids::KNOB, "B", 1); },
          "1/Crinkly/22",
          "0/Standard/0",
          "1/Digi/9",
          "0/Standard/5",
          0 },
        { "paste onto another section",
          [] (ThemeHelper& h, juce::ValueTree&)
          { h.copyControlLook (ids::KNOB, "A", 0); h.pasteControlLook (ids::KNOB_DIGITAL, "D", 0); },
          "1/Crinkly/22",
          "0/Standard/0",
          "1/Digi/9",
          "0/Standard/5",
          0 },
        { "copy to all unlocked from a locked source",
          [knob] (ThemeHelper& h, juce::ValueTree& t)
          { h.copyToAllUnlocked (ids::KNOB, knob (t, "A")); },
          "1/Crinkly/22",
          "1/Crinkly/22",
          "1/Digi/9",
          "0/Standard/5",
          1 },
        { "copy to all unlocked from an unlocked source",
          [knob] (ThemeHelper& h, juce::ValueTree& t)
          { h.copyToAllUnlocked (ids::KNOB, knob (t, "B")); },
          "1/Crinkly/22",
          "0/Standard/0",
          "1/Digi/9",
          "0/Standard/5",
          1 },
        { "copy to all unlocked of a missing section",
          [knob] (ThemeHelper& h, juce::ValueTree& t)
          { h.copyToAllUnlocked (ids::LOGO, knob (t, "A")); },
          "1/Crinkly/22",
          "0/Standard/0",
          "1/Digi/9",
          "0/Standard/5",
          1 },
        { "unlock all, then copy to all unlocked",
          [knob] (ThemeHelper& h, juce::ValueTree& t)
          { h.unlockAll (ids::KNOB); h.copyToAllUnlocked (ids::KNOB, knob (t, "C")); },
          "0/Digi/9",
          "0/Digi/9",
          "0/Digi/9",
          "0/Standard/5",
          1 },
        { "unlock all",
          [] (ThemeHelper& h, juce::ValueTree&)
          { h.unlockAll (ids::KNOB); },
          "0/Crinkly/22",
          "0/Standard/0",
          "0/Digi/9",
          "0/Standard/5",
          0 },
    };

    for (const auto& c : cases)
    {
        Service s;
        // LOGO is removed so that the missing-section case really finds no section.
        s.theme.removeChild (s.theme.getChildWithName (ids::LOGO), nullptr);
        auto a = ThemeTree::getControlNode (s.theme, ids::KNOB, "A");
        a.setProperty (ids::Lock, "1", nullptr);
        a.setProperty (ids::ctrlId, "Crinkly", nullptr);
        a.setProperty (ids::back, "22", nullptr);
        a.setProperty ("onlyA", "x", nullptr);
        // B and C are created after A, the section's first node, and can start with A's
        // properties. Every property they should not share is therefore set or removed here.
        auto b = ThemeTree::getControlNode (s.theme, ids::KNOB, "B");
        b.setProperty (ids::Lock, "0", nullptr);
        b.setProperty (ids::ctrlId, "Standard", nullptr);
        b.setProperty (ids::back, "0", nullptr);
        b.removeProperty ("onlyA", nullptr);
        b.setProperty ("onlyB", "y", nullptr);
        auto cNode = ThemeTree::getControlNode (s.theme, ids::KNOB, "C");
        for (auto [key, value] : { std::pair<const char*, const char*> { "Lock", "1" }, { "ctrlId", "Digi" }, { "back", "9" } })
            cNode.setProperty (key, value, nullptr);
        cNode.removeProperty ("onlyA", nullptr);
        // D lives in KNOB_DIGITAL and keeps its seeded look, which no command may change.
        auto d = ThemeTree::getControlNode (s.theme, ids::KNOB_DIGITAL, "D");

        c.command (s.helper, s.theme);

        // Formats a node as its lock, ctrlId and back joined by "/", to match the expected
        // strings.
        const auto look = [] (const juce::ValueTree& n)
        { return n[ids::Lock].toString() + "/" + n[ids::ctrlId].toString() + "/" + n[ids::back].toString(); };
        EXPECT_EQ (look (a), c.a) << c.what;
        EXPECT_EQ (look (b), c.b) << c.what;
        EXPECT_EQ (look (cNode), c.c) << c.what;
        EXPECT_EQ (look (d), c.d) << c.what;
        EXPECT_EQ (s.refreshCount(), c.refreshes) << c.what;
        // A paste or a copy merges into the target and leaves the target's own extra properties in
        // place.
        EXPECT_EQ (b["onlyB"].toString(), "y") << c.what; // properties only the target has stay
    }
}
