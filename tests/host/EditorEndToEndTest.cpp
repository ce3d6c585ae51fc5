// The whole program as a user meets it, headless under Xvfb: the built VST3 hosted by the
// framework, and the built standalone program started as its own process. Clicks, drags and keys
// go through the X server; what happened is read back from the screen, from the plug-in's state
// and from the desktop opener.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "LoadedPlugin.h"
#include "XDisplay.h"
#include "editor/layout/WindowLayout.h"

#include <cstdlib>

using namespace hosted;

namespace
{
constexpr int defaultWidth = 1200, defaultHeight = 1080;

// How long a check waits for what it looks for: far longer than a busy machine needs.
constexpr int patienceMs = 30000;

void pump (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Waits for `done` with the test host's message loop running (the hosted editor's own).
bool pumpUntil (const std::function<bool()>& done)
{
    return XDisplay::waitFor (done, patienceMs, []
                              { pump(); });
}

// Waits for `done` while another program (the standalone) does its work.
bool sleepUntil (const std::function<bool()>& done)
{
    return XDisplay::waitFor (done, patienceMs, []
                              { juce::Thread::sleep (20); });
}

// The window shows the instrument, not a blank: the editor has painted.
bool showsTheInstrument (const XDisplay& x, juce::Rectangle<int> editor)
{
    return shareOfDetail (x.grab (editor)) > 0.2;
}

// Stands in for the desktop's opener: an "xdg-open" first on PATH that notes what it was given.
struct RecordingOpener
{
    juce::File home { juce::SystemStats::getEnvironmentVariable ("HOME", {}) };
    juce::File folder { home.getChildFile ("opener-bin") };
    juce::File record { home.getChildFile ("opened.txt") };
    juce::String previousPath { juce::SystemStats::getEnvironmentVariable ("PATH", {}) };

    RecordingOpener()
    {
        folder.createDirectory();
        record.deleteFile();
        const auto script = folder.getChildFile ("xdg-open");
        // Unix line ends: with the framework's default "\r\n" the first line names "/bin/sh\r",
        // the start fails and the search on PATH goes on to the desktop's own opener.
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.getFullPathName() + "'\n", false, false, "\n");
        script.setExecutePermission (true);
        ::setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~RecordingOpener() { ::setenv ("PATH", previousPath.toRawUTF8(), 1); }

    juce::StringArray opened() const
    {
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }
};

juce::File installedManual()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        .getChildFile ("Documents/Fernhollow/Quarnel/Manual/Quarnel Manual.pdf");
}

// The first item of the window's options menu, opened by a right click on the background: the
// menu opens at the pointer with the "OPTIONS" heading above "Open Manual", and the item is
// chosen with the keys (the first Down highlights the first item that can be chosen). The keys
// go to the menu once its window shows under the pointer; false when it never shows.
bool chooseOpenManual (const XDisplay& x, juce::Rectangle<int> window, const WindowLayout& layout)
{
    const auto& u = layout.units();
    // Between the two columns of the upper panels only the background shows.
    const auto gap = window.getPosition() + juce::Point<int> (u.half + u.margin + u.margin / 2, layout.group ("WAVE_A_", 1).getCentreY());
    const auto underPointer = x.topWindowAt (gap);
    x.click (gap, 3);
    if (! pumpUntil ([&]
                     { return x.topWindowAt (gap) != underPointer; }))
        return false;

    x.pressKey ("Down");
    x.pressKey ("Return");
    return true;
}

//==============================================================================
// The plug-in's editor in a window of the test host.
struct HostedEditor
{
    LoadedPlugin plugin;
    XDisplay x;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    unsigned long xWindow = 0;

    static constexpr const char* title = "Quarnel Test Host";

