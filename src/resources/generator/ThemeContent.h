#pragma once

// The factory theme content: the theme files (the default theme and the colour themes of the
// theme set) and the SVG art of every control family, all below "Themes/".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using SaveFile = std::function<void (const std::string& relativePath, const std::vector<std::uint8_t>& bytes)>;

// A control's node in a theme: its section ("KNOB", "BUTTON", ...) and name; a section group's
// node (in BUTTON) is marked.
struct ThemeNode
{
    std::string section, name;
    bool group = false;
};

// "Themes/Default Theme.qnTheme" and the colour themes in "Themes/Default Set/Themes", each with
// the given control nodes in the given order.
void writeThemeFiles (const SaveFile& save, const std::vector<ThemeNode>& nodes);

// "Themes/thumbTemplate.svg" and the art families in "Themes/Default Set/SVG".
void writeThemeArt (const SaveFile& save);
