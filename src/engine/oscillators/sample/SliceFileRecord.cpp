/*
 * Loads a slice record's raw bytes in one read and decodes its big-endian numbers on demand,
 * limited to the 64-entry table.
 */
#include "engine/oscillators/sample/SliceFileRecord.h"
#include "wrappers/OutsideFile.h"

namespace
{
std::int32_t readBigEndianInt (const std::uint8_t* p) noexcept
{
    const auto u = (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16)
                   | (std::uint32_t (p[2]) << 8) | std::uint32_t (p[3]);
    // A set top bit gives a negative value.
    return (std::int32_t) u;
}
} // namespace

int SliceFileRecord::getSliceCount() const noexcept
{
    const auto count = readBigEndianInt (bytes.data() + sliceCountOffset);
    return count <= 0 ? 0 : juce::jmin ((int) count, maxSlices);
}

int SliceFileRecord::getSliceStart (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, maxSlices))
        return 0;

    // Entry 2 starts at byte 58 + 12 x 2 = 82.
    return (int) readBigEndianInt (bytes.data() + sliceTableOffset + sliceEntrySize * index);
}

void readOtFile (const juce::File& file, SliceFileRecord& record)
{
    // Cleared first so every early return leaves no slices.
    record.clear();

    if (! OutsideFile::isRegularWithData (file))
        return;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return;

    if (in.read (record.bytes.data(), SliceFileRecord::recordSize) != SliceFileRecord::recordSize)
        record.clear();
}