    bool open()
    {
        if (plugin.instance == nullptr || ! x.isOpen())
            return false;
        plugin.instance->setPlayConfigDetails (0, 2, 48000.0, 512);
        plugin.instance->prepareToPlay (48000.0, 512);
        editor.reset (plugin.instance->createEditorIfNeeded());
        if (editor == nullptr)
            return false;

        window = std::make_unique<juce::DocumentWindow> (title, juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
        return pumpUntil ([this]
                          { return (xWindow = x.findWindow (title)) != 0; });
    }

    juce::Rectangle<int> editorOnScreen() const { return editor->getScreenBounds(); }

    // The instrument's own state, as the host keeps it inside its VST3 wrapping.
    juce::ValueTree state() const
    {
        juce::MemoryBlock block;
        plugin.instance->getStateInformation (block);
        const auto wrapping = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        const auto* component = wrapping != nullptr ? wrapping->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return {};
        juce::MemoryBlock inner;
        inner.fromBase64Encoding (component->getAllSubText());
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize()))
            return juce::ValueTree::fromXml (*xml);
        return {};
    }

    ~HostedEditor()
    {
        window.reset();
        if (editor != nullptr && plugin.instance != nullptr)
            plugin.instance->editorBeingDeleted (editor.get());
        editor.reset();
        pump (50);
    }
};

juce::var parameterIn (const juce::ValueTree& state, const juce::String& id)
{
    const auto param = state.getChildWithProperty ("id", id);
    return param.getProperty ("value");
}

int customProperty (const juce::ValueTree& state, const juce::Identifier& property)
{
    return (int) state.getChildWithName ("CUSTOM_DATA").getProperty (property);
}

// Every parameter of a state, by ID.
std::map<juce::String, double> parametersOf (const juce::ValueTree& state)
{
    std::map<juce::String, double> values;
    for (const auto& child : state)
        if (child.hasProperty ("id"))
            values[child["id"].toString()] = (double) child["value"];
    return values;
}
} // namespace

TEST (EndToEndPlugin, opensAtTheDefaultSizeAndDrawsTheInstrument)
{
    HostedEditor hosted;
    ASSERT_TRUE (hosted.open()) << hosted.plugin.error;
    hosted.x.moveTo ({ 1900, 1000 }); // no control hovered

    EXPECT_EQ (hosted.editor->getWidth(), defaultWidth);
    EXPECT_EQ (hosted.editor->getHeight(), defaultHeight);

    pumpUntil ([&]
               { return showsTheInstrument (hosted.x, hosted.editorOnScreen()); });
    const auto shot = hosted.x.grab (hosted.editorOnScreen());
    EXPECT_GT (shareOfDetail (shot), 0.2);

    // Kept for the README, which shows the real window.
    if (auto target = juce::SystemStats::getEnvironmentVariable ("QUARNEL_SCREENSHOT", {}); target.isNotEmpty())
    {
        juce::FileOutputStream out { juce::File (target) };
        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
    }
}

