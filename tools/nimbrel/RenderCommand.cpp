/*
 * Carries out the render command: it resolves both paths against the working directory, checks the
 * output file, and reads the input before any processing. It then renders with a terminal progress
 * bar, writes the result in the chosen format, and prints one summary line. Every failure goes
 * through reportError, which prints the message and yields exit status 1; success returns 0.
 */
#include "AudioFileIO.h"
#include "Commands.h"
#include "ProgressBar.h"
#include "Render.h"

#include <iostream>

namespace QVT::Cli
{
int reportError (const juce::String& message)
{
    std::cerr << "nimbrel: " << message << std::endl;
    return 1;
}

juce::File resolvePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String decibelText (double decibels)
{
    // Shows one decimal place, or -inf for the non-finite value that silence produces.
    return (std::isfinite (decibels) ? juce::String (decibels, 1) : juce::String ("-inf")) + " dBFS";
}

int runRender (const Settings& settings)
{
    auto inputFile = resolvePath (settings.inputPath);
    auto outputFile = resolvePath (settings.outputPath);

    // Everything that can be checked before the work starts is checked first.
    if (auto error = checkOutputFile (outputFile, settings.format); error.isNotEmpty())
        return reportError (error);

    AudioFileContents input;
    if (auto error = readAudioFile (inputFile, input); error.isNotEmpty())
        return reportError (error);

    RenderOutcome outcome;
    {
        // The bar lives in its own block, so its destructor clears the line before any error or
        // summary is printed.
        ProgressBar bar;
        outcome = renderThroughProcessor (input.samples, input.sampleRate, settings,
                                          [&bar] (double done) { bar.update (done); });
    }
    if (outcome.error.isNotEmpty())
        return reportError (outcome.error);

    if (auto error = writeAudioFile (outputFile, outcome.output, input.sampleRate, settings.format); error.isNotEmpty())
        return reportError (error);

    // Output length includes the tail, so this is input seconds plus tail seconds.
    auto seconds = outcome.output.getNumSamples() / input.sampleRate;
    auto peak = peakDecibels (outcome.output);
    // The realtime factor divides by at least 1e-9 to avoid dividing by zero; 10 s rendered in 0.5
    // s prints 20.0x. The clipping note appears when the peak is above 0 dBFS and the format is
    // not float32.
    std::cout << outputFile.getFileName() << ": " << juce::String (seconds, 2) << " s ("
              << juce::String (input.samples.getNumSamples() / input.sampleRate, 2) << " s + "
              << juce::String (outcome.tailSeconds, 2) << " s tail), "
              << (input.samples.getNumChannels() == 1 ? "mono in, " : "") << outcome.output.getNumChannels() << " ch, "
              << juce::String (input.sampleRate, 0) << " Hz, " << describe (settings.format) << "; "
              << "rendered in " << juce::String (outcome.processingSeconds, 2) << " s, "
              << juce::String (seconds / juce::jmax (1.0e-9, outcome.processingSeconds), 1) << "x realtime; peak "
              << decibelText (peak)
              << (peak > 0.0 && settings.format != SampleFormat::float32 ? " (clipped in the file)" : "") << std::endl;
    return 0;
}

} // namespace QVT::Cli
