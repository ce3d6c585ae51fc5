// Theme files (".qnTheme"): XML with root THEME, read into the running theme of the settings
// tree, then written out again as a theme file.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    fuzzsupport::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& p = fuzzsupport::processor();
    const auto folder = fuzzsupport::scratchFolder();
    p.loadThemeFile (fuzzsupport::writeFile (folder.getChildFile ("fuzz.qnTheme"), data, size));
    p.saveThemeFile (folder.getChildFile ("saved.qnTheme"));
    fuzzsupport::pumpMessages();
    return 0;
}
