// The state document: the host's state block, its restore, and what a malformed one leaves.
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

namespace
{
// The cast reaches the framework's own parameter list, which holds every host parameter in index
// order. The processor's getParameters, used by the other helpers, returns an object that is
// looked up by id and holds the state tree.
juce::Array<juce::AudioProcessorParameter*> hostParameters (QuarnelAudioProcessor& p)
{
    return static_cast<juce::AudioProcessor&> (p).getParameters();
}

// Normalised 0..1 values in host index order. Two vectors are equal only if every parameter
// matches at the same index, so one comparison checks the whole parameter set.
std::vector<float> parameterValues (QuarnelAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : hostParameters (p))
        values.push_back (parameter->getValue());
    return values;
}

// The value is given in the parameter's own range and converted to 0..1 before it is set, so
// MATRIX_3_17 can take -0.5. A failed ASSERT returns from this helper only, and the calling test
// carries on.
void setPlain (QuarnelAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.getParameters()->getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Maps the stored 0..1 value back into the parameter's range, so tests can compare against values
// they gave in plain units.
float plainValue (QuarnelAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.getParameters()->getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Each slice stores its start as value and start / 10000 as PERCENTAGE, so 2500 gives 0.25. New
// slices are appended after any children already in the list.
void addSlices (juce::ValueTree slices, std::initializer_list<int> starts)
{
    for (auto start : starts)
        slices.appendChild (juce::ValueTree (ids::SLICE).setProperty (ids::value, start, nullptr).setProperty (ids::PERCENTAGE, start / 10000.0, nullptr), nullptr);
}

// A distinct state: parameters of every kind, mode selectors, panels and a slice list.
void makeDistinct (QuarnelAudioProcessor& p)
{
    // At least one of these values must differ from a fresh instance, because the round-trip test
    // asserts that difference before it restores.
    setPlain (p, "FIL_CUTOFF1", 0.25f);
    setPlain (p, "MATRIX_3_17", -0.5f);
    setPlain (p, "UNI_AMT1", 5.0f);
    setPlain (p, "ENABLE_REVERSE1", 1.0f);
    setPlain (p, "TRIOSC_MASTER2", 0.125f);

    // ValueTree copies share their data, so setting properties on this handle changes the
    // processor's live custom tree.
    auto custom = p.getCustomData();
    // FIL_MODE1 is set as an int while the others are strings. The comparison helper compares
    // properties as text, so either type round-trips.
    custom.setProperty (ids::FIL_MODE1, 3, nullptr);
    custom.setProperty (ids::WAV_MODE1, "4", nullptr);
    custom.setProperty (ids::CURRENT_PANEL, "5", nullptr);
    custom.setProperty (ids::WAVE_PANEL, "3", nullptr);
    // "16" is what makes a restored instance rebuild with 16 voices, against the 8 of a fresh
    // instance.
    custom.setProperty (ids::POLY_TOTAL, "16", nullptr);
    addSlices (custom.getChildWithName (ids::SLICES1), { 0, 2500, 7000, 10000 });
    addSlices (custom.getChildWithName (ids::SLICES2), { 0, 5000 });
}

// Wraps getStateInformation so whole state blocks can be compared with MemoryBlock equality.
juce::MemoryBlock stateOf (QuarnelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The same CUSTOM_DATA but for the waveform refresh counter, which every sample load counts up.
void expectSameCustomData (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // WAVE_REFRESH is skipped in the value loop but still counted here, so both trees must either
    // hold it or lack it.
    ASSERT_EQ (a.getNumProperties(), b.getNumProperties());
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        if (name == ids::WAVE_REFRESH)
            continue;
        EXPECT_EQ (a.getProperty (name).toString(), b.getProperty (name).toString()) << name.toString();
    }
    // Of the children, only the two slice lists are compared, each as a whole subtree including
    // its slices and properties.
    for (const auto* slices : { &ids::SLICES1, &ids::SLICES2 })
        EXPECT_TRUE (a.getChildWithName (*slices).isEquivalentTo (b.getChildWithName (*slices))) << slices->toString();
}

// Indices go into a set, so a parameter that changes several times during a restore counts once.
// The set's size is the number of distinct parameters that were notified.
struct ParameterNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { indices.insert (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::set<int> indices;
};
} // namespace

TEST (State, savedAndRestoredIntoAFreshInstance)
{
    ScopedTestHome home;
    QuarnelAudioProcessor source;
    makeDistinct (source);
    const auto block = stateOf (source);

    // The framework's block: magic, text length (block size - 9), text, a zero byte.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    // The first four bytes are compared as they stand; the header fields are read little-endian,
    // as the framework writes them.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length counts only the text, not the 8 header bytes or the zero byte: a 1009-byte block
    // carries 1000 bytes of text.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    // The UTF-8 read starts after the header and stops at the terminating zero. The declaration
    // and root sit on one line, separated by a space.
    EXPECT_TRUE (juce::String::fromUTF8 (bytes + 8).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>"));

    QuarnelAudioProcessor restored;
    // The fresh instance must differ from the source, or equal values after the restore would
    // prove nothing.
    ASSERT_NE (parameterValues (restored), parameterValues (source));
    ParameterNotifications notifications;
    // The listener is attached before the restore, so it sees every parameter change the restore
    // makes.
    restored.addListener (&notifications);

    restored.setStateInformation (block.getData(), (int) block.getSize());
    restored.removeListener (&notifications);

    EXPECT_EQ (parameterValues (restored), parameterValues (source));
    expectSameCustomData (restored.getCustomData(), source.getCustomData());
    // The restore rebuilds the voices from the restored POLY_TOTAL of "16".
    EXPECT_EQ (restored.getSynth()->getNumVoices(), 16);
    // Every parameter is set again, so the host and every listener hear the restored values.
    EXPECT_EQ ((int) notifications.indices.size(), hostParameters (restored).size());

    // Saving leaves the running tree as it was; a second save gives the same document.
    EXPECT_EQ (stateOf (source), block);
    // Restoring loads samples and counts WAVE_REFRESH up. Copying the source's counter makes the
    // second save byte-equal apart from real differences.
    restored.getCustomData().setProperty (ids::WAVE_REFRESH, source.getCustomData().getProperty (ids::WAVE_REFRESH), nullptr);
    EXPECT_EQ (stateOf (restored).toString(), block.toString());
}

TEST (State, documentHoldsCustomDataThenOneParamPerParameter)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    // The AUDIO_DATA assertions below hold for this setting being "0".
    ASSERT_EQ (p.getSettings().getProperty (ids::GLOBAL_SAMPLE_TO_CHUNK).toString(), juce::String ("0"));

    const auto document = p.createStateXml();
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), juce::String ("Parameters"));
    // One CUSTOM_DATA child, then exactly one PARAM per host parameter. A missing parameter or an
    // extra child changes this count.
    ASSERT_EQ (document->getNumChildElements(), 1 + hostParameters (p).size());
    EXPECT_EQ (document->getChildElement (0)->getTagName(), juce::String ("CUSTOM_DATA"));
    for (int i = 1; i < document->getNumChildElements(); ++i)
        ASSERT_EQ (document->getChildElement (i)->getTagName(), juce::String ("PARAM")) << i;

    const auto* custom = document->getChildElement (0);
    // Each custom property is written as one attribute of CUSTOM_DATA, and each child tree as a
    // child element.
    EXPECT_EQ (custom->getNumAttributes(), p.getCustomData().getNumProperties());
    EXPECT_EQ (custom->getChildByName ("AUDIO_DATA1"), nullptr);
    EXPECT_EQ (custom->getChildByName ("AUDIO_DATA2"), nullptr);
    EXPECT_NE (custom->getChildByName ("SLICES1"), nullptr);
}

