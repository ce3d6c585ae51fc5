/*
 * Checks the matrix-style digital field. It covers how its value is shown and echoed to the
 * message carrier, the row and column it reports on hover, shift-click stepping, its popup menu
 * and results, and the theme node and art that every matrix field shares. The DigitalFieldTest
 * fixture places one field named MATRIX_3_17 inside the fixture window with a -1..1 range. The two
 * numbers passed after the service come back on hover as modOutput 17 and modInput 3. Source and
 * destination names are set so that the carrier message starts with "LFO 1 > CUTOFF".
 */
#include "controls/digital/ZQ_SliderDigital.h"

#include "unit/controls/ControlsFixture.h"
#include "unit/support/NullAudioProcessor.h"

namespace
{
// A vertical drag with no slider text box, so the field's own value label is the only text shown.
class DigitalFieldTest : public ControlsFixture
{
public:
    DigitalFieldTest()
    {
        window.addAndMakeVisible (field);
        field.setBounds (100, 100, 60, 20);
        field.getSlider().setRange (-1.0, 1.0);
        field.getSlider().setSliderStyle (juce::Slider::RotaryVerticalDrag);
        field.getSlider().setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        field.setDragDistances (1200, 9600);
        field.setDisplayName ("Modulation Amount");
        field.setSourceAndDestination ("LFO 1", "CUTOFF");
    }

    juce::Point<int> centre() { return field.getBounds().getCentre(); }

    // Built as a member, so it exists before the constructor body adds it to the window.
    ZQ_SliderDigital field { messageCarrier, receiveData, "MATRIX_3_17", service, 17, 3 };
};
} // namespace

TEST_F (DigitalFieldTest, ShowsItsValueAndWritesTheMatrixMessage)
{
    struct Case
    {
        double value;
        const char* shown;
        float alpha;
    };
    // The label shows the value times 100 with up to four significant digits. For example,
    // -0.123456 becomes -12.3456 and is shown as "-12.35", and 0.0001234 is shown as "0.01234". A
    // value of exactly zero dims both the label and the back art to 0.2.
    const Case cases[] {
        { 0.25, "25", 1.0f },
        { -0.123456, "-12.35", 1.0f },
        { 0.0001234, "0.01234", 1.0f },
        { 1.0, "100", 1.0f },
        { 0.0, "0", 0.2f },
    };
    for (const auto& c : cases)
    {
        // The synchronous notification makes the label and message refresh before the checks read
        // them.
        field.getSlider().setValue (c.value, juce::sendNotificationSync); // refreshes on every change
        EXPECT_EQ (field.getValueLabel().getText(), c.shown);
        EXPECT_EQ (messageCarrier[ids::MESSAGE].toString(), juce::String ("LFO 1 > CUTOFF : ") + c.shown);
        EXPECT_FLOAT_EQ (field.getValueLabel().getAlpha(), c.alpha) << c.value;
        EXPECT_FLOAT_EQ (field.getBackArt().getAlpha(), c.alpha) << c.value;
    }

    // Without matrix names: name, display name, value and the slider's help text.
    ZQ_SliderDigital plain (messageCarrier, receiveData, "AMOUNT", service, 0, -1);
    plain.setDisplayName ("Amount");
    plain.getSlider().setHelpText ("How much");
    plain.getSlider().setRange (-1.0, 1.0);
    plain.getSlider().setValue (0.5, juce::dontSendNotification);
    // The value was set without notification, so the text has to be refreshed by hand.
    plain.updateValueText();
    // Without source and destination, the message reads name, display name, value and help text:
    // "AMOUNT - Amount : 50 - How much".
    EXPECT_EQ (messageCarrier[ids::MESSAGE].toString(), "AMOUNT - Amount : 50 - How much");
    // A non-matrix field gets a theme node typed by its own name rather than the shared MATRIX
    // node.
    EXPECT_EQ (plain.getThemeNode().getType().toString(), "AMOUNT");
}

// A resize redraws the value label but must not overwrite a message another control has put on the
// carrier.
TEST_F (DigitalFieldTest, ResizeLeavesTheHelpMessageAlone)
{
    field.getSlider().setValue (0.5, juce::dontSendNotification);
    messageCarrier.setProperty (ids::MESSAGE, "other help", nullptr);
    field.setBounds (10, 10, 80, 30);
    EXPECT_EQ (messageCarrier[ids::MESSAGE].toString(), "other help");
    EXPECT_EQ (field.getValueLabel().getText(), "50");
}

