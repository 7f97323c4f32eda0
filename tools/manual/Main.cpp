// nimbrel_manual_figures <folder>
// Measures and draws what the manual shows of the plug-in itself: the ten damper settings' decay
// times and plates, the text the continuous controls show and the factory programs. Writes PNGs
// and Markdown fragments.

#include "ControlTables.h"
#include "DamperFigures.h"
#include "ProgramTable.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: nimbrel_manual_figures <folder>\n";
        return 2;
    }
    // The processor's parameter tree and the image code expect an initialised framework.
    juce::ScopedJuceInitialiser_GUI framework;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (!folder.createDirectory())
    {
        std::cerr << "nimbrel_manual_figures: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }
    auto error = nimbrel::manual::writeControlTables (folder);
    if (error.isEmpty())
        error = nimbrel::manual::writeProgramTable (folder);
    if (error.isEmpty())
        error = nimbrel::manual::writeDamperFigures (folder);
    if (error.isNotEmpty())
    {
        std::cerr << "nimbrel_manual_figures: " << error << "\n";
        return 1;
    }
    return 0;
}