TEST (State, documentIsTheFrameworksXmlOfTheTrees)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    makeDistinct (p);

    // What a restored document may carry besides parameters: nested nodes, binary data, text
    // that needs escaping and characters outside ASCII.
    auto extra = juce::ValueTree ("EXTRA").setProperty ("text", juce::String::fromUTF8 ("a<b>&\"c\" \xc3\xa9\xe2\x82\xac\n"), nullptr);
    // The explicit size of 3 keeps the embedded zero byte, so binary data with a zero inside is
    // covered.
    extra.setProperty ("blob", juce::var (juce::MemoryBlock ("\x00\x01\xff", 3)), nullptr);
    extra.appendChild (juce::ValueTree ("INNER").setProperty ("n", 2.5, nullptr), nullptr);
    // Extra nodes go into the live parameter state, so the document must carry them the way the
    // framework's XML conversion writes them.
    p.getParameters()->state.appendChild (extra, nullptr);
    p.getCustomData().setProperty ("blob", juce::var (juce::MemoryBlock ("xyz", 3)), nullptr);

    // The expected document is the parameter tree's XML with the custom data XML as its first
    // child.
    auto expected = p.getParameters()->copyState().createXml();
    expected->prependChildElement (p.getCustomData().createXml().release());

    // Both the default multi-line format and the single-line format must give the same text.
    const juce::XmlElement::TextFormat formats[] = { {}, juce::XmlElement::TextFormat().singleLine() };
    for (const auto& format : formats)
        EXPECT_EQ (p.createStateXml()->toString (format), expected->toString (format));
}

