#pragma once

// A small theme for control tests: a palette of 60 entries (entry i coloured 0xff000000 + i), a themes folder with one
// or two art sets per family (pure red shapes), the look-and-feel and theme service over them,
// the two request trees, and a 1000 x 600 window the controls sit in. Mouse events are injected
// through the window's peer, as the windowing system would deliver them.

#include "TestFolders.h"
#include "controls/ThemeHelper.h"
#include "controls/ZQ_LookAndFeel.h"
#include "processor/Identifiers.h"
#include "unit/controls/ThemeFixtures.h"

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <memory>

class ControlsFixture : public ::testing::Test
{
public:
    static juce::Colour paletteColour (int index) { return juce::Colour (0xff000000u + (juce::uint32) index); }

    ControlsFixture()
    {
        themes = makeUniqueTestFolder ("quarnel-controls");
        writeArt ("Knobs", "Standard", { "Movable.svg", "Back.svg", "BackCentered.svg", "Pointer.svg", "LabelBack.svg" });
        writeArt ("Knobs", "Crinkly", { "Movable.svg", "Back.svg", "BackCentered.svg", "Pointer.svg", "LabelBack.svg" });
        writeArt ("Buttons", "Standard Large", { "BackgroundOff.svg", "BackgroundOn.svg" });
        writeArt ("Buttons", "Standard Small", { "BackgroundOff.svg", "BackgroundOn.svg" });
        writeArt ("Combos", "Standard", { "BackCombo.svg" });
        writeArt ("Combos", "Plain Large", { "BackCombo.svg" });
        writeArt ("DigitalKnob", "Standard", { "Back.svg" });

        theme = themefixtures::makeTheme (60);
        lookAndFeel = std::make_shared<ZQ_LookAndFeel> (theme, themes);
        service = std::make_shared<ThemeHelper> (theme, lookAndFeel, receiveData, messageCarrier, themes);
        window.setLookAndFeel (lookAndFeel.get());
        window.setBounds (0, 0, 1000, 600);
    }

    ~ControlsFixture() override
    {
        juce::ModifierKeys::currentModifiers = {};
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        window.setLookAndFeel (nullptr);
        if (window.isOnDesktop())
            window.removeFromDesktop();
        themes.deleteRecursively();
    }

    // Puts the window on the desktop so events can be injected through its peer.
    void showWindow()
    {
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // One mouse event at a window position. A press is a change of buttons; times advance by a
    // second per press so no two presses make a double-click.
    void inject (juce::Point<int> position, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        if (mods.isAnyMouseButtonDown())
            time += 1000;
        else
            time += 10;
        // The windowing layer keeps the keys here; events take their keys from it.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    void click (juce::Point<int> position, juce::ModifierKeys keys = {}, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        inject (position, keys);
        inject (position, keys.withFlags (button));
        inject (position, keys);
    }

    // Press at `from`, move to `to` in steps, release there.
    void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys keys = {})
    {
        inject (from, keys);
        const auto held = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
        inject (from, held);
        for (int i = 1; i <= 4; ++i)
            inject (from + (to - from) * i / 4, held);
        inject (to, keys);
    }

    static int desktopComponents() { return juce::Desktop::getInstance().getNumComponents(); }

    juce::File themes;
    juce::ValueTree theme;
    juce::ValueTree messageCarrier { ids::MESSAGE_CARRIER }, receiveData { ids::RECEIVE_DATA };
    std::shared_ptr<ZQ_LookAndFeel> lookAndFeel;
    std::shared_ptr<ThemeHelper> service;
    juce::Component window;

private:
    void writeArt (const juce::String& family, const juce::String& set, std::initializer_list<const char*> files)
    {
        const auto folder = themes.getChildFile (ids::DEFAULT_SET_NAME).getChildFile ("SVG").getChildFile (family).getChildFile (set);
        for (auto* file : files)
            themefixtures::writeFile (folder.getChildFile (file), themefixtures::redSquare);
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};

// Items of a built menu, walked without showing it.
struct MenuLine
{
    int id;
    juce::String text;
    bool separator, header, ticked;
    const juce::PopupMenu* subMenu;
};

inline std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.itemID, item.text, item.isSeparator, item.isSectionHeader, item.isTicked, item.subMenu.get() });
    }
    return lines;
}

// The menu's lines as one text ("-" a separator, "#" a header, ">" a submenu, "*" ticked), to
// compare a whole menu against its table at once.
inline juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (const auto& line : linesOf (menu))
    {
        if (line.separator)
            parts.add ("-");
        else if (line.header)
            parts.add ("#" + line.text);
        else if (line.subMenu != nullptr)
            parts.add (">" + line.text);
        else
            parts.add (juce::String (line.id) + " " + line.text + (line.ticked ? "*" : ""));
    }
    return parts.joinIntoString ("|");
}

inline const juce::PopupMenu* subMenuNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (const auto& line : linesOf (menu))
        if (line.subMenu != nullptr && line.text == text)
            return line.subMenu;
    return nullptr;
}