TEST (EndToEndPlugin, panelButtonKnobAndPreset)
{
    HostedEditor hosted;
    ASSERT_TRUE (hosted.open()) << hosted.plugin.error;
    ASSERT_TRUE (pumpUntil ([&]
                            { return showsTheInstrument (hosted.x, hosted.editorOnScreen()); }));

    const auto origin = hosted.editorOnScreen().getPosition();
    const WindowLayout layout (hosted.editor->getWidth(), hosted.editor->getHeight());
    const auto lower = layout.group ("MOD_MATRIX_", 1) + origin;

    // A panel button shows its panel: PRESETS is the fifth button from the left.
    const auto before = hosted.x.grab (lower);
    hosted.x.click (origin + layout.panelButton (4).getCentre());
    pumpUntil ([&]
               { return customProperty (hosted.state(), "CURRENT_PANEL") == 5 && shareChanged (before, hosted.x.grab (lower)) > 0.05; });
    EXPECT_EQ (customProperty (hosted.state(), "CURRENT_PANEL"), 5);
    EXPECT_GT (shareChanged (before, hosted.x.grab (lower)), 0.05);

    // A knob moves its parameter: the Master knob of the master section, dragged upwards.
    const double volumeBefore = (double) parameterIn (hosted.state(), "MASTER_VOL");
    const auto masterKnob = layout.cell (6, 0) + layout.group ("MASTER_", 1).getPosition() + origin;
    hosted.x.drag (masterKnob.getCentre(), masterKnob.getCentre().translated (0, -60));
    pumpUntil ([&]
               { return (double) parameterIn (hosted.state(), "MASTER_VOL") != volumeBefore; });
    EXPECT_NE ((double) parameterIn (hosted.state(), "MASTER_VOL"), volumeBefore);

    // A factory preset through the preset browser: a click into its list, then the fourth file
    // ("Lofi Osc Reed") chosen with the keys, as a user may.
    const auto stateBefore = hosted.state();
    const auto browser = layout.browser() + layout.group ("PRESETS_", 1).getPosition() + origin;
    const auto wave = layout.group ("WAVE_A_", 1) + origin;
    const auto waveBefore = hosted.x.grab (wave);
    const auto listBefore = hosted.x.grab (browser);
    hosted.x.click (browser.getPosition().translated (10 + browser.getWidth() / 4, browser.getHeight() / 2));
    // The clicked row is highlighted once the list has the click, and with it the keys.
    ASSERT_TRUE (pumpUntil ([&]
                            { return shareChanged (listBefore, hosted.x.grab (browser)) > 0.0; }));
    hosted.x.pressKey ("Home");
    for (int i = 0; i < 3; ++i)
        hosted.x.pressKey ("Down");
    hosted.x.pressKey ("Return");

    const auto valuesBefore = parametersOf (stateBefore);
    const auto parametersChanged = [&valuesBefore] (const juce::ValueTree& state)
    {
        int changed = 0;
        for (const auto& [id, value] : parametersOf (state))
            changed += valuesBefore.count (id) == 1 && valuesBefore.at (id) != value ? 1 : 0;
        return changed;
    };
    pumpUntil ([&]
               {
                   const auto state = hosted.state();
                   return customProperty (state, "WAV_MODE1") == 9 && parametersChanged (state) > 3
                          && shareChanged (waveBefore, hosted.x.grab (wave)) > 0.05; });

    const auto stateAfter = hosted.state();
    EXPECT_EQ (customProperty (stateAfter, "WAV_MODE1"), 9);
    EXPECT_GT (parametersChanged (stateAfter), 3);
    // The lo-fi mode has no waveform view and no sample stepping: the wave section's picture changed.
    EXPECT_GT (shareChanged (waveBefore, hosted.x.grab (wave)), 0.05);
}

TEST (EndToEndPlugin, openManualPassesTheInstalledPdf)
{
    RecordingOpener opener;
    HostedEditor hosted;
    ASSERT_TRUE (hosted.open()) << hosted.plugin.error;
    ASSERT_TRUE (pumpUntil ([&]
                            { return showsTheInstrument (hosted.x, hosted.editorOnScreen()); }));

    // The plug-in installs its manual into the fresh data folder as it starts.
    ASSERT_TRUE (installedManual().existsAsFile());

    ASSERT_TRUE (chooseOpenManual (hosted.x, hosted.editorOnScreen(), WindowLayout (hosted.editor->getWidth(), hosted.editor->getHeight())))
        << "no menu opened at the right click";
    EXPECT_TRUE (pumpUntil ([&opener]
                            { return ! opener.opened().isEmpty(); }));
    EXPECT_EQ (opener.opened(), juce::StringArray (installedManual().getFullPathName()));
}

//==============================================================================
// The standalone program, started as a user starts it.
struct StandaloneProgram
{
    RecordingOpener opener;
    XDisplay x;
    juce::ChildProcess program;
    juce::Rectangle<int> frame, editor;

    bool start()
    {
        if (! x.isOpen() || ! program.start (juce::StringArray { QUARNEL_STANDALONE_BINARY }, 0))
            return false;
        // Without a window manager the framework draws the frame: an even border around the
        // editor and a title bar above it. The program has started once the editor shows.
        return sleepUntil ([this]
                           {
                               const auto window = x.findWindow ("Quarnel");
                               if (window == 0)
                                   return false;
                               frame = x.screenBounds (window);
                               const int border = (frame.getWidth() - defaultWidth) / 2;
                               editor = { frame.getX() + border, frame.getBottom() - border - defaultHeight, defaultWidth, defaultHeight };
                               return showsTheInstrument (x, editor); });
    }

