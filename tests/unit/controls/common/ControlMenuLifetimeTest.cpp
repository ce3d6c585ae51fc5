#include "controls/button/ZQ_Button.h"
#include "controls/combo/ZQ_ComboBox.h"
#include "controls/digital/ZQ_SliderDigital.h"
#include "controls/knob/ZQ_Slider.h"

#include "unit/controls/ControlsFixture.h"

#include <functional>

// The host may close the editor while a control's menu is open: the menu goes with the control
// (and the host dismisses it too) and its result arrives after the control is gone. Each
// control's menu shows in the editor's look-and-feel and its late result does nothing.
TEST_F (ControlsFixture, MenuOutlivingItsControlShowsInTheEditorsLookAndDoesNothingLate)
{
    showWindow();
    const std::function<std::unique_ptr<juce::Component>()> makers[] {
        [this] { auto k = std::make_unique<ZQ_Slider> (messageCarrier, receiveData, "K", service); k->setParameterId ("K"); return std::unique_ptr<juce::Component> (std::move (k)); },
        [this] { return std::unique_ptr<juce::Component> (std::make_unique<ZQ_SliderDigital> (messageCarrier, receiveData, "MATRIX_0_0", service, 0, 0)); },
        [this] { return std::unique_ptr<juce::Component> (std::make_unique<ZQ_Button> (messageCarrier, receiveData, service, "default")); },
        [this] { return std::unique_ptr<juce::Component> (std::make_unique<ZQ_ComboBox> (messageCarrier, receiveData, service, "WAV_MODE1")); },
    };

    for (const auto& make : makers)
    {
        auto control = make();
        window.addAndMakeVisible (*control);
        control->setBounds (100, 100, 80, 60);

        const auto before = desktopComponents();
        if (auto* k = dynamic_cast<ZQ_Slider*> (control.get()))
            k->showPopupMenu();
        else if (auto* d = dynamic_cast<ZQ_SliderDigital*> (control.get()))
            d->showPopupMenu();
        else if (auto* b = dynamic_cast<ZQ_Button*> (control.get()))
            b->showPopupMenu();
        else if (auto* c = dynamic_cast<ZQ_ComboBox*> (control.get()))
            c->showPopupMenu();
        ASSERT_EQ (desktopComponents(), before + 1);
        EXPECT_EQ (&juce::Desktop::getInstance().getComponent (before)->getLookAndFeel(), lookAndFeel.get());

        const auto trees = receiveData.toXmlString() + messageCarrier.toXmlString();
        const auto modal = juce::Component::getNumCurrentlyModalComponents();
        control.reset();
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), modal - 1); // the menu went with its control
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (receiveData.toXmlString() + messageCarrier.toXmlString(), trees); // not even the "default" button's REPAINT_DEF
    }
}
