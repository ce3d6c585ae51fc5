/*
 * Lays out and paints the logo: layoutFor splits the area, resized places the two texts from it
 * and paint draws the art in its rectangle. updateLook fetches the art in the LOGO palette colour
 * and colours both texts. It runs at construction, whenever that palette entry changes, and after
 * a logo type is chosen.
 */
#include "controls/panels/ZQ_Logo.h"

#include "controls/ThemeHelper.h"
#include "controls/common/ControlMenu.h"
#include "controls/common/MenuIds.h"
#include "controls/common/ThemeAccess.h"
#include "controls/panels/PanelArt.h"
#include "processor/Identifiers.h"

ZQ_Logo::Layout ZQ_Logo::layoutFor (int w, int h)
{
    Layout layout;
    // If w=200 and h=100, then a=70, gap=2, y=72 and t=28; the web text gets {30,72,170,28} and
    // the version line gets {0,72,30,28}.
    const int a = juce::jmin (h, (int) ((float) h * 0.7f));
    layout.art = { 0, 0, w, a };

    // The gap shrinks to whatever is left below the art, so a 2-pixel-high logo gets a 1-pixel
    // art, a 1-pixel gap and no text row.
    const int gap = juce::jmin (h - a, 2);
    const int y = a + gap;
    const int t = h - a - gap;

    const int webWidth = juce::jmin (w, (int) ((float) w * 0.85f));

    layout.web = { w - webWidth, y, webWidth, t };
    layout.version = { 0, y, w - webWidth, t };
    return layout;
}

ZQ_Logo::ZQ_Logo (juce::ValueTree receiveDataTree, std::shared_ptr<ThemeHelper> themeService, const juce::String& logoName)
    : receiveData (receiveDataTree)
    , theme (std::move (themeService))
    , name (logoName)
{
    for (auto* text : { &versionText, &webText })
    {
        addAndMakeVisible (*text);
        text->justification = juce::Justification::centredRight;
    }
    // Both lines keep their case; setText would upper-case them.
    versionText.setTextKeepCase (ids::LOGO_VERSION_PREFIX + JucePlugin_VersionString);
    webText.setTextKeepCase (ids::MAKER_WEB_ADDRESS);

    node = panelart::sectionNode (*theme, ids::LOGO);

    // The listener watches only the LOGO entry, so other palette edits do not rebuild the logo.
    paletteListener = std::make_unique<PaletteListener> (theme->getPalette(), juce::Array<int> { logoEntry }, [this]
                                                         { updateLook(); });
    updateLook();
}

ZQ_Logo::~ZQ_Logo() = default;

void ZQ_Logo::updateLook()
{
    logoArt = panelart::artInPaletteColour (*theme, ArtFamily::logo, node, 0, logoEntry);
    const auto colour = theme->getPaletteColour (logoEntry);
    versionText.colour = colour;
    webText.colour = colour;
    versionText.repaint();
    webText.repaint();
    // resized is called directly so the texts are re-placed even when the size has not changed.
    resized();
    repaint();
}

int ZQ_Logo::getVersionTextWidth() const
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (versionText.getFontHeight()), versionText.getText(), 0.0f, 0.0f);
    // The bounding box includes whitespace; ceil plus one pixel makes sure the measured line is
    // not cut off.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth()) + 1;
}

void ZQ_Logo::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight());
    webText.setBounds (layout.web);
    versionText.setBounds (layout.version);
}

void ZQ_Logo::paint (juce::Graphics& g)
{
    const auto art = layoutFor (getWidth(), getHeight()).art;
    if (logoArt != nullptr && ! art.isEmpty())
        logoArt->drawWithin (g, art.toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

juce::PopupMenu ZQ_Logo::buildPopupMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("LOGO THEME");
    menu.addSeparator();
    menu.addSubMenu ("Logo Type", themeaccess::controlTypeMenu (*theme, ArtFamily::logo, node));
    return menu;
}

void ZQ_Logo::showPopupMenu()
{
    showControlMenu (*this, buildPopupMenu());
}

void ZQ_Logo::handleMenuResult (int result)
{
    // Only IDs in the control-type range are handled; the look is rebuilt only when
    // chooseControlType reports a change.
    if (result >= menuids::firstControlType && result <= menuids::lastControlType
        && themeaccess::chooseControlType (*theme, ArtFamily::logo, node, result))
        updateLook();
}

void ZQ_Logo::mouseUp (const juce::MouseEvent& event)
{
    // Unlike the matrix labels, the logo opens its menu on the mouse release.
    if (isEnabled() && event.mods.isRightButtonDown())
        showPopupMenu();
}
