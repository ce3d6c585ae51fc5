// The pictures of the user's manual: the editor painted into PNG images, one per panel and
// wave panel. Disabled in the normal run; scripts/manual-screenshots.sh runs it under Xvfb and
// names the folder to write into (QUARNEL_SCREENSHOT_DIR, src/resources/manual/images).
#include "processor/Identifiers.h"
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

namespace
{
struct Shot
{
    const char* file;
    int panel; // CURRENT_PANEL
    int wavePanel; // WAVE_PANEL
    int waveMode; // WAV_MODE1, 0 to keep the preset's
    enum Part
    {
        whole,
        upper,
        lower
    } part;
};

// The window's upper part (top bar, wave and oscillator sections) ends where the bar behind the
// panel buttons begins: the editor's own layout units for a window of this size.
int panelStripTop (int width, int height)
{
    const float unit = (float) width * 0.9f / 13.3f;
    const int row = (int) (unit * 1.1f);
    const int margin = (int) ((float) width * 0.01f);
    const int gap = (int) ((float) height * 0.05f);
    const int upperTop = (int) ((float) margin + (float) width * 0.018f) + (int) ((float) width * 0.07f);
    const int upperPanels = gap + 2 * row;
    const int strip = (int) ((float) (upperTop + upperPanels + gap) + (float) row * 1.92f);
    return strip + (int) ((float) (int) ((float) row * 0.3f) * 0.6f);
}

void settle (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (ManualScreenshots, DISABLED_paintTheEditorIntoTheManualImages)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("QUARNEL_SCREENSHOT_DIR", {});
    ASSERT_TRUE (juce::File::isAbsolutePath (target)) << "QUARNEL_SCREENSHOT_DIR must name a folder";
    const juce::File folder (target);
    ASSERT_TRUE (folder.createDirectory());

    ScopedTestHome home;
    QuarnelAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    auto custom = processor.getCustomData();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    settle (800);

    const Shot shots[] = {
        { "window.png", 1, 4, 0, Shot::whole },
        { "wave-a.png", 1, 1, 0, Shot::upper },
        { "wave-b.png", 1, 2, 0, Shot::upper },
        { "dual.png", 1, 3, 0, Shot::upper },
        { "dual-f.png", 1, 4, 0, Shot::upper },
        { "lofi-osc.png", 1, 1, 9, Shot::upper },
        { "panel-effects.png", 1, 4, 0, Shot::lower },
        { "panel-mods.png", 2, 4, 0, Shot::lower },
        { "panel-options.png", 3, 4, 0, Shot::lower },
        { "panel-samples.png", 4, 4, 0, Shot::lower },
        { "panel-presets.png", 5, 4, 0, Shot::lower },
        { "panel-matrix.png", 6, 4, 0, Shot::lower },
    };

    const auto presetWaveMode = custom.getProperty (ids::WAV_MODE1);

    for (const auto& shot : shots)
    {
        SCOPED_TRACE (shot.file);
        custom.setProperty (ids::WAV_MODE1, shot.waveMode != 0 ? juce::var (shot.waveMode) : presetWaveMode, nullptr);
        custom.setProperty (ids::CURRENT_PANEL, shot.panel, nullptr);
        custom.setProperty (ids::WAVE_PANEL, shot.wavePanel, nullptr);
        settle (700);

        auto area = editor->getLocalBounds();
        const int split = juce::jlimit (0, area.getHeight(), panelStripTop (area.getWidth(), area.getHeight()));

        if (shot.part == Shot::upper)
            area = area.removeFromTop (split);
        else if (shot.part == Shot::lower)
            area = area.withTrimmedTop (split);

        const auto image = editor->createComponentSnapshot (area, true, 0.75f);
        const auto file = folder.getChildFile (shot.file);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    custom.setProperty (ids::WAV_MODE1, presetWaveMode, nullptr);
    editor.reset();
    settle (100);
}
