#pragma once

// Popup menu item IDs the controls share. Colour roles take blocks of 100 IDs from 200
// (block + 1 + palette index), art sets 101 + number, value operations 5000 to 5005 and quick
// values 5100 + index; a dismissed menu returns 0 and does nothing.
namespace menuids
{
enum
{
    setToDefault = 1,
    midiLearn = 2,
    midiForget = 3,
    copyToAllUnlocked = 4,
    toggleLock = 5,
    unlockAll = 6,
    copyLook = 7,
    pasteLook = 8,
    midiForgetAll = 9,
    firstControlType = 101,
    lastControlType = 200
};

// The colour block a result falls in (2 for 201 to 300, 3 for 301 to 400, ...), or 0;
// the palette index it names within its block.
constexpr int colourBlockOf (int result) { return result >= 201 && result <= 1000 ? (result - 1) / 100 : 0; }
constexpr int paletteIndexOf (int result) { return (result - 1) % 100; }
} // namespace menuids
