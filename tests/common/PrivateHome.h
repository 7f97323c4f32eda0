#pragma once

#include <string>

namespace nimbrel::test
{
/** The folder this test process uses as the user's home: made fresh on the first call, with HOME
    pointed at it and the XDG folder variables cleared, so nothing a test does reads or writes the
    real user's settings, plug-ins or documents. Removed when the process ends. Call it before
    anything asks JUCE for the user's folders (the JUCE test main does, first thing). */
const std::string& privateHome();
} // namespace nimbrel::test
