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

    // Unpacks a zip archive into the folder, entry by entry in the archive's order, creating the
    // folders the entries need. A file that already holds an entry's bytes is left alone; one
    // that differs is replaced, its old version kept in the trash (or as its backup) first
    // (SafeFileWriter).
    // Entries under "__MACOSX" and entries that would land outside the folder are skipped.
    // Stops at the first entry it cannot write and then returns false.
    static bool unpackArchive (const Resource& archive, const juce::File& folder);

    // Makes the file hold the carried bytes, with the same rule for an existing file.
    static bool writeResource (const Resource& resource, const juce::File& file);

    // Where the themes archive puts the default theme file and the art of the default theme
    // set, below the data folder ("Themes/Default Theme.qnTheme", "Themes/Default Set/SVG").
    static juce::String defaultThemePath();
    static juce::String defaultThemeArtPath();

    // The text of the default theme file as the themes archive carries it; empty when the
    // archive or the entry is missing.
    static juce::String carriedDefaultTheme();
};
