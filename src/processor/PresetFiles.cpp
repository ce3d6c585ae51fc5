// Preset and theme files: the state document and the settings tree's THEME child written as
// XML in the framework's default text form, and read back.

#include "processor/PresetFiles.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/SafeFileWriter.h"
#include "processor/SafeXml.h"
#include "processor/StoredNumber.h"

#include <unordered_map>

void copyMatchingProperties (const juce::ValueTree& source, juce::ValueTree target)
{
    for (int i = 0; i < target.getNumProperties(); ++i)
    {
        const auto name = target.getPropertyName (i);

        if (source.hasProperty (name))
            target.setProperty (name, source.getProperty (name), nullptr);
    }
}

namespace
{
void countUp (juce::ValueTree tree, const juce::Identifier& counter)
{
    tree.setProperty (counter, StoredNumber::nextCount (tree.getProperty (counter)), nullptr);
}

// Identifiers are pooled: two are equal exactly when their text is the same object.
const void* typeKey (const juce::ValueTree& tree)
{
    return tree.getType().getCharPointer().getAddress();
}

// The first child of each type, by type.
std::unordered_map<const void*, juce::ValueTree> firstChildOfEachType (const juce::ValueTree& tree)
{
    std::unordered_map<const void*, juce::ValueTree> children;
    children.reserve ((size_t) tree.getNumChildren());

    for (const auto& child : tree)
        children.emplace (typeKey (child), child);

    return children;
}
} // namespace

void QuarnelAudioProcessor::reportMessage (const juce::String& text)
{
    // Sent even when the text repeats, so every failure is heard of.
    if (options.getProperty (ids::MESSAGE).toString() == text)
        options.sendPropertyChangeMessage (ids::MESSAGE);
    else
        options.setProperty (ids::MESSAGE, text, nullptr);
}

void QuarnelAudioProcessor::reportSaveFailure (const juce::File& file)
{
    reportMessage ("Could not save " + file.getFileName() + "!");
}

void QuarnelAudioProcessor::writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    if (file == juce::File())
        return;

    if (SafeFileWriter::writeXml (document, file).failed())
        reportSaveFailure (file);
}

void QuarnelAudioProcessor::savePresetFile (const juce::File& file)
{
    writeDocument (*createStateXml(), file);
    countUp (customData, ids::REFRESH_BROWSER);
}

void QuarnelAudioProcessor::saveDefaultPreset()
{
    writeDocument (*createStateXml(), defaultPresetFile);
}

bool QuarnelAudioProcessor::loadPresetFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    std::shared_ptr<juce::XmlElement> document (SafeXml::parse (file, SafeXml::Use::writtenBack));

    if (document == nullptr || document->getTagName() != parameters->state.getType().toString())
        return false;

    restoreStateFromXml (document);
    return true;
}

juce::File QuarnelAudioProcessor::getDefaultThemeFile() const
{
    return themesFolder.getChildFile (ids::DEFAULT_THEME_NAME + "." + ids::THEME_EXTENSION);
}

void QuarnelAudioProcessor::saveThemeFile (const juce::File& file)
{
    const auto theme = settings.getChildWithName (ids::THEME);

    if (! theme.isValid())
    {
        // Nothing to write: reported, so a file already there is not taken for this theme.
        if (file != juce::File())
            reportSaveFailure (file);

        return;
    }

    if (auto xml = theme.createXml())
        writeDocument (*xml, file);
    else
        reportSaveFailure (file);

    countUp (customData, ids::REFRESH_BROWSER);
}

void QuarnelAudioProcessor::loadThemeFile (const juce::File& file)
{
    if (file != juce::File() && file.existsAsFile())
    {
        auto running = settings.getChildWithName (ids::THEME);
        const auto document = SafeXml::parse (file, SafeXml::Use::writtenBack);

        if (running.isValid() && document != nullptr && document->getTagName() == ids::THEME.toString())
        {
            // Sections pair by position, two levels deep. Inside a section a control's node pairs
            // with the node of the same name: the order in which the nodes were made can differ
            // between the file and the running theme, and one control's look must never land on
            // another. The palette's entries are addressed by position and pair by position.
            const auto loaded = juce::ValueTree::fromXml (*document);

            for (int i = 0; i < loaded.getNumChildren() && i < running.getNumChildren(); ++i)
            {
                const auto loadedSection = loaded.getChild (i);
                auto runningSection = running.getChild (i);
                copyMatchingProperties (loadedSection, runningSection);

                if (runningSection.hasType (ids::COLOURS))
                {
                    for (int j = 0; j < loadedSection.getNumChildren(); ++j)
                        if (auto runningNode = runningSection.getChild (j); runningNode.isValid())
                            copyMatchingProperties (loadedSection.getChild (j), runningNode);

                    continue;
                }

                // A section holds a node per control (hundreds): looked up by name once, each
                // name standing for the first node of that name, as getChildWithName finds it.
                const auto byName = firstChildOfEachType (runningSection);

                for (const auto& loadedNode : loadedSection)
                    if (const auto found = byName.find (typeKey (loadedNode)); found != byName.end())
                        copyMatchingProperties (loadedNode, found->second);
            }

            // The theme just loaded is the one the settings file keeps, whole, even when another
            // instance wrote its own since and this one equals what this instance had before.
            if (settingsStore != nullptr)
                settingsStore->chooseTheme();

            if (settingsAutosave != nullptr)
                settingsAutosave->writeSoon();
        }
    }

    countUp (options, ids::REFRESH_THEME);
}
