/*
 * The window background and the OPTIONS menu. The node is the BACKGROUND section of the theme. The
 * art is redrawn in palette entry 40, whose changes are watched so the look follows the palette.
 * Menu requests are not carried out here: each one increments a counter on receiveData, and the
 * change is the signal. Choosing a background type changes the node's art set and redraws.
 */
#include "controls/panels/ZQ_Background.h"

#include "controls/ThemeHelper.h"
#include "controls/common/ControlMenu.h"
#include "controls/common/MenuIds.h"
#include "controls/common/ThemeAccess.h"
#include "controls/panels/PanelArt.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

ZQ_Background::ZQ_Background (juce::ValueTree receiveDataTree, std::shared_ptr<ThemeHelper> themeService, const juce::String& backgroundName, juce::ValueTree settingsTree)
    : receiveData (receiveDataTree)
    , theme (std::move (themeService))
    , name (backgroundName)
    , settings (settingsTree)
{
    // Created and seeded on first use; later instances share the same section.
    node = panelart::sectionNode (*theme, ids::BACKGROUND);

    // Only the entry the art is coloured with; a burst of changes (a theme load) gives one update.
    paletteListener = std::make_unique<PaletteListener> (theme->getPalette(), juce::Array<int> { backEntry }, [this]
                                                         { updateLook(); });

    // The first drawing; after this the palette listener keeps it current.
    updateLook();
}

ZQ_Background::~ZQ_Background() = default;

void ZQ_Background::updateLook()
{
    backArt = panelart::artInPaletteColour (*theme, ArtFamily::background, node, 0, backEntry);
    repaint(); // stretched over the whole area when painted
}

void ZQ_Background::paint (juce::Graphics& g)
{
    // Nothing is drawn without art or without area.
    if (backArt != nullptr && getWidth() > 0 && getHeight() > 0)
        backArt->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

juce::PopupMenu ZQ_Background::createOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("OPTIONS");
    menu.addItem (openManual, "Open Manual");
    // The tick reads HELP_ENABLE from settings; choosing the item bumps a counter on receiveData
    // instead.
    menu.addItem (helpEnabled, "Help Enabled", true, (bool) settings[ids::HELP_ENABLE]);
    menu.addSeparator();
    menu.addSectionHeader ("BACKGROUND THEME");
    menu.addSeparator();
    // Type items take IDs from menuids' control-type range, which handleMenuResult checks.
    menu.addSubMenu ("Background Type", themeaccess::controlTypeMenu (*theme, ArtFamily::background, node));
    menu.addSeparator();
    menu.addSectionHeader ("PRESET");
    menu.addItem (saveDefaultPreset, "Save Default Preset");
    menu.addItem (loadDefaultPreset, "Load Default Preset");
    menu.addSectionHeader ("THEME (DEV ONLY)");
    menu.addItem (saveDefaultTheme, "Save Default Theme");
    menu.addItem (loadDefaultTheme, "Load Default Theme");
    return menu;
}

void ZQ_Background::showOptionsMenu()
{
    showControlMenu (*this, createOptionsMenu());
}

void ZQ_Background::handleMenuResult (int result)
{
    // Each request is a distinct counter, so one request never hides another.
    switch (result)
    {
        case openManual:
            countUp (ids::OPEN_MANUAL);
            return;
        case helpEnabled:
            countUp (ids::HELP_ENABLE);
            return;
        case saveDefaultPreset:
            countUp (juce::Identifier (ids::SAVE_DEFAULT));
            return;
        case loadDefaultPreset:
            countUp (juce::Identifier (ids::LOAD_DEFAULT));
            return;
        case saveDefaultTheme:
            countUp (juce::Identifier (ids::SAVE_DEFAULT_THEME));
            return;
        case loadDefaultTheme:
            countUp (juce::Identifier (ids::LOAD_DEFAULT_THEME));
            return;
        default:
            break;
    }

    // The range test comes first, so other results never reach chooseControlType; only an accepted
    // choice rebuilds the art.
    if (result >= menuids::firstControlType && result <= menuids::lastControlType
        && themeaccess::chooseControlType (*theme, ArtFamily::background, node, result))
        updateLook();
}

void ZQ_Background::countUp (const juce::Identifier& counter)
{
    // Written back as a floating-point number; every write is a change, so every one notifies.
    receiveData.setProperty (counter, (double) StoredNumber::nextCount (receiveData[counter]), nullptr);
}

void ZQ_Background::mouseUp (const juce::MouseEvent& event)
{
    // The menu opens on release of a right press, and only while the component is enabled.
    if (isEnabled() && event.mods.isRightButtonDown())
        showOptionsMenu();
}