TEST (State, malformedBlocksChangeNothing)
{
    ScopedTestHome home;
    QuarnelAudioProcessor source;
    makeDistinct (source);
    const auto good = stateOf (source);
    // The XML text of the good block, read from after the header up to its zero byte; the
    // malformed cases are built from it.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8);

    // MemoryOutputStream writes the magic and length little-endian. The length is independent of
    // the body, so a case can state a length that does not match what follows.
    auto block = [] (juce::uint32 magic, juce::int32 length, const juce::String& body, bool terminate = true)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt (length);
        out.write (body.toRawUTF8(), body.getNumBytesAsUTF8());
        if (terminate)
            out.writeByte (0);
        return out.getMemoryBlock();
    };

    // Still well-formed XML, but with a root other than Parameters.
    const auto wrongRoot = text.replace ("<Parameters>", "<Other>").replace ("</Parameters>", "</Other>");
    // Cut at half the characters, so the document is unterminated XML.
    const auto half = text.substring (0, text.length() / 2);

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };
    // "header only" states 10 bytes but holds only the 8 header bytes. "length cuts the text"
    // gives the full text but a length that ends halfway. "truncated text" states the full length
    // but holds half the text and no zero byte.
    const Case cases[] = {
        { "empty", {} },
        { "header only", block (0x21324356u, 10, {}, false) },
        { "bad magic", block (0x12345678u, (juce::int32) text.getNumBytesAsUTF8(), text) },
        { "zero length", block (0x21324356u, 0, text) },
        { "negative length", block (0x21324356u, -5, text) },
        { "length cuts the text", block (0x21324356u, (juce::int32) half.getNumBytesAsUTF8(), text) },
        { "garbage", block (0x21324356u, 40, "\x01\x02 this is not XML at all <<<<>>>> &&&&&&&&&&&&") },
        { "wrong root", block (0x21324356u, (juce::int32) wrongRoot.getNumBytesAsUTF8(), wrongRoot) },
        { "truncated text", block (0x21324356u, (juce::int32) text.getNumBytesAsUTF8(), half, false) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuarnelAudioProcessor target;
        const auto before = parameterValues (target);
        // createCopy is a deep copy, so any change the restore makes to the live tree shows up
        // against it.
        const auto customBefore = target.getCustomData().createCopy();

        target.setStateInformation (c.data.getData(), (int) c.data.getSize());

        EXPECT_EQ (parameterValues (target), before);
        expectSameCustomData (target.getCustomData(), customBefore);
        // 8 is a fresh instance's voice count, so the voices were left as they were.
        EXPECT_EQ (target.getSynth()->getNumVoices(), 8);
    }

    // A length field past the block's end: the bytes that are there are read.
    QuarnelAudioProcessor target;
    // The length runs 1000 bytes past the block. Everything that is present, the full text and its
    // zero byte, still parses into the source's state.
    const auto longLength = block (0x21324356u, (juce::int32) text.getNumBytesAsUTF8() + 1000, text);
    target.setStateInformation (longLength.getData(), (int) longLength.getSize());
    EXPECT_EQ (parameterValues (target), parameterValues (source));
}

