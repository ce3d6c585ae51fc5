#pragma once

#include "TestFolders.h"
#include "controls/ThemeHelper.h"
#include "controls/ZQ_LookAndFeel.h"
#include "unit/controls/ControlsFixture.h"
#include "unit/controls/PaletteFixture.h"

// A themes folder with small art sets (each drawing a red rectangle over its whole canvas,
// `width` x `height` units), a THEME tree inside a settings tree, and the editor's
// look-and-feel and theme service on them.
struct ThemeArtFixture
{
    explicit ThemeArtFixture (int paletteSize = 60)
    {
        themesFolder = makeUniqueTestFolder ("quarnel-panels");
        writeArt ("ModLabels", "Standard", "Back.svg", 100, 20);
        writeArt ("ModLabels", "Standard", "backHover.svg", 100, 20);
        writeArt ("ModLabels", "Narrow", "back.svg", 40, 20);
        writeArt ("ModLabels", "Narrow", "BackHover.svg", 40, 20);
        writeArt ("Background", "Standard", "Back.svg", 400, 300);
        writeArt ("Background", "Striped", "Back.svg", 200, 100);
        writeArt ("Logo", "Kefa", "Logo.svg", 300, 100);
        writeArt ("Logo", "Standard", "Logo.svg", 200, 50);
        writeArt ("Buttons", "Standard Large", "BackgroundOff.svg", 50, 50);
        writeArt ("Buttons", "Standard Large", "BackgroundOn.svg", 50, 50);

        settings = juce::ValueTree (ids::DATA);
        settings.setProperty (ids::HELP_ENABLE, 1, nullptr);
        theme = makeTheme (paletteSize);
        settings.appendChild (theme, nullptr);
        receiveData = juce::ValueTree (ids::RECEIVE_DATA);
        messageCarrier = juce::ValueTree (ids::MESSAGE_CARRIER);

        lookAndFeel = std::make_shared<ZQ_LookAndFeel> (theme, themesFolder);
        helper = std::make_shared<ThemeHelper> (theme, lookAndFeel, receiveData, messageCarrier, themesFolder);
    }

    ~ThemeArtFixture()
    {
        helper.reset();
        lookAndFeel.reset();
        themesFolder.deleteRecursively();
    }

    void writeArt (const juce::String& family, const juce::String& set, const juce::String& file, int width, int height)
    {
        // No invisible frame: the red rectangle is the whole canvas, so the art's bounds are too.
        const auto size = " width=\"" + juce::String (width) + "\" height=\"" + juce::String (height) + "\"";
        themefixtures::writeFile (themesFolder.getChildFile (ids::DEFAULT_SET_NAME).getChildFile ("SVG").getChildFile (family).getChildFile (set).getChildFile (file),
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\"" + size + " viewBox=\"0 0 " + juce::String (width) + " " + juce::String (height)
                                      + "\"><rect x=\"0\" y=\"0\"" + size + " fill=\"#ff0000\"/></svg>");
    }

    juce::ValueTree section (const juce::Identifier& type) { return theme.getChildWithName (type); }

    juce::File themesFolder;
    juce::ValueTree settings, theme, receiveData, messageCarrier;
    std::shared_ptr<ZQ_LookAndFeel> lookAndFeel;
    std::shared_ptr<ThemeHelper> helper;
};

// The ids, texts and ticks of a built menu, walked without showing it; sub-menu items follow
// their sub-menu's entry, prefixed with its name and "/".
struct MenuEntry
{
    int id;
    juce::String text;
    bool ticked, header, separator;
};

inline std::vector<MenuEntry> flattenMenu (const juce::PopupMenu& menu, const juce::String& prefix = {})
{
    std::vector<MenuEntry> entries;
    for (const auto& line : linesOf (menu))
    {
        entries.push_back ({ line.id, prefix + line.text, line.ticked, line.header, line.separator });
        if (line.subMenu != nullptr)
            for (auto& sub : flattenMenu (*line.subMenu, prefix + line.text + "/"))
                entries.push_back (sub);
    }
    return entries;
}

inline const MenuEntry* findEntry (const std::vector<MenuEntry>& entries, const juce::String& text)
{
    for (auto& e : entries)
        if (e.text == text)
            return &e;
    return nullptr;
}

// Counts the property changes a tree reports, per property.
struct ChangeCounter : juce::ValueTree::Listener
{
    explicit ChangeCounter (juce::ValueTree t)
        : tree (t) { tree.addListener (this); }
    ~ChangeCounter() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override { ++counts[property.toString()]; }
    int operator[] (const juce::String& property) const
    {
        auto it = counts.find (property);
        return it == counts.end() ? 0 : it->second;
    }

    juce::ValueTree tree;
    std::map<juce::String, int> counts;
};
