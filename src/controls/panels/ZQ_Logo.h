#pragma once

#include "controls/PaletteListener.h"
#include "controls/text/ZQ_Text.h"
#include <JuceHeader.h>

#include <memory>

class ThemeHelper;

// The product logo: the theme's logo art in the upper 70 % of the area in the palette's LOGO
// colour, and under it the version line and the maker's web address. A right-click chooses the
// logo art set.
class ZQ_Logo : public juce::Component
{
public:
    static constexpr int logoEntry = 41;

    struct Layout
    {
        juce::Rectangle<int> art, web, version;
    };
    // The layout of a logo of size w x h: the art over the upper 70 %, the text row under it
    // split 15 : 85 between the version line and the web text.
    static Layout layoutFor (int width, int height);

    ZQ_Logo (juce::ValueTree receiveData, std::shared_ptr<ThemeHelper> theme, const juce::String& name);
    ~ZQ_Logo() override;

    void updateLook();

    juce::PopupMenu buildPopupMenu();
    void showPopupMenu();
    void handleMenuResult (int result);

    juce::ValueTree getThemeNode() const { return node; }
    const ZQ_Text& getVersionText() const noexcept { return versionText; }
    const ZQ_Text& getWebText() const noexcept { return webText; }
    std::shared_ptr<const juce::Drawable> getLogoArt() const { return logoArt; }

    // The width the version line needs at its current font height, unsqueezed.
    int getVersionTextWidth() const;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::ValueTree receiveData;
    juce::ValueTree node;
    std::shared_ptr<ThemeHelper> theme;
    juce::String name;
    std::shared_ptr<const juce::Drawable> logoArt;
    ZQ_Text versionText, webText;
    std::unique_ptr<PaletteListener> paletteListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Logo)
};