TEST_F (DigitalFieldTest, HoverNamesItsRowAndColumn)
{
    showWindow();
    // Starting the pointer outside the field makes the next move count as entering it.
    inject ({ 5, 5 }, {});
    inject (centre(), {});
    EXPECT_EQ ((int) messageCarrier[ids::modInput], 3);
    EXPECT_EQ ((int) messageCarrier[ids::modOutput], 17);
    EXPECT_TRUE (messageCarrier[ids::MESSAGE].toString().startsWith ("LFO 1 > CUTOFF"));

    // Leaving resets both indices to -1 and clears the message.
    inject ({ 5, 5 }, {});
    EXPECT_EQ ((int) messageCarrier[ids::modInput], -1);
    EXPECT_EQ ((int) messageCarrier[ids::modOutput], -1);
    EXPECT_EQ (messageCarrier[ids::MESSAGE].toString(), "");
}

TEST_F (DigitalFieldTest, ShiftClickStepsDownOnceWithinTheRange)
{
    showWindow();
    struct Case
    {
        double from, to;
    };
    // Each shift-click subtracts one and clamps to the range: 0.3 goes to -0.7, and -0.5 would
    // reach -1.5 but stops at -1.0.
    for (const auto c : { Case { 0.3, -0.7 }, Case { -0.5, -1.0 } })
    {
        field.getSlider().setValue (c.from, juce::dontSendNotification);
        click (centre(), juce::ModifierKeys::shiftModifier);
        EXPECT_NEAR (field.getSlider().getValue(), c.to, 1e-12);
    }
    EXPECT_EQ (messageCarrier[ids::LAST_KNOB_IDX].toString(), "MATRIX_3_17");
}

TEST_F (DigitalFieldTest, MenuItemsAndResults)
{
    // Unlike the knob's menu, this one has no forget-all item (9). The quick-values sub-menu holds
    // only the six operations, because the field has no quick values.
    const auto menu = field.buildPopupMenu();
    EXPECT_EQ (describe (menu),
               "1 Set to Default|>Quick Values|-|2 Midi Learn|3 Midi Forget|#THEME|-|>Control Type|>Back Colour|>Text Colour|-|"
               "7 Copy|8 Paste|4 Copy to All Unlocked|5 Lock|6 Unlock All");
    EXPECT_EQ (linesOf (*subMenuNamed (menu, "Quick Values")).size(), 6u);

    // The clamp keeps the four arithmetic operations from giving a negative amount.
    for (int id : { 5000, 5001, 5002, 5003 })
    {
        field.getSlider().setValue (-0.4, juce::dontSendNotification);
        field.handleMenuResult (id);
        EXPECT_DOUBLE_EQ (field.getSlider().getValue(), 0.0) << id;
    }

    // Learn writes the field's own name as the last control on receiveData, as well as counting
    // the trigger.
    field.handleMenuResult (2);
    EXPECT_EQ (receiveData[ids::LAST_KNOB_IDX].toString(), "MATRIX_3_17");
    EXPECT_EQ ((int) receiveData[ids::MIDI_LEARN_TRIG], 1);
    field.handleMenuResult (9); // no "forget all" here
    EXPECT_FALSE (receiveData.hasProperty (juce::Identifier (ids::MIDI_LEARN_CLEAR)));

    // Text colour ids start at 301, so 310 picks palette entry 9. It is stored on the theme node
    // and applied to the label.
    field.handleMenuResult (301 + 9);
    EXPECT_EQ ((int) field.getThemeNode()[ids::text], 9);
    EXPECT_EQ (field.getValueLabel().colour, paletteColour (9));

    // After locking, the menu offers "Unlock" under the same id, ticked.
    field.handleMenuResult (5);
    EXPECT_TRUE (describe (field.buildPopupMenu()).contains ("5 Unlock*"));
}

TEST_F (DigitalFieldTest, AllMatrixFieldsShareOneNodeAndOneDrawing)
{
    // Matrix fields with different names share one theme node and the very same back drawing
    // pointer. That drawing is the service's digitalKnob art for entry 0, with the lightened flag
    // set.
    ZQ_SliderDigital other (messageCarrier, receiveData, "MATRIX_0_0", service, 0, 0);
    EXPECT_EQ (other.getThemeNode(), field.getThemeNode());
    EXPECT_EQ (field.getThemeNode().getType().toString(), "MATRIX");
    EXPECT_EQ (other.getBackArt().drawing, field.getBackArt().drawing);
    ASSERT_NE (field.getBackArt().drawing, nullptr);
    EXPECT_EQ (field.getBackArt().drawing, service->getThemedArt (ArtFamily::digitalKnob, field.getThemeNode(), 0, ids::back, true)); // lightened

    // Copy on one field and paste on a knob: another section and kind, nothing happens.
    other.handleMenuResult (7);
    const auto before = theme.toXmlString();
    service->pasteControlLook (ids::KNOB, "CUTOFF1", 0);
    EXPECT_EQ (theme.toXmlString(), before);
}
