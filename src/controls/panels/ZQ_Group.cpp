/*
 * A themed section frame: a rounded panel with a title, plus two momentary buttons that reset or
 * randomise the section. frameFor computes every size from the parent height alone. Paint stores
 * the title sizes it used. The buttons write the section number to trigger properties on
 * receiveData. Three palette entries colour the frame, and a listener repaints when they change.
 */
#include "controls/panels/ZQ_Group.h"

#include "controls/ThemeHelper.h"
#include "controls/ThemeTree.h"
#include "controls/button/ZQ_Button.h"
#include "processor/Identifiers.h"

ZQ_Group::Frame ZQ_Group::frameFor (int w, int h, int parentHeight)
{
    Frame f;
    // Title height is 4% of the reference height. Parent 800 gives 32: title area 35.2, corner
    // 6.4, border 1.28, font 14.4. For a 300×200 group the frame is {1, 32, 298, 166}.
    f.titleHeight = (int) ((double) parentHeight * 0.04);
    const auto t = (float) f.titleHeight;
    f.titleArea = t * 1.1f;
    f.frame = { 1.0f, t, (float) juce::jmax (0, w - 2), (float) juce::jmax (0, h - 2) - t };
    f.cornerSize = t * 0.2f;
    f.borderThickness = t * 0.04f;
    f.fontHeight = t * 0.45f;
    f.titleBox = { 1, 0, w, (int) f.titleArea };
    return f;
}

ZQ_Group::ZQ_Group (juce::ValueTree receiveDataTree, int sectionNumber, std::shared_ptr<ThemeHelper> themeService, const juce::String& groupName)
    : juce::GroupComponent ({}, {})
    , section (sectionNumber)
    , receiveData (receiveDataTree)
    , theme (std::move (themeService))
    , name (groupName)
{
    // Child 0: the holder; the editor finds the default button at 1 and the random button at 2.
    addAndMakeVisible (holder);

    // RECEIVE_DATA in both roles: a button's help text lands there, not where the info bar reads.
    defaultButton = std::make_shared<ZQ_Button> (receiveData, receiveData, theme, ids::GROUP_DEFAULT_BUTTON);
    // Both buttons are shared and hold a lambda capturing this, so the destructor clears onClick.
    randomButton = std::make_shared<ZQ_Button> (receiveData, receiveData, theme, ids::GROUP_RANDOM_BUTTON);
    for (auto* button : { defaultButton.get(), randomButton.get() })
    {
        // Momentary: each press triggers once rather than latching.
        button->momentary = true;
        addAndMakeVisible (*button);
    }

    defaultButton->setCaption (ids::GROUP_DEFAULT_CAPTION);
    randomButton->setCaption (ids::GROUP_RANDOM_CAPTION);
    defaultButton->setHelpText (ids::GROUP_DEFAULT_HELP);
    randomButton->setHelpText (ids::GROUP_RANDOM_HELP);

    // Set, not counted: the same number again is no change.
    defaultButton->onClick = [this]
    { receiveData.setProperty (ids::DEFAULT_TRIGGER, section, nullptr); };
    // Pressing twice writes the same number, which is no change and so no notification.
    randomButton->onClick = [this]
    { receiveData.setProperty (ids::RANDOM_TRIGGER, section, nullptr); };

    auto themeTree = theme->getThemeTree();
    // The group's theme node, looked up by group name.
    node = ThemeTree::getGroupNode (themeTree, name);

    paletteListener = std::make_unique<PaletteListener> (theme->getPalette(), juce::Array<int> { backEntry, borderEntry, textEntry }, [this]
                                                         { repaint(); });
    repaint();
}

ZQ_Group::~ZQ_Group()
{
    // The listener goes first so no repaint arrives mid-teardown; the lambdas are cleared so a
    // button that lives longer cannot reach this object.
    paletteListener.reset();
    defaultButton->onClick = nullptr;
    randomButton->onClick = nullptr;
}

void ZQ_Group::hideFrame()
{
    drawFrame = false;
    repaint();
}

int ZQ_Group::referenceHeight() const
{
    // Uses the parent's height, else the height of the display under the group, else 0, which
    // gives a zero title.
    if (const auto* parent = getParentComponent())
        return parent->getHeight();

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        return display->totalArea.getHeight();
    return 0;
}

void ZQ_Group::paint (juce::Graphics& g)
{
    if (! drawFrame)
        return;

    const auto f = frameFor (getWidth(), getHeight(), referenceHeight());
    // Kept from the last paint for use elsewhere.
    titleHeight = f.titleHeight;
    titleArea = f.titleArea;

    if (! f.isDrawable())
        return;

    g.setColour (theme->getPaletteColour (backEntry));
    g.fillRoundedRectangle (f.frame, f.cornerSize);
    g.setColour (theme->getPaletteColour (borderEntry));
    g.drawRoundedRectangle (f.frame, f.cornerSize, f.borderThickness);

    g.setColour (theme->getPaletteColour (textEntry));
    g.setFont (f.fontHeight);
    // The title is left-justified across the full title box.
    g.drawText (getText(), f.titleBox, juce::Justification::left, true);
}