    ~StandaloneProgram() { program.kill(); }
};

TEST (EndToEndStandalone, opensShowsAPanelAndMovesAKnob)
{
    StandaloneProgram standalone;
    ASSERT_TRUE (standalone.start()) << "no window titled Quarnel appeared";
    auto& x = standalone.x;

    // The editor inside the frame is 1200 x 1080: the frame adds the same border on every side
    // and a title bar on top.
    const int border = (standalone.frame.getWidth() - defaultWidth) / 2;
    const int titleBar = standalone.frame.getHeight() - defaultHeight - 2 * border;
    EXPECT_GE (border, 0);
    EXPECT_LE (border, 8);
    EXPECT_GE (titleBar, 0);
    EXPECT_LE (titleBar, 40);
    EXPECT_GT (shareOfDetail (x.grab (standalone.editor)), 0.2);

    const WindowLayout layout (defaultWidth, defaultHeight);
    const auto origin = standalone.editor.getPosition();

    const auto lower = layout.group ("MOD_MATRIX_", 1) + origin;
    const auto before = x.grab (lower);
    x.click (origin + layout.panelButton (2).getCentre()); // MOD MATRIX
    sleepUntil ([&]
                { return shareChanged (before, x.grab (lower)) > 0.05; });
    EXPECT_GT (shareChanged (before, x.grab (lower)), 0.05);

    const auto knob = layout.cell (6, 0) + layout.group ("MASTER_", 1).getPosition() + origin;
    const auto knobBefore = x.grab (knob);
    x.drag (knob.getCentre(), knob.getCentre().translated (0, -60));
    sleepUntil ([&]
                { return shareChanged (knobBefore, x.grab (knob)) > 0.01; });
    EXPECT_GT (shareChanged (knobBefore, x.grab (knob)), 0.01);
}

// Every panel button shown, clicked as a user clicks it: each lower panel shows a picture of its
// own (none is the bare background of another). With QUARNEL_SCREENSHOT_DIR set, the screen
// pictures of the panels are written there as PNG files.
TEST (EndToEndStandalone, everyPanelButtonShowsAPanelOfItsOwn)
{
    StandaloneProgram standalone;
    ASSERT_TRUE (standalone.start()) << "no window titled Quarnel appeared";
    auto& x = standalone.x;
    const WindowLayout layout (defaultWidth, defaultHeight);
    const auto origin = standalone.editor.getPosition();
    const auto strip = layout.menuStrip();
    const juce::Rectangle<int> lower (origin.x, origin.y + strip.getBottom(), defaultWidth, defaultHeight - strip.getBottom());

    const auto folder = juce::SystemStats::getEnvironmentVariable ("QUARNEL_SCREENSHOT_DIR", {});
    std::vector<juce::Image> panels;
    for (size_t i = 0; i < WindowLayout::panelButtonOrder.size(); ++i)
    {
        const auto& prefix = WindowLayout::panelButtonOrder[i];
        SCOPED_TRACE (prefix);
        x.click (origin + layout.panelButton ((int) i).getCentre());
        // The first button's panel is the one shown at the start; each later one differs from
        // every panel before it once it shows.
        const auto isANewPanel = [&panels] (const juce::Image& picture)
        {
            if (shareOfDetail (picture) <= 0.2)
                return false;
            for (const auto& other : panels)
                if (shareChanged (other, picture) <= 0.05)
                    return false;
            return true;
        };
        juce::Image picture;
        sleepUntil ([&]
                    { return isANewPanel (picture = x.grab (lower)); });
        EXPECT_GT (shareOfDetail (picture), 0.2);
        for (const auto& other : panels)
            EXPECT_GT (shareChanged (other, picture), 0.05);
        panels.push_back (picture);

        if (juce::File::isAbsolutePath (folder))
        {
            const auto file = juce::File (folder).getChildFile ("standalone-" + prefix.toLowerCase().trimCharactersAtEnd ("_") + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (x.grab (standalone.editor), out));
        }
    }
}
