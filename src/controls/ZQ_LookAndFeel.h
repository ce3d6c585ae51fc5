#pragma once

#include <JuceHeader.h>

#include "controls/ThemeArt.h"

#include <memory>
#include <set>
#include <vector>

/*  The editor's look-and-feel. Offers:
    - the theme art of the seven control families, loaded once at construction from the theme
      set "Default Set" of the themes folder (`getArt`);
    - the palette lookup `getPaletteColour` (0xff808080 past the end of the palette);
    - knob drawing from the art a slider carries (`KnobArtHolder`), popup menu items with
      swatch icons, labels, file browser rows, button backgrounds and combo text placement.

    One per editor: the editor sets it on itself and every popup menu gets it explicitly. It is
    never made the process default, except by the standalone application through
    `makeProcessDefault`; an instance made the default that way resets the default when
    destroyed. One that never was asks nothing of the desktop when it goes: the question alone
    would create the desktop (an X connection, the screens, a settings query in a child process).
*/

// A slider that carries knob art derives from this as well: the look-and-feel turns the
// movable and pointer art about their own centres and draws back, movable and pointer fitted
// into the slider. The drawables are shared (several knobs may hold the same one); the
// look-and-feel never changes them.
class KnobArtHolder
{
public:
    virtual ~KnobArtHolder() = default;

    std::shared_ptr<const juce::Drawable> backArt, movableArt, pointerArt;
};

class ZQ_LookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Keeps the THEME tree and its palette, sets the colours of the framework's controls and
    // loads the theme art from themesFolder/"Default Set"/SVG.
    explicit ZQ_LookAndFeel (juce::ValueTree theme, const juce::File& themesFolder = {});
    ~ZQ_LookAndFeel() override;

    // Makes this the process-wide default look-and-feel (standalone application only).
    void makeProcessDefault();

    // Loads all seven families (done by the constructor): the art sets the theme names first.
    void loadThemeArt();

    // The art set names the controls of a THEME tree name (ctrlId), each once.
    static std::set<juce::String> getNamedArtSets (const juce::ValueTree& theme);

    // COLOUR of the palette entry; 0xff808080 at or past the end; transparent for a negative
    // index.
    juce::Colour getPaletteColour (int index) const;

    void setWindowHeight (int height) noexcept { windowHeight = height; }
    int getWindowHeight() const noexcept { return windowHeight; }

    ThemeArt& getArt (ArtFamily family);
    const ThemeArt& getArt (ArtFamily family) const;

    const juce::String& getThemeSetName() const noexcept { return themeSetName; }
    const juce::File& getThemesFolder() const noexcept { return themesFolder; }
    juce::ValueTree getThemeTree() const { return theme; }

    // Overrides.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file, const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*, juce::FilePreviewComponent*, juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;

    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    juce::ValueTree theme;
    juce::ValueTree palette;
    juce::File themesFolder;
    juce::String themeSetName;
    std::vector<std::unique_ptr<ThemeArt>> art;
    int windowHeight = 0;
    bool madeProcessDefault = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_LookAndFeel)
};
