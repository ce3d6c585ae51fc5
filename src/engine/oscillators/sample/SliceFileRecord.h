#pragma once

#include <JuceHeader.h>

#include <array>
#include <cstdint>

/*  The slice companion file (".ot") that may lie beside a WAV file: a fixed 832-byte record
    whose numbers are big-endian. Only the slice count (offset 826) and the slice starts (the
    first four bytes of each 12-byte entry of the 64-entry table at offset 58) are used.

    The bytes are kept exactly as they stand in the file; the accessors convert them.
*/
struct SliceFileRecord
{
    static constexpr int recordSize = 832;
    static constexpr int maxSlices = 64;
    static constexpr int sliceTableOffset = 58;
    static constexpr int sliceEntrySize = 12;
    static constexpr int sliceCountOffset = 826;

    std::array<std::uint8_t, recordSize> bytes {};

    // The slice count as a signed number, limited to the table: 0 when it is 0 or negative
    // (top bit set), at most 64.
    int getSliceCount() const noexcept;

    // The first frame of slice entry 0..63 as a signed number (0 for an index outside the table).
    int getSliceStart (int index) const noexcept;

    void clear() noexcept { bytes.fill (0); }
};

/*  Fills the record from the start of the file with one read of the whole record. A file that
    cannot be opened or holds fewer than 832 bytes leaves the record cleared, which gives no
    slices. Bytes past the record are never read.
*/
void readOtFile (const juce::File& file, SliceFileRecord& record);
