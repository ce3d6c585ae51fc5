// The theme files: the THEME tree as a theme file stores it, with its nine sections in the order
// the program keeps them, and a palette of 60 colours. The default theme carries the factory
// palette; the colour themes build theirs from a few colours of their own.

#include "GeneratorXml.h"
#include "ThemeContent.h"

#include <array>
#include <cstdio>

namespace
{
using xmltext::Element;

struct PaletteEntry
{
    const char* name;
    std::uint32_t argb;
};

// The factory palette, by index.
const std::array<PaletteEntry, 60> factoryPalette { {
    { "KN OUTER", 0xe7b5b8ba },
    { "KN MOVABLE", 0xff646567 },
    { "KN POINTER", 0xffc8c4c4 },
    { "KN BACK", 0xff2a2b2c },
    { "KN TEXT", 0xffe3e3e3 },
    { "KN2 BACK", 0xffaeaeae },
    { "KN2 TEXT", 0xff090909 },
    { "COM BACK", 0xff3e3842 },
    { "COM TEXT", 0xffd6d6d6 },
    { "BU OFF", 0xff3e3842 },
    { "BU ON", 0xffcaced0 },
    { "BU TEXT OFF", 0xffd6d6d6 },
    { "BU TEXT ON", 0xff000000 },
    { "ML BACK", 0xff323232 },
    { "ML HOVER", 0xffb04a4a },
    { "ML TEXT", 0xffe3e3e3 },
    { "WAV BACK", 0xff403c3c },
    { "WAV WAVE", 0xffa7a1a1 },
    { "WAV LOOP", 0xffb04a4a },
    { "WAV HEAD", 0xffd1d0d0 },
    { "WAV START", 0xffbf1e1e },
    { "WAV BORD", 0xffd1d0d0 },
    { "GEN 1", 0xffa47235 },
    { "GEN 2", 0xff3d6f7c },
    { "GEN 3", 0xff555555 },
    { "GEN 4", 0xff555555 },
    { "GEN 5", 0xff555555 },
    { "GEN 6", 0xffb04a4a },
    { "GEN 7", 0xff403c3c },
    { "GEN 8", 0xffa7a1a1 },
    { "GEN 9", 0xffb04a4a },
    { "GEN 10", 0xfffdfdfd },
    { "GEN 11", 0xff9f9e8a },
    { "GEN 12", 0xff555555 },
    { "34", 0xff555555 },
    { "35", 0xff555555 },
    { "36", 0xff555555 },
    { "37", 0xff555555 },
    { "38", 0xff555555 },
    { "39", 0xff555555 },
    { "MAIN BACK", 0xff6b757a },
    { "LOGO", 0xffe5e5e5 },
    { "GROUP BACK", 0x955d5e60 },
    { "GRP BORDER", 0xff303745 },
    { "GRP TEXT", 0xffc7cad2 },
    { "INFO BACK", 0xff403939 },
    { "INFO TEXT", 0xfff5f5f5 },
    { "BAR COLOUR", 0x757d7d7d },
    { "SH BACK", 0xff313233 },
    { "SH TEXT", 0xffffffff },
    { "SH SELECT", 0xffa34444 },
    { "SH SEL TEXT", 0xfffff3f3 },
    { "BR FILE", 0x9a202121 },
    { "BR TEXT", 0xffefecec },
    { "BR SELECT", 0xffa84646 },
    { "BR SEL TEXT", 0xfffefefe },
    { "BR LABEL", 0xffe7e1e1 },
    { "PU BACK", 0xff000000 },
    { "PU TEXT", 0xffcccccc },
    { "PU HEADER", 0xffd72e2e },
} };

using Palette = std::array<std::uint32_t, 60>;

// The few colours a colour theme is made of; every palette entry takes one of them.
struct Scheme
{
    std::uint32_t panel, knobOuter, knobCap, pointer, labelBack, text, fieldBack, fieldText;
    std::uint32_t controlBack, controlText, accent, accentLight, accentText, strong;
    std::uint32_t waveBack, wave, neutral, logo, group, groupBorder, infoBack, bar, shortcutBack, browserBack, popupBack;
};

Palette paletteFrom (const Scheme& s)
{
    constexpr std::uint32_t white = 0xffffffff;
    return { {
        s.knobOuter, s.knobCap, s.pointer, s.labelBack, s.text, // knobs
        s.fieldBack,
        s.fieldText, // matrix fields
        s.controlBack,
        s.controlText, // combo boxes
        s.controlBack,
        s.accentLight,
        s.controlText,
        s.accentText, // buttons
        s.labelBack,
        s.accent,
        s.text, // matrix labels
        s.waveBack,
        s.wave,
        s.accent,
        s.text,
        s.strong,
        s.text, // waveform views
        s.accent,
        s.strong,
        s.neutral,
        s.neutral,
        s.neutral,
        s.accent,
        s.waveBack,
        s.wave,
        s.accent,
        white,
        s.accentLight,
        s.neutral, // generic
        s.neutral,
        s.neutral,
        s.neutral,
        s.neutral,
        s.neutral,
        s.neutral, // unnamed
        s.panel,
        s.logo,
        s.group,
        s.groupBorder,
        s.text, // main and groups
        s.infoBack,
        white,
        s.bar, // info bar
        s.shortcutBack,
        white,
        s.accent,
        white, // shortcuts
        s.browserBack,
        s.text,
        s.accent,
        white,
        s.text, // browser
        s.popupBack,
        s.controlText,
        s.strong, // popup menus
    } };
}

// The framework's colour text: lower-case hexadecimal ARGB without prefix or leading zeros.
std::string colourText (std::uint32_t argb)
{
    char text[16];
    std::snprintf (text, sizeof (text), "%x", (unsigned int) argb);
    return text;
}

// The art sets a theme gives every control of a family (BACKGROUND and LOGO: its section node).
struct Looks
{
    const char* knob = "Standard";
    const char* digital = "Standard";
    const char* button = "Standard Large";
    const char* combo = "Standard";
    const char* background = "Striped";
    const char* label = "Standard";
    const char* logo = "Kefa";
};

using Attributes = std::vector<std::pair<std::string, std::string>>;

// A control node's properties in the order the control seeds them; empty for a section that holds
// no control nodes.
Attributes controlProperties (const std::string& section, const Looks& looks)
{
    if (section == "KNOB")
        return { { "Lock", "0" }, { "ctrlId", looks.knob }, { "back", "0" }, { "movable", "1" }, { "pointer", "2" }, { "colourLabelBack", "3" }, { "colourLabelText", "4" } };
    if (section == "KNOB_DIGITAL")
        return { { "Lock", "0" }, { "ctrlId", looks.digital }, { "back", "5" }, { "text", "6" } };
    if (section == "BUTTON")
        return { { "Lock", "0" }, { "ctrlId", looks.button }, { "colourButtonOff", "9" }, { "colourButtonOn", "10" }, { "colourButtonTextOff", "11" }, { "colourButtonTextOn", "12" } };
    if (section == "COMBO")
        return { { "Lock", "0" }, { "ctrlId", looks.combo }, { "comboBack", "7" }, { "comboText", "8" } };
    if (section == "MOD_LABELS")
        return { { "Lock", "0" }, { "ctrlId", looks.label }, { "back", "13" }, { "backHover", "14" }, { "text", "15" } };
    if (section == "WAVEFORM")
        return { { "Lock", "0" }, { "back", "16" }, { "wave", "17" }, { "loop", "18" }, { "playhead", "19" }, { "start", "20" }, { "border", "21" } };
    return {};
}

Element themeDocument (const Looks& looks, const Palette& colours, const std::vector<ThemeNode>& nodes)
{
    // Section nodes of the control families carry the factory's first-use values in every theme
    // (nothing reads them); a theme's art sets go on the control nodes, which the controls read.
    const Looks factory;
    std::vector<Element> sections;
    for (const char* type : { "KNOB", "KNOB_DIGITAL", "BUTTON", "COMBO" })
        sections.push_back ({ type, controlProperties (type, factory), {} });
    Element background { "BACKGROUND", { { "ctrlId", looks.background }, { "FONT_ID", "CarlitoRegular.ttf" }, { "background", "0" } }, {} };
    sections.push_back (background);
    for (const char* type : { "MOD_LABELS", "WAVEFORM" })
        sections.push_back ({ type, controlProperties (type, factory), {} });
    sections.push_back ({ "LOGO", { { "ctrlId", looks.logo } }, {} });

    // One node per control, in the order the editor makes the controls; a section group's node
    // in BUTTON is seeded only (the group draws from fixed palette entries).
    for (const auto& node : nodes)
        for (auto& section : sections)
            if (section.tag == node.section)
                section.children.push_back ({ node.name, node.group ? Attributes { { "groupBack", "0" }, { "Lock", "0" }, { "ctrlId", "0" } } : controlProperties (node.section, looks), {} });

    // Entry names must be XML names, so each is named after its index with a letter in front.
    Element palette { "COLOURS", {}, {} };
    for (size_t i = 0; i < colours.size(); ++i)
        palette.children.push_back ({ "C" + std::to_string (i), { { "COLOUR", colourText (colours[i]) }, { "name", factoryPalette[i].name } }, {} });
    sections.push_back (palette);

    return { "THEME", {}, sections };
}
} // namespace

