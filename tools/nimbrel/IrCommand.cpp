/*
 * Renders the reverb's impulse response. It checks the output and optional plot paths, feeds a
 * one-sample unit impulse through the processor with mix and power forced, and writes the result.
 * It then measures the energy decay per octave band and draws it into a PNG when a plot was
 * requested. Finally it prints a one-line summary with each band's T60. Both paths are checked
 * before rendering, so a bad plot name fails before any audio is written.
 */
#include "AudioFileIO.h"
#include "Commands.h"
#include "ParameterTable.h"
#include "Plot.h"
#include "Render.h"

#include <iostream>

namespace QVT::Cli
{
int runIr (const Settings& settings)
{
    auto outputFile = resolvePath (settings.outputPath);
    if (auto error = checkOutputFile (outputFile, settings.format); error.isNotEmpty())
        return reportError (error);

    // An empty plot path leaves plotFile as a default File, which the checks below compare
    // against.
    auto plotFile = settings.plotPath.isNotEmpty() ? resolvePath (settings.plotPath) : juce::File();
    if (plotFile != juce::File())
    {
        if (!plotFile.hasFileExtension ("png"))
            return reportError ("cannot write the plot \"" + plotFile.getFullPathName() +
                                "\": its name must end in .png");
        if (!plotFile.getParentDirectory().isDirectory())
            return reportError ("cannot write the plot \"" + plotFile.getFullPathName() +
                                "\": the folder does not exist");
    }

    // The wet path alone: full mix, power on; the user's settings may not override these two.
    auto wetOnly = settings;
    wetOnly.parameterTexts.emplace_back (Parameters::describe (Parameters::mix).id, "100");
    wetOnly.parameterTexts.emplace_back (Parameters::describe (Parameters::power).id, "On");

    // A single sample of 1.0 is the unit impulse, so the output is the response starting at that
    // sample.
    juce::AudioBuffer<float> impulse (1, 1);
    impulse.setSample (0, 0, 1.0f);
    auto outcome = renderThroughProcessor (impulse, settings.sampleRate, wetOnly);
    if (outcome.error.isNotEmpty())
        return reportError (outcome.error);

    if (auto error = writeAudioFile (outputFile, outcome.output, settings.sampleRate, settings.format);
        error.isNotEmpty())
        return reportError (error);

    // The bands are measured even without a plot, because the summary line below lists their decay
    // times.
    auto bands = nimbrel::analysis::octaveBandDecays (nimbrel::plot::toChannels (outcome.output), settings.sampleRate);
    if (plotFile != juce::File())
    {
        juce::Image image (juce::Image::RGB, 1200, 640, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff080a0c));
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 17.0f, juce::Font::bold));
        // The title lists the parameter texts as reported back by the render.
        g.drawText (
            "NIMBREL impulse response, energy decay per octave band: " + outcome.parameterTexts.joinIntoString (", ") +
                ", " + juce::String ((int)settings.sampleRate) + " Hz",
            16, 8, 1168, 26, juce::Justification::left);
        nimbrel::plot::drawBandDecays (g, bands, settings.sampleRate, {16, 42, 1168, 582});
        if (auto error = nimbrel::plot::savePng (image, plotFile); error.isNotEmpty())
            return reportError (error);
    }

    juce::StringArray decays;
    // Centres of 1000 Hz and above are written in kHz, so 2000 becomes 2k and 125 stays 125; a
    // negative decay time is printed as "-".
    for (auto& band : bands)
        decays.add ((band.centreHz >= 1000.0 ? juce::String (band.centreHz / 1000.0) + "k"
                                             : juce::String ((int)band.centreHz)) +
                    " " + (band.decaySeconds >= 0.0 ? juce::String (band.decaySeconds, 2) : juce::String ("-")));
    std::cout << outputFile.getFileName() << ": stereo impulse response, "
              << juce::String (outcome.output.getNumSamples() / settings.sampleRate, 2) << " s at "
              << (int)settings.sampleRate << " Hz, " << describe (settings.format) << "; peak "
              << decibelText (peakDecibels (outcome.output))
              << "; T60 per octave (Hz s): " << decays.joinIntoString (", ") << std::endl;
    return 0;
}

} // namespace QVT::Cli
