#pragma once

#include <JuceHeader.h>

#include "TestFolders.h"
#include "controls/ZQ_LookAndFeel.h"
#include "processor/Identifiers.h"

// Small fixtures of the theme tests: a scratch folder, SVG files and THEME trees.
namespace themefixtures
{
// An empty folder that is deleted with the object.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (makeUniqueTestFolder ("quarnel-theme")) {}

    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/ (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};

// A 100 x 100 SVG: a full-size invisible rectangle, then the given shapes.
inline juce::String svgDocument (const juce::String& shapes)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
           "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"none\"/>"
           + shapes + "</svg>";
}

inline const juce::String redSquare = svgDocument ("<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" fill=\"#FF0000\"/>");

inline juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

// A palette of n entries: entry i is named "E<i>" and coloured 0xff000000 + i.
inline juce::ValueTree makePalette (int n)
{
    juce::ValueTree palette (ids::COLOURS);

    for (int i = 0; i < n; ++i)
    {
        juce::ValueTree entry ("c" + juce::String (i));
        entry.setProperty (ids::COLOUR, juce::Colour (0xff000000 + (juce::uint32) i).toString(), nullptr);
        entry.setProperty (ids::name, "E" + juce::String (i), nullptr);
        palette.appendChild (entry, nullptr);
    }

    return palette;
}

// A THEME tree with empty sections and a palette of n entries.
inline juce::ValueTree makeTheme (int paletteSize)
{
    juce::ValueTree theme (ids::THEME);

    for (auto* type : { "KNOB", "KNOB_DIGITAL", "BUTTON", "COMBO", "BACKGROUND", "MOD_LABELS", "WAVEFORM", "LOGO" })
        theme.appendChild (juce::ValueTree (type), nullptr);

    theme.appendChild (makePalette (paletteSize), nullptr);
    return theme;
}

// The art set names of a family, in number order, joined by the separator.
inline juce::String artSetNames (const ThemeArt& art, const juce::String& separator = ",")
{
    juce::StringArray names;

    for (const auto& [number, name] : art.getNumberMap())
        names.add (name);

    return names.joinIntoString (separator);
}

// A slider carrying knob art, as a knob's inner slider does.
class ArtSlider : public juce::Slider,
                  public KnobArtHolder
{
};
} // namespace themefixtures