void writeThemeFiles (const SaveFile& save, const std::vector<ThemeNode>& nodes)
{
    Palette factory {};
    for (size_t i = 0; i < factory.size(); ++i)
        factory[i] = factoryPalette[i].argb;

    save ("Themes/Default Theme.qnTheme", xmltext::encodeXml (themeDocument ({}, factory, nodes)));

    struct ColourTheme
    {
        const char* name;
        Looks looks;
        Scheme scheme;
    };

    const ColourTheme themes[] = {
        { "Midnight",
          { "Digi", "Standard", "Standard Med", "Standard", "Gradient", "Standard", "Standard" },
          { 0xff1d2633, 0xff3a4a5e, 0xff27313f, 0xff5fd4e8, 0xff141b24, 0xffd5e3ef, 0xff8fa4b8, 0xff0b1118, 0xff243040, 0xffc9d6e2, 0xff2f8fa6, 0xff7fd3e3, 0xff081018, 0xff4fd0ff, 0xff111820, 0xff7fb8cc, 0xff3b4654, 0xffbfe9f4, 0x88202b38, 0xff0d141c, 0xff121920, 0x70303e4e, 0xff161e28, 0x9a0e141b, 0xff0a0f15 } },
        { "Sandstone",
          { "Crinkly", "Standard", "Plain Large", "Plain Large", "Square", "Standard", "Bamboo" },
          { 0xffb49a78, 0xffe6d5bc, 0xff8a6a48, 0xfff7efe1, 0xff5a4330, 0xfff6ecdc, 0xffe9dcc6, 0xff3b2a1b, 0xff6e5239, 0xfff1e4cf, 0xffc0672c, 0xfff0c9a2, 0xff2c1a0c, 0xffe0782f, 0xff4a3727, 0xffe2c9a4, 0xff7d6a55, 0xff3e2c1d, 0x80806650, 0xff4b3726, 0xff4a3828, 0x70a08a6c, 0xff453424, 0x9a3a2a1c, 0xff2a1d12 } },
        { "Moss",
          { "Standard", "Standard", "Standard Large", "Standard", "Bold", "Standard", "Fancy" },
          { 0xff4d5b45, 0xffb7c4a8, 0xff34402e, 0xffe8f0d8, 0xff232a1f, 0xffe4ecd8, 0xffc3cfb2, 0xff10160c, 0xff38432f, 0xffdbe4cd, 0xff7e9a4a, 0xffd2e3a8, 0xff12180a, 0xffb5d35c, 0xff2b3326, 0xffa9c08a, 0xff55604c, 0xfff0f5e6, 0x90434e3c, 0xff232b1e, 0xff262e21, 0x70707d66, 0xff262d21, 0x9a1c2218, 0xff151a11 } },
    };

    for (const auto& theme : themes)
        save (std::string ("Themes/Default Set/Themes/") + theme.name + ".qnTheme", xmltext::encodeXml (themeDocument (theme.looks, paletteFrom (theme.scheme), nodes)));
}
