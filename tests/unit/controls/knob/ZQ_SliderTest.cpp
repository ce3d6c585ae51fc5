/*
 * Checks the rotary knob control against a real AudioProcessorValueTreeState. It covers following
 * a parameter both ways and how the value is formatted. It also covers writing display settings
 * from another thread, shift-click steps, the ctrl fine drag, the disabled look, hover labels, the
 * menu's items and results, shared art and layout. The KnobTest fixture owns a NullAudioProcessor
 * with two float parameters, the parameter state built from them and one knob in the fixture
 * window. Tests that switch parameters call attach again, which binds the inner slider and sets
 * the knob's parameter id to the same name. Menu requests then name the bound parameter.
 */
#include "controls/knob/ZQ_Slider.h"

#include "unit/controls/ControlsFixture.h"
#include "unit/support/NullAudioProcessor.h"

namespace
{
// CUTOFF1 runs 0..1 with a default of 0.25, and PITCH1 runs -48..48 in steps of 1 with a default
// of 0. The default of 0 is what "Set to Default" returns to later.
juce::AudioProcessorValueTreeState::ParameterLayout knobParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "CUTOFF1", 1 }, "Cutoff", juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "PITCH1", 1 }, "Pitch", juce::NormalisableRange<float> (-48.0f, 48.0f, 1.0f), 0.0f));
    return layout;
}

// The drag sensitivity and the normal drag distance are both 200 px, so a 200 px drag sweeps the
// whole range. With ctrl held the distance is 1600 px.
class KnobTest : public ControlsFixture
{
public:
    KnobTest()
    {
        window.addAndMakeVisible (knob);
        knob.setBounds (100, 100, 80, 100);
        knob.getInnerSlider().setName ("CUTOFF1");
        knob.getInnerSlider().setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.getInnerSlider().setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.getInnerSlider().setMouseDragSensitivity (200);
        knob.setDragDistances (200, 1600);
        knob.setParameterId ("CUTOFF1");
        knob.setDisplayName ("Cutoff");
        knob.setHelpText ("The cutoff");
    }

    void attach (const juce::String& id)
    {
        // The new attachment is made before the old one in the unique_ptr is destroyed, and the
        // knob's parameter id is updated to match.
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, id, knob.getInnerSlider());
        knob.setParameterId (id);
    }

    // Reads the parameter in its own units by converting the normalised value back through its
    // range. For example, PITCH1 at 0.5 normalised reads 0.
    float parameter (const juce::String& id) { return parameters.getParameterRange (id).convertFrom0to1 (parameters.getParameter (id)->getValue()); }

    // The inner slider's centre in window coordinates, so clicks and drags land on the slider and
    // not on the labels.
    juce::Point<int> sliderCentre() { return window.getLocalArea (&knob.getInnerSlider(), knob.getInnerSlider().getLocalBounds()).getCentre(); }

    NullAudioProcessor processor;
    // Declared after the processor, which it needs at construction.
    juce::AudioProcessorValueTreeState parameters { processor, nullptr, "PARAMETERS", knobParameters() };
    ZQ_Slider knob { messageCarrier, receiveData, "CUTOFF1", service };
    // Declared last, so it is destroyed before the knob whose slider it is bound to.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
} // namespace