TEST (State, restoreTakesOnlyKnownPropertiesAndPanelsUntilAudioStarts)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    auto custom = p.getCustomData();
    const auto savedMessage = custom.getProperty (ids::MESSAGE);

    auto document = p.createStateXml();
    auto* savedCustom = document->getChildByName ("CUSTOM_DATA");
    // The document is edited before the restore: an unknown attribute is added, MESSAGE is
    // removed, the panels and FX_ORDER are changed, and a slice list and an index slice list are
    // altered.
    savedCustom->setAttribute ("NOT_A_PROPERTY", "x");
    savedCustom->removeAttribute ("MESSAGE");
    savedCustom->setAttribute ("CURRENT_PANEL", "6");
    savedCustom->setAttribute ("WAVE_PANEL", "4");
    savedCustom->setAttribute ("FX_ORDER", "5");
    savedCustom->getChildByName ("SLICES1")->setAttribute ("SLICE_TOTAL", "9");
    savedCustom->getChildByName ("IDX_SLICES1")->createNewChildElement ("SLICE")->setAttribute ("value", 5);

    // Set after the document was made. The document no longer holds MESSAGE, so this live value
    // must survive the restore.
    custom.setProperty (ids::MESSAGE, "running", nullptr);
    p.restoreStateFromXml (document);

    EXPECT_FALSE (custom.hasProperty ("NOT_A_PROPERTY"));
    EXPECT_EQ (custom.getProperty (ids::MESSAGE).toString(), juce::String ("running"));
    EXPECT_EQ (custom.getProperty (ids::FX_ORDER).toString(), juce::String ("5"));
    EXPECT_EQ (custom.getProperty (ids::CURRENT_PANEL).toString(), juce::String ("6"));
    EXPECT_EQ (custom.getProperty (ids::WAVE_PANEL).toString(), juce::String ("4"));
    // Slice lists keep their own properties; the index slices are not restored.
    EXPECT_EQ ((int) custom.getChildWithName (ids::SLICES1).getProperty (ids::SLICE_TOTAL), 0);
    EXPECT_EQ (custom.getChildWithName (ids::IDX_SLICES1).getNumChildren(), 0);

    // Once audio has been prepared, the pages shown stay as they are.
    p.prepareToPlay (48000.0, 128);
    savedCustom->setAttribute ("CURRENT_PANEL", "2");
    savedCustom->setAttribute ("WAVE_PANEL", "2");
    // FX_ORDER is still taken after preparing; only the two panel properties are held back.
    savedCustom->setAttribute ("FX_ORDER", "3");
    p.restoreStateFromXml (document);
    EXPECT_EQ (custom.getProperty (ids::CURRENT_PANEL).toString(), juce::String ("6"));
    EXPECT_EQ (custom.getProperty (ids::WAVE_PANEL).toString(), juce::String ("4"));
    EXPECT_EQ (custom.getProperty (ids::FX_ORDER).toString(), juce::String ("3"));
    juce::ignoreUnused (savedMessage);
}

TEST (State, partialDocumentsReplaceOnlyWhatTheyHold)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    makeDistinct (p);
    const auto custom = p.getCustomData().createCopy();

    // No CUSTOM_DATA: the parameters are replaced, the rest stays. As the framework replaces
    // the parameter state, a parameter the document does not name returns to its default.
    auto onlyParameters = std::make_shared<juce::XmlElement> ("Parameters");
    auto* param = onlyParameters->createNewChildElement ("PARAM");
    param->setAttribute ("id", "FIL_CUTOFF1");
    param->setAttribute ("value", 0.75);
    p.restoreStateFromXml (onlyParameters);
    EXPECT_NEAR (plainValue (p, "FIL_CUTOFF1"), 0.75f, 1.0e-4f);
    // MATRIX_3_17 was -0.5; the document does not name it, so it returns to its default of 0.
    EXPECT_NEAR (plainValue (p, "MATRIX_3_17"), 0.0f, 1.0e-4f);
    expectSameCustomData (p.getCustomData(), custom);

    // No PARAM child at all: the restore finishes, every parameter at its default.
    p.restoreStateFromXml (std::make_shared<juce::XmlElement> ("Parameters"));
    for (auto* parameter : hostParameters (p))
        ASSERT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-5f) << parameter->getName (100);
    const auto before = parameterValues (p);

    // Nothing at all.
    p.restoreStateFromXml (nullptr);
    EXPECT_EQ (parameterValues (p), before);
    expectSameCustomData (p.getCustomData(), custom);
}

