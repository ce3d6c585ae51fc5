// Theme files (".qnTheme"): XML with root THEME, read into the running theme of the settings
// tree, then written out again as a theme file.

#include "FuzzSupport.h"

#include "controls/ThemeTree.h"
#include "controls/TreeChangeListener.h"

#include <memory>
#include <utility>

namespace
{
// Whether an input changed the running theme. An input that left it as it was would write the
// very file the last save wrote, so that save is skipped. The first input is always saved.
bool themeChanged = true;

std::unique_ptr<TreeChangeListener>& themeChanges()
{
    static std::unique_ptr<TreeChangeListener> listener;
    return listener;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();

    // The running theme an editor sets up from the installed default theme: without it a
    // theme file is parsed but nothing is read into it or written out.
    auto& p = fuzzsupport::processor();
    auto settings = p.getSettings();
    themeChanges() = std::make_unique<TreeChangeListener> (ThemeTree::setUp (settings, p.getDefaultThemeFile()),
                                                           []
                                                           { themeChanged = true; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& p = fuzzsupport::processor();
    const auto folder = fuzzsupport::scratchFolder();
    p.loadThemeFile (fuzzsupport::writeFile (folder.getChildFile ("fuzz.qnTheme"), data, size));

    if (std::exchange (themeChanged, false))
    {
        // Written as a new file each time: a file already there would go to the trash, which
        // would fill up over a run.
        const auto saved = folder.getChildFile ("saved.qnTheme");
        saved.deleteFile();
        p.saveThemeFile (saved);
    }

    fuzzsupport::pumpMessages();
    return 0;
}