TEST_F (KnobTest, FollowsItsParameterBothWaysAndFormatsItsValue)
{
    attach ("CUTOFF1");
    parameters.getParameter ("CUTOFF1")->setValueNotifyingHost (0.75f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_DOUBLE_EQ (knob.getInnerSlider().getValue(), 0.75);

    // A synchronous change reaches the parameter before the read-back.
    knob.getInnerSlider().setValue (0.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter ("CUTOFF1"), 0.4f);

    struct Case
    {
        float scale;
        double offset;
        bool integer;
        double value;
        const char* shown;
    };
    // Shown value = value × scale + offset. For example, 0.123456 × 100 gives "12.346", and 0.25 ×
    // 200 - 100 gives "-50". With integer display, 0.999 × 63 = 62.937 is shown as "62", so the
    // fraction is dropped rather than rounded.
    const Case cases[] {
        { 100.0f, 0.0, false, 0.123456, "12.346" },
        { 100.0f, 0.0, false, 0.5, "50" },
        { 63.0f, 0.0, true, 0.999, "62" },
        { 200.0f, -100.0, false, 0.25, "-50" },
        { 1.0e6f, 0.0, false, 1.0, "1E+06" }, // exponent form, upper-cased by the label
    };
    for (const auto& c : cases)
    {
        knob.setDisplay (c.scale, c.offset, c.integer);
        knob.getInnerSlider().setValue (c.value, juce::dontSendNotification);
        knob.updateValueText();
        EXPECT_EQ (knob.getValueLabel().getText(), c.shown) << c.value;
    }
}

TEST_F (KnobTest, DisplaySettingsCanBeWrittenFromAnotherThread)
{
    knob.getInnerSlider().setValue (0.5, juce::dontSendNotification);
    // The display settings are written on another thread and joined before the label is refreshed
    // on this one. The check is 0.5 × 2 + 1 = 2 in integer form.
    std::thread audio ([this]
                       { knob.setDisplay (2.0f, 1.0, true); });
    audio.join();
    knob.updateValueText();
    EXPECT_EQ (knob.getValueLabel().getText(), "2");
}

TEST_F (KnobTest, ShiftClickStepsOnceAndADragGoesOnFromTheSteppedValue)
{
    attach ("PITCH1");
    showWindow();
    knob.setShiftClickStep (12.0f);
    parameters.getParameter ("PITCH1")->setValueNotifyingHost (parameters.getParameterRange ("PITCH1").convertTo0to1 (-3.0f));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_DOUBLE_EQ (knob.getInnerSlider().getValue(), -3.0);

    // A step of 12 takes -3 to 9 and the parameter follows. The last control is named on the
    // message carrier, while receiveData stays untouched.
    click (sliderCentre(), juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (knob.getInnerSlider().getValue(), 9.0);
    EXPECT_FLOAT_EQ (parameter ("PITCH1"), 9.0f);
    EXPECT_EQ (receiveData[ids::LAST_KNOB_IDX].toString(), "");
    EXPECT_EQ (messageCarrier[ids::LAST_KNOB_IDX].toString(), "PITCH1");

    // Shift-press and a drag of 25 px up (an eighth of the 200 px range sweep of 96): the drag
    // starts from the stepped value, not from the value before the press.
    drag (sliderCentre(), sliderCentre() - juce::Point<int> (0, 25), juce::ModifierKeys::shiftModifier);
    // The shift-press steps once more, from 9 to 21. The 25 px drag then adds 96 / 8 = 12, giving
    // 33.
    EXPECT_DOUBLE_EQ (knob.getInnerSlider().getValue(), 33.0);

    // The default step of -1 on a 0..1 knob goes to 0.
    attach ("CUTOFF1");
    knob.setShiftClickStep (-1.0f);
    knob.getInnerSlider().setValue (0.6, juce::sendNotificationSync);
    // 0.6 - 1 = -0.4, which clamps to the range's 0.
    click (sliderCentre(), juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (knob.getInnerSlider().getValue(), 0.0);
}

TEST_F (KnobTest, CtrlDragMovesAnEighthAsFar)
{
    attach ("CUTOFF1");
    showWindow();
    knob.getInnerSlider().setValue (0.0, juce::sendNotificationSync);
    // 100 px of the 200 px distance gives half the range.
    drag (sliderCentre(), sliderCentre() - juce::Point<int> (0, 100));
    EXPECT_NEAR (knob.getInnerSlider().getValue(), 0.5, 1e-9);

    knob.getInnerSlider().setValue (0.0, juce::sendNotificationSync);
    // With ctrl held, the distance is 1600 px, so 100 / 1600 = 0.0625.
    drag (sliderCentre(), sliderCentre() - juce::Point<int> (0, 100), juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (knob.getInnerSlider().getValue(), 0.0625, 1e-9);

    // Back to the normal distance after the release.
    knob.getInnerSlider().setValue (0.0, juce::sendNotificationSync);
    drag (sliderCentre(), sliderCentre() - juce::Point<int> (0, 100));
    EXPECT_NEAR (knob.getInnerSlider().getValue(), 0.5, 1e-9);
}

TEST_F (KnobTest, DisabledKnobDoesNotTurnButItsMenuStillOpensOnce)
{
    attach ("CUTOFF1");
    showWindow();
    knob.getInnerSlider().setValue (0.6, juce::sendNotificationSync);
    // The disabled look sets the alpha to 38/255. The shift-click and the drag below must then
    // leave the value at 0.6.
    knob.setEnabledLook (false);
    EXPECT_FLOAT_EQ (knob.getAlpha(), 38.0f / 255.0f);

    click (sliderCentre(), juce::ModifierKeys::shiftModifier);
    drag (sliderCentre(), sliderCentre() - juce::Point<int> (0, 50));
    EXPECT_NEAR (knob.getInnerSlider().getValue(), 0.6, 1e-6);

    const auto before = desktopComponents();
    // A right-click still opens exactly one menu in the fixture's look-and-feel and names this
    // knob as the last control.
    click (sliderCentre(), {}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (desktopComponents(), before + 1); // one menu, not one per listener
    EXPECT_EQ (&juce::Desktop::getInstance().getComponent (before)->getLookAndFeel(), lookAndFeel.get());
    EXPECT_EQ (messageCarrier[ids::LAST_KNOB_IDX].toString(), "CUTOFF1");

    knob.setEnabledLook (true);
    EXPECT_FLOAT_EQ (knob.getAlpha(), 1.0f);
}

TEST_F (KnobTest, HoverShowsTheValueAndTheHelpText)
{
    showWindow();
    knob.getInnerSlider().setValue (0.5, juce::dontSendNotification);
    // Starting outside makes the move onto the slider an enter. While hovered, the value label
    // replaces the name label and the carrier shows the help text.
    inject ({ 5, 5 }, {});
    inject (sliderCentre(), {});
    EXPECT_TRUE (knob.getValueLabel().isVisible());
    EXPECT_FALSE (knob.getNameLabel().isVisible());
    EXPECT_EQ (knob.getValueLabel().getText(), "50");
    EXPECT_EQ (messageCarrier[ids::MESSAGE].toString(), "The cutoff");

    // Leaving brings the name label back and clears the message.
    inject ({ 5, 5 }, {});
    EXPECT_FALSE (knob.getValueLabel().isVisible());
    EXPECT_TRUE (knob.getNameLabel().isVisible());
    EXPECT_EQ (knob.getNameLabel().getText(), "CUTOFF");
    EXPECT_EQ (messageCarrier[ids::MESSAGE].toString(), "");
}

TEST_F (KnobTest, MenuHoldsTheItemsInOrder)
{
    knob.setQuickValues ({ 1, 2, 4 });
    const auto menu = knob.buildPopupMenu();
    EXPECT_EQ (describe (menu),
               "1 Set to Default|>Quck Values|-|2 Midi Learn|3 Midi Forget|9 Midi Forget ALL|#THEME|-|"
               ">Control Type|>Outer Colour|>Movable Colour|>Pointer Colour|>Label Back Colour|>Label Text Colour|-|"
               "4 Copy to All Unlocked Knobs|7 Copy Knob|8 Paste Knob|5 Lock This Knob|6 Unlock All");
    // The operations come first, then a separator, then the quick values 1, 2 and 4 with ids
    // counting from 5100.
    EXPECT_EQ (describe (*subMenuNamed (menu, "Quck Values")), "5004 50%|5000 multiply by 2|5001 half value|5002 + 10%|5003 - 10%|5005 Round|-|5100 1|5101 2|5102 4");
    // Art sets in number order (by path: Crinkly before Standard), the node's one ticked.
    EXPECT_EQ (describe (*subMenuNamed (menu, "Control Type")), "101 Crinkly|102 Standard*");

    // Each colour sub-menu has 28 entries. Outer colour ids start at 201 and label text colour ids
    // at 601, so the ticked 605 means the node holds entry 4.
    const auto outer = linesOf (*subMenuNamed (menu, "Outer Colour"));
    ASSERT_EQ (outer.size(), 28u);
    EXPECT_EQ (outer[0].id, 201);
    EXPECT_TRUE (outer[0].ticked); // back is palette entry 0
    const auto text = linesOf (*subMenuNamed (menu, "Label Text Colour"));
    EXPECT_TRUE (text[4].ticked);
    EXPECT_EQ (text[4].id, 605);
}

TEST_F (KnobTest, MenuResults)
{
    attach ("PITCH1");
    knob.getInnerSlider().setValue (10.0, juce::sendNotificationSync);
    std::vector<juce::String> gestures;
    knob.getInnerSlider().onDragStart = [&]
    { gestures.push_back ("begin"); };
    knob.getInnerSlider().onDragEnd = [&]
    { gestures.push_back ("end"); };

    // Value operations clamp to 0..1 whatever the range, inside one gesture for the host.
    knob.handleMenuResult (5000);
    EXPECT_FLOAT_EQ (parameter ("PITCH1"), 1.0f);
    EXPECT_EQ (gestures, (std::vector<juce::String> { "begin", "end" }));
    knob.handleMenuResult (1);
    EXPECT_FLOAT_EQ (parameter ("PITCH1"), 0.0f);
    knob.handleMenuResult (5103); // past the quick values: nothing
    EXPECT_FLOAT_EQ (parameter ("PITCH1"), 0.0f);

    // Learn, forget and forget-all each write receiveData, and the learn trigger counts both
    // requests.
    knob.handleMenuResult (2);
    knob.handleMenuResult (2);
    EXPECT_EQ ((int) receiveData[ids::MIDI_LEARN_TRIG], 2);
    EXPECT_EQ (receiveData[ids::LAST_KNOB_IDX].toString(), "PITCH1");
    knob.handleMenuResult (3);
    EXPECT_EQ (receiveData[ids::MIDI_LEARN_CLEAR1].toString(), "PITCH1");
    knob.handleMenuResult (9);
    EXPECT_EQ ((int) receiveData[juce::Identifier (ids::MIDI_LEARN_CLEAR)], 1);

    auto node = knob.getThemeNode();
    // The lock is written as an int on the knob's theme node, and the next menu shows the unlock
    // item ticked.
    knob.handleMenuResult (5);
    EXPECT_TRUE (node[ids::Lock].isInt());
    EXPECT_EQ ((int) node[ids::Lock], 1);
    const auto menu = knob.buildPopupMenu();
    EXPECT_TRUE (describe (menu).contains ("5 Unlock This Knob*"));

    // Label text colour entry 7 is stored on the node and reaches the value label.
    knob.handleMenuResult (601 + 7);
    EXPECT_EQ ((int) node[ids::colourLabelText], 7);
    EXPECT_EQ (knob.getValueLabel().colour, paletteColour (7));

    // Art set 101 is stored by name, while the slider's knobId property holds 0. An id with no art
    // set leaves the name unchanged.
    knob.handleMenuResult (101);
    EXPECT_EQ (node[ids::ctrlId].toString(), "Crinkly");
    EXPECT_EQ ((int) knob.getInnerSlider().getProperties()[ZQ_SliderMain::knobId], 0);
    knob.handleMenuResult (150); // no such art set
    EXPECT_EQ (node[ids::ctrlId].toString(), "Crinkly");

    // Back colour entry 3 is stored, and the slider's back art becomes the service's themed art
    // for that node.
    knob.handleMenuResult (201 + 3);
    EXPECT_EQ (knob.getInnerSlider().backArt, service->getThemedArt (ArtFamily::knobs, node, knobBack, ids::back, false));
    EXPECT_EQ ((int) node[ids::back], 3);
}

TEST_F (KnobTest, KnobsOfOneLookShareTheirArtAndCentredModeShowsTheCentredBack)
{
    // Knobs of one look share the pointer art and the label-back drawing by pointer.
    ZQ_Slider other (messageCarrier, receiveData, "RESONANCE1", service);
    EXPECT_EQ (other.getInnerSlider().pointerArt, knob.getInnerSlider().pointerArt);
    EXPECT_NE (knob.getInnerSlider().pointerArt, nullptr);
    EXPECT_EQ (other.getLabelBack().drawing, knob.getInnerSlider().labelBackArt);

    // Centred mode swaps in the centred back drawing, recoloured with entry 0, which differs from
    // the other knob's back art.
    other.setCentredMode();
    const auto centred = service->getRecolouredArt (lookAndFeel->getArt (ArtFamily::knobs).getDrawable (1, knobBackCentered), 0, false);
    EXPECT_EQ (other.getInnerSlider().backArt, centred);
    EXPECT_NE (other.getInnerSlider().backArt, knob.getInnerSlider().backArt);
}

TEST_F (KnobTest, LayoutPutsTheLabelStripOnTop)
{
    // For a 100 × 200 knob, both labels take a 48 px strip across the top and the slider sits
    // below at 10, 56 with a width of 80. The value label is the last child, so it is painted over
    // the name label.
    knob.setSize (100, 200);
    EXPECT_EQ (knob.getInnerSlider().getBounds(), juce::Rectangle<int> (10, 56, 80, 160));
    EXPECT_EQ (knob.getNameLabel().getBounds(), juce::Rectangle<int> (0, 0, 100, 48));
    EXPECT_EQ (knob.getValueLabel().getBounds(), juce::Rectangle<int> (0, 0, 100, 48));
    EXPECT_EQ (knob.getIndexOfChildComponent (&knob.getValueLabel()), knob.getNumChildComponents() - 1);
}