TEST (State, aRestoreOnAHostThreadNeverOverlapsMessageThreadCallbacks)
{
    // As a Linux VST3 host does before it attaches its run loop: the state arrives on a thread
    // of the host while the framework's message thread runs timers.
    ScopedTestHome home;
    QuarnelAudioProcessor source;
    makeDistinct (source);
    const auto block = stateOf (source);
    QuarnelAudioProcessor target;

    // restoring is true only while the custom-data listener is inside its callback. overlapped
    // records whether the timer ever fired inside that window.
    std::atomic<bool> restoring { false }, overlapped { false };
    std::atomic<int> ticks { 0 };

    struct SlowListener : juce::ValueTree::Listener
    {
        std::atomic<bool>& restoring;
        explicit SlowListener (std::atomic<bool>& r)
            : restoring (r) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            restoring = true;
            // The 2 ms sleep widens each listener window against the 1 ms timer, so an overlap
            // would very likely be seen.
            juce::Thread::sleep (2);
            restoring = false;
        }
    } slow (restoring);

    struct Probe : juce::Timer
    {
        std::atomic<bool>& restoring;
        std::atomic<bool>& overlapped;
        std::atomic<int>& ticks;
        Probe (std::atomic<bool>& r, std::atomic<bool>& o, std::atomic<int>& t)
            : restoring (r), overlapped (o), ticks (t) {}
        void timerCallback() override
        {
            overlapped = overlapped || restoring;
            ++ticks;
        }
    } probe (restoring, overlapped, ticks);

    auto custom = target.getCustomData();
    // The listener fires for each custom property the restore sets, on whichever thread sets it.
    custom.addListener (&slow);
    probe.startTimer (1);

    std::atomic<bool> done { false };
    // The restore runs on a separate thread while this thread pumps the message loop in 5 ms
    // slices until it finishes. Timers fire only inside that loop, and any restore work handed to
    // the message thread can run there too.
    std::thread host ([&]
                      {
        target.setStateInformation (block.getData(), (int) block.getSize());
        done = true; });

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();
    probe.stopTimer();
    custom.removeListener (&slow);

    EXPECT_FALSE (overlapped);
    // At least one tick proves the timer ran during the restore, so the no-overlap result means
    // something.
    EXPECT_GT (ticks.load(), 0);
    EXPECT_EQ (parameterValues (target), parameterValues (source));
}

TEST (State, aValueThatIsNotANumberGivesTheDefault)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;

    // Found by fuzzing: "nan0" for a matrix amount. Read as a number, such a text is NaN, which
    // passed every range limit into the parameter.
    for (const auto* text : { "nan", "nan0", "-nan", "NaN" })
    {
        // Both are moved off their defaults before each text, so seeing the default afterwards
        // shows that the restore set them.
        setPlain (p, "MATRIX_18_36", 0.5f);
        setPlain (p, "FIL_CUTOFF1", 0.25f);

        auto document = std::make_shared<juce::XmlElement> ("Parameters");
        for (const auto* id : { "MATRIX_18_36", "FIL_CUTOFF1" })
        {
            auto* param = document->createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", text);
        }

        auto* cutoff = document->createNewChildElement ("PARAM");
        cutoff->setAttribute ("id", "FIL_CUTOFF2");
        cutoff->setAttribute ("value", "inf"); // the range's end, as any value past it

        p.restoreStateFromXml (document);

        for (const auto* id : { "MATRIX_18_36", "FIL_CUTOFF1" })
        {
            auto* parameter = p.getParameters()->getParameter (id);
            // Exact equality: a NaN value would fail this, since NaN never compares equal.
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << text << " " << id;
        }

        // 1.0 is the top of the normalised range, so "inf" is clamped to it rather than rejected.
        EXPECT_EQ (p.getParameters()->getParameter ("FIL_CUTOFF2")->getValue(), 1.0f) << text;
        // Saving after the restore must not write the NaN text back out.
        EXPECT_FALSE (p.createStateXml()->toString().containsIgnoreCase ("nan")) << text;
    }
}
