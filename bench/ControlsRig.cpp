/*
 * Sets up an editor-sized parent with a theme, look-and-feel and ThemeHelper, then fills it with
 * knobs or modulation-matrix fields and paints it into an offscreen image. The factory themes are
 * unpacked into a scratch folder, and a 60-colour palette is added to the theme. Each control is
 * held as a shared pointer in knobs or fields and is also a child of parent. clear empties both,
 * so a rig can be built and cleared repeatedly.
 */
#include "ControlsRig.h"

#include "controls/ThemeHelper.h"
#include "controls/ThemeTree.h"
#include "controls/ZQ_LookAndFeel.h"
#include "controls/digital/ZQ_SliderDigital.h"
#include "controls/knob/ZQ_Slider.h"
#include "processor/FactoryContent.h"
#include "processor/Identifiers.h"

namespace benchsupport
{
namespace
{
    // The factory theme set the program carries, unpacked as a first run installs it.
    juce::File unpackCarriedThemes (const juce::File& into)
    {
        const auto archive = FactoryContent::find ("Themes.zip");
        // The stream reads the archive in place without copying it, and the ZipFile takes
        // ownership of the stream.
        juce::ZipFile zip (new juce::MemoryInputStream (archive.data, archive.size, false), true);
        zip.uncompressTo (into);
        return into.getChildFile ("Themes");
    }
} // namespace

ControlsRig::ControlsRig()
    : theme (ids::THEME), messageCarrier (ids::MESSAGE_CARRIER), receiveData (ids::RECEIVE_DATA)
{
    // A nonexistent child name keeps runs running at the same time from sharing one scratch
    // folder.
    scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quarnel-controls-bench", "", false);
    scratch.createDirectory();
    const auto themes = unpackCarriedThemes (scratch);

    ThemeTree::ensureSections (theme);
    auto palette = ThemeTree::getPalette (theme);
    for (int i = 0; i < 60; ++i)
    {
        juce::ValueTree entry ("COLOUR_" + juce::String (i));
        // Each colour is i times 0x030507 with full alpha, so i=2 gives ff060a0e. With i at most
        // 59, the product stays below 24 bits and never reaches the alpha byte.
        entry.setProperty (ids::COLOUR, juce::Colour (0xff000000u | (juce::uint32) (i * 0x030507)).toString(), nullptr);
        entry.setProperty (ids::name, juce::String (i), nullptr);
        palette.appendChild (entry, nullptr);
    }

    // Made before the service, which takes the look-and-feel as an argument.
    lookAndFeel = std::make_shared<ZQ_LookAndFeel> (theme, themes);
    service = std::make_shared<ThemeHelper> (theme, lookAndFeel, receiveData, messageCarrier, themes);
    parent.setLookAndFeel (lookAndFeel.get());
    parent.setBounds (0, 0, 1400, 900);
    canvas = juce::Image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
}

ControlsRig::~ControlsRig()
{
    // Controls go first, then the look-and-feel is detached from parent before the service and
    // look-and-feel are released.
    clear();
    parent.setLookAndFeel (nullptr);
    service.reset();
    lookAndFeel.reset();
    scratch.deleteRecursively();
}

void ControlsRig::buildKnobs (int count)
{
    // At 76 by 98 pixel pitch, the last of 162 knobs sits at column 17, row 8, at (1292, 784), and
    // its bottom edge at 878 stays inside the 1400 by 900 parent.
    const int columns = 18;
    for (int i = 0; i < count; ++i)
    {
        const auto id = "KNOB_" + juce::String (i);
        auto knob = std::make_shared<ZQ_Slider> (messageCarrier, receiveData, id, service);
        knob->getInnerSlider().setName (id);
        knob->getInnerSlider().setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->getInnerSlider().setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->setDragDistances (200, 1600);
        knob->setParameterId (id);
        knob->setDisplayName ("Knob " + juce::String (i));
        parent.addAndMakeVisible (*knob);
        knob->setBounds ((i % columns) * 76, (i / columns) * 98, 72, 94);
        knobs.push_back (std::move (knob));
    }
}

void ControlsRig::buildDigitalFields (int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The 72 columns are laid out in three blocks of 24, stacked 28 rows apart. Field 2015 is
        // row 27, column 71, drawn at x 23*58=1334 and y (27+56)*10=830.
        const auto row = i / 72, column = i % 72;
        auto field = std::make_shared<ZQ_SliderDigital> (messageCarrier, receiveData, "MATRIX_" + juce::String (row) + "_" + juce::String (column), service, column, row);
        field->getSlider().setSliderStyle (juce::Slider::RotaryVerticalDrag);
        field->getSlider().setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        field->getSlider().setRange (-1.0, 1.0);
        field->setDragDistances (1200, 9600);
        field->setDisplayName ("Modulation Amount");
        field->setSourceAndDestination ("SOURCE " + juce::String (row), "DESTINATION " + juce::String (column));
        parent.addAndMakeVisible (*field);
        field->setBounds ((column % 24) * 58, (row + 28 * (column / 24)) * 10, 56, 9);
        fields.push_back (std::move (field));
    }
}

void ControlsRig::clear()
{
    parent.setVisible (false);
    // Children are detached before the vectors drop the last shared pointers, so parent never
    // holds a destroyed component.
    parent.removeAllChildren();
    knobs.clear();
    fields.clear();
    parent.setVisible (true);
}

void ControlsRig::paint()
{
    // The canvas is reused and not cleared, so each paint draws over the previous one.
    juce::Graphics g (canvas);
    parent.paintEntireComponent (g, false);
}
} // namespace benchsupport
