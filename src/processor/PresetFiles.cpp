// Preset and theme files: the state document and the settings tree's THEME child written as
// XML in the framework's default text form, and read back.

#include "processor/PresetFiles.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/SafeFileWriter.h"
#include "processor/SafeXml.h"
#include "processor/StoredNumber.h"

#include <unordered_map>
#include <vector>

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

// The first child of each type, by type, as an index into the section.
std::unordered_map<const void*, int> firstChildOfEachType (const juce::ValueTree& tree)
{
    std::unordered_map<const void*, int> children;
    children.reserve ((size_t) tree.getNumChildren());

    for (int i = 0; i < tree.getNumChildren(); ++i)
        children.emplace (typeKey (tree.getChild (i)), i);

    return children;
}

// Each loaded node of a section pairs with the first running node of its name; several loaded
// nodes may pair with one running node, the later ones' values winning. What each running node
// ends with is gathered first and set once, so a file naming a control many times costs what the
// file does and each running property changes at most once (the editor redraws on each change).
void copySectionByName (const juce::ValueTree& loadedSection, const juce::ValueTree& runningSection)
{
    struct Pending
    {
        juce::ValueTree node;
        std::vector<const juce::var*> values; // by the running node's property index
    };

    const auto byName = firstChildOfEachType (runningSection);
    std::vector<int> pendingOfChild ((size_t) runningSection.getNumChildren(), -1);
    std::vector<Pending> pending; // in the order of each running node's first pairing

    for (const auto& loadedNode : loadedSection)
    {
        const auto found = byName.find (typeKey (loadedNode));

        if (found == byName.end())
            continue;

        auto& index = pendingOfChild[(size_t) found->second];

        if (index < 0)
        {
            auto node = runningSection.getChild (found->second);
            index = (int) pending.size();
            pending.push_back ({ node, std::vector<const juce::var*> ((size_t) node.getNumProperties(), nullptr) });
        }

        auto& target = pending[(size_t) index];

        for (size_t i = 0; i < target.values.size(); ++i)
            if (const auto* value = loadedNode.getPropertyPointer (target.node.getPropertyName ((int) i)))
                target.values[i] = value;
    }

    for (auto& target : pending)
        for (size_t i = 0; i < target.values.size(); ++i)
            if (target.values[i] != nullptr)
                target.node.setProperty (target.node.getPropertyName ((int) i), *target.values[i], nullptr);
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
                copySectionByName (loadedSection, runningSection);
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
