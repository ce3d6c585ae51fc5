// The state document: what the host stores in its project and what a preset file holds.

#include "processor/QuarnelAudioProcessor.h"
#include "processor/SafeXml.h"
#include "processor/ScopedMessageThreadLock.h"
#include "processor/StoredNumber.h"

#include <cmath>
#include <limits>

namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier stateType ("Parameters");

void appendEmbeddedAudio (juce::XmlElement& custom, const juce::Identifier& audioId, const AudioDataChunk& chunk)
{
    if (! chunk.valid)
        return;

    auto* holder = custom.createNewChildElement (audioId.toString());
    auto* data = holder->createNewChildElement (ids::DATA.toString());
    data->setAttribute (ids::value, chunk.data.toBase64Encoding());
    data->setAttribute (ids::SAMPLERATE, (int) chunk.sampleRate);
    data->setAttribute (ids::CHANNELS, (int) chunk.channels);
    data->setAttribute (ids::SAMPLES, (int) chunk.samples);
}

// The tree as XML, made as the framework's ValueTree::createXml makes it (attributes in the
// properties' order, binary data as base64 under a "base64:" name, children in order), but each
// attribute is named with the property's own identifier instead of one made again from its
// name: a state holds thousands of parameter nodes, and every save would look each name up in
// the identifier pool.
std::unique_ptr<juce::XmlElement> createXmlOf (const juce::ValueTree& tree)
{
    auto xml = std::make_unique<juce::XmlElement> (tree.getType());

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);

        if (auto* block = value.getBinaryData())
            xml->setAttribute ("base64:" + name.toString(), block->toBase64Encoding());
        else
            xml->setAttribute (name, value.toString());
    }

    // Prepending, last child first, is the cheap way to fill an element's list.
    for (int i = tree.getNumChildren(); --i >= 0;)
        xml->prependChildElement (createXmlOf (tree.getChild (i)).release());

    return xml;
}

void replaceSlices (juce::ValueTree running, const juce::ValueTree& saved)
{
    if (! saved.isValid() || ! running.isValid())
        return;

    running.removeAllChildren (nullptr);

    for (const auto& slice : saved)
        running.appendChild (slice.createCopy(), nullptr);
}
} // namespace

//==============================================================================
void QuarnelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (*createStateXml(), destData);
}

void QuarnelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    std::shared_ptr<juce::XmlElement> document;

    if (data != nullptr)
        document = SafeXml::parseBinary (data, sizeInBytes);

    restoreStateFromXml (document);
}

std::shared_ptr<juce::XmlElement> QuarnelAudioProcessor::createStateXml()
{
    const ScopedMessageThreadLock messageThread;

    std::shared_ptr<juce::XmlElement> document;

    if (const auto state = parameters->copyState(); state.isValid())
        document = createXmlOf (state);
    else
        document = std::make_shared<juce::XmlElement> (stateType);

    auto custom = createXmlOf (customData);

    if ((bool) settings.getProperty (ids::GLOBAL_SAMPLE_TO_CHUNK))
    {
        appendEmbeddedAudio (*custom, ids::AUDIO_DATA1, oscillator1->createAudioData());
        appendEmbeddedAudio (*custom, ids::AUDIO_DATA2, oscillator2->createAudioData());
    }

    document->prependChildElement (custom.release());
    return document;
}

void QuarnelAudioProcessor::restoreStateFromXml (std::shared_ptr<juce::XmlElement> document)
{
    const ScopedMessageThreadLock messageThread;

    juce::ValueTree savedCustomData;

    if (document != nullptr && document->getTagName() == parameters->state.getType().toString())
    {
        auto tree = juce::ValueTree::fromXml (*document);
        const auto custom = tree.getChildWithName (ids::CUSTOM_DATA);

        if (custom.isValid())
            savedCustomData = custom.createCopy();

        while (tree.getNumChildren() > 0 && ! tree.getChild (0).hasType (paramType))
            tree.removeChild (0, nullptr);

        // A value that is not a number would reach its parameter as one, past every range limit:
        // without it the parameter takes its default, as for a node without a value.
        for (auto param : tree)
            if (std::isnan ((double) param.getProperty (ids::value)))
                param.removeProperty (ids::value, nullptr);

        parameters->replaceState (tree);
    }

    if (savedCustomData.isValid() && savedCustomData.getNumProperties() > 0)
    {
        // Only the properties the running tree has; the pages shown stay once audio runs.
        for (int i = 0; i < savedCustomData.getNumProperties(); ++i)
        {
            const auto name = savedCustomData.getPropertyName (i);

            if (! customData.hasProperty (name))
                continue;

            if (prepared && (name.toString() == ids::CURRENT_PANEL || name == ids::WAVE_PANEL))
                continue;

            customData.setProperty (name, savedCustomData.getProperty (name), nullptr);
        }

        replaceSlices (slices1, savedCustomData.getChildWithName (ids::SLICES1));
        replaceSlices (slices2, savedCustomData.getChildWithName (ids::SLICES2));

        restoreOscillatorSample (*oscillator1, savedCustomData, ids::AUDIO_DATA1, ids::SAMPLE_PATH_RELATIVE1);
        restoreOscillatorSample (*oscillator2, savedCustomData, ids::AUDIO_DATA2, ids::SAMPLE_PATH_RELATIVE2);
    }

    applyParameterValues();

    // The effects re-read every parameter and CUSTOM_DATA value at their next block, also
    // those whose value the restore left unchanged.
    fx->applyAllSettings();
}

void QuarnelAudioProcessor::restoreOscillatorSample (ZQ_SampleOscillator& oscillator,
                                                     const juce::ValueTree& savedCustomData,
                                                     const juce::Identifier& audioId,
                                                     const juce::Identifier& relativePathId)
{
    // Paths stored on Windows carry backslashes.
    const auto relativePath = customData.getProperty (relativePathId).toString().replaceCharacter ('\\', '/');
    const auto file = dataFolder.getChildFile (relativePath);
    const auto embedded = savedCustomData.getChildWithName (audioId);

    if (embedded.getNumChildren() > 0)
    {
        const auto data = embedded.getChildWithName (ids::DATA);

        // A size that is negative, past the int range or no number reads as a missing one, 0.
        const auto size = [&data] (const juce::Identifier& id)
        { return StoredNumber::toInt (data.getProperty (id), 0, std::numeric_limits<int>::max(), 0); };

        AudioDataChunk chunk;
        chunk.channels = size (ids::CHANNELS);
        chunk.samples = size (ids::SAMPLES);
        chunk.sampleRate = size (ids::SAMPLERATE);
        chunk.text = data.getProperty (ids::value).toString();
        chunk.valid = true;

        // The oscillator refuses audio whose sizes the text cannot back; the file serves then.
        if (chunk.channels > 0 && chunk.text.isNotEmpty() && oscillator.loadFromAudioData (chunk))
        {
            oscillator.updateFolderList (file);
            embeddedSampleLoaded = true;
            return;
        }
    }

    oscillator.loadSample (file, false);
}

void QuarnelAudioProcessor::applyParameterValues()
{
    // Every parameter has its node in the state (the state object adds the nodes a restored
    // document lacks), so each one is told its value: walked in the processor's own list, with
    // no look-up by name per node.
    for (auto* parameter : static_cast<juce::AudioProcessor&> (*this).getParameters())
        parameter->setValueNotifyingHost (parameter->getValue());
}
