#pragma once

#include <JuceHeader.h>

// Names typed into a browser's filename field. A typed name only ever names a file directly
// inside the folder the browser acts on: the text is trimmed and made a legal file name, and it
// is refused when nothing is left, when it is "." or "..", when it starts with '.' (a hidden file
// the list never shows) or '~' (which the framework reads as a home folder wherever a name
// becomes a file), and when it holds a folder separator.
class TypedFileName
{
public:
    // The cleaned name, or the empty text when the typed text is refused.
    static juce::String clean (const juce::String& typed);

    // The file a save writes: the cleaned name in `folder`, with any extension it has replaced
    // by `extension` ("Bass 1.5" gives "Bass 1.quarnel"). File() when refused or when `folder`
    // is no absolute path.
    static juce::File fileToSave (const juce::File& folder, const juce::String& typed, const juce::String& extension);

    // The new name of a rename: the cleaned name followed by `extension`, beside `file`.
    // File() when refused.
    static juce::File renamedFile (const juce::File& file, const juce::String& typed, const juce::String& extension);
};
