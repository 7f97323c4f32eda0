#pragma once

#include <string>

namespace nimbrel::test
{
/** The folder this test process uses as the user's home: made fresh on the first call, with HOME
    pointed at it and the XDG folder variables cleared, so nothing a test does reads or writes the
    real user's settings, plug-ins or documents. Removed when the process ends. Call it before
    anything asks JUCE for the user's folders (the JUCE test main does, first thing). */
const std::string& privateHome();

/** Makes an LV2 bundle the one JUCE's LV2 host finds for its URI. That host loads every bundle under
    ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2 as it starts, and lilv keeps the first plug-in it
    finds for a URI; a link in the private ~/.lv2 (searched first) makes the first one this bundle,
    whatever copy of NIMBREL the machine has installed elsewhere. Call before creating the format. */
void findLv2BundleFirst (const std::string& bundle);
} // namespace nimbrel::test
