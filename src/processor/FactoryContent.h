#pragma once

#include <JuceHeader.h>

// The factory content carried inside the program (zip archives, the default preset, the manual)
// and its installation into the data folder. Runs in the processor's constructor, so it stays
// quick: files that already hold the carried bytes are left untouched.
class FactoryContent
{
public:
    // The carried files, by their names in the source tree.
    static constexpr const char* themesArchive = "Themes.zip";
    static constexpr const char* presetsArchive = "Presets.zip";
    static constexpr const char* samplesArchive = "Samples.zip";
    static constexpr const char* defaultPreset = "defaultPreset.quarnel";
    static constexpr const char* manual = "Quarnel Manual.pdf";
    static constexpr const char* font = "CarlitoBold.ttf";

    struct Resource
    {
        const void* data = nullptr;
        size_t size = 0;

        bool isPresent() const noexcept { return data != nullptr && size > 0; }
    };

    // The carried file of that name; not present when the program carries none (or an empty one).
    static Resource find (const juce::String& fileName);

    // What an install does with a file that is already there and holds other bytes than the
    // carried one.
    enum class Existing
    {
        replace, // moved to the trash or backed up (SafeFileWriter), then replaced
        keep // left as it is: only missing files are written
    };

    // Unpacks a zip archive into the folder, entry by entry in the archive's order, creating the
    // folders the entries need. A file that already holds an entry's bytes is left alone; one
    // that differs is dealt with as `existing` says (a replaced one's old version is kept in the
    // trash or as its backup first), and each one replaced is counted in
    // `replaced` when that is given. Entries under "__MACOSX" and entries that would land
    // outside the folder are skipped. Stops at the first entry it cannot write and then returns
    // false.
    static bool unpackArchive (const Resource& archive, const juce::File& folder, Existing existing = Existing::replace, int* replaced = nullptr);

    // Makes the file hold the carried bytes, with the same rules for an existing file.
    static bool writeResource (const Resource& resource, const juce::File& file, Existing existing = Existing::replace, int* replaced = nullptr);

    // Where the themes archive puts the default theme file and the art of the default theme
    // set, below the data folder ("Themes/Default Theme.qnTheme", "Themes/Default Set/SVG").
    static juce::String defaultThemePath();
    static juce::String defaultThemeArtPath();

    // The text of the default theme file as the themes archive carries it; empty when the
    // archive or the entry is missing.
    static juce::String carriedDefaultTheme();
};
