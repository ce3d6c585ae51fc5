// Theme art: one SVG file in an art set folder of a user-writable theme set, loaded as the
// look-and-feel loads its families (as a knob's pointer, which the knob turns, or as its back,
// drawn upright: by the input's size), then recoloured and drawn as the controls draw it.

#include "FuzzSupport.h"

#include "controls/ThemeArt.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto svg = fuzzsupport::scratchFolder().getChildFile ("SVG");
    const auto set = svg.getChildFile ("Knobs").getChildFile ("Standard");
    set.createDirectory();
    const auto slot = size % 2 == 0 ? knobPointer : knobBack;
    set.getChildFile (ThemeArt::getFileNames (ArtFamily::knobs)[slot == knobPointer ? knobBack : knobPointer]).deleteFile();
    fuzzsupport::writeFile (set.getChildFile (ThemeArt::getFileNames (ArtFamily::knobs)[slot]), data, size);

    ThemeArt knobs (ArtFamily::knobs);
    knobs.load (svg);

    if (const auto* art = knobs.getDrawable (0, slot))
    {
        std::unique_ptr<juce::Drawable> copy (art->createCopy());
        copy->replaceColour (juce::Colour (0xffff0000), juce::Colour (0xff3e3842));

        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);
        copy->drawWithin (g, { 0.0f, 0.0f, 24.0f, 24.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    return 0;
}
