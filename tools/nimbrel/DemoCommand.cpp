/*
 * Builds the demo: synthesises a dry piece at 48 kHz, renders it twice through the processor
 * (default settings, then the damper parameter at 10) and measures each wet track's decay from the
 * sample where the dry piece ends. It then writes three 24-bit WAV files and a picture of
 * waveforms and spectrograms, and prints one line of figures per track. Track carries each file's
 * name, title, audio and decay for both figures and drawDemo. Any failure returns reportError at
 * once, so files written before it stay in the folder.
 */
#include "AudioFileIO.h"
#include "Commands.h"
#include "DemoPiece.h"
#include "ParameterTable.h"
#include "Plot.h"
#include "ProgressBar.h"
#include "Render.h"

#include <iostream>

namespace QVT::Cli
{
namespace
{
struct Track
{
    juce::String fileName, title;
    juce::AudioBuffer<float> audio;
    double decaySeconds = -1.0; // after the dry piece ends; negative for the dry track
};

juce::String figures (const Track& track, double sampleRate)
{
    // For example 480000 samples at 48 kHz give "10.00 s".
    auto text = juce::String (track.audio.getNumSamples() / sampleRate, 2) + " s, peak " +
                decibelText (peakDecibels (track.audio)) + ", RMS " + decibelText (rmsDecibels (track.audio));
    // The dry track is recognised by its file name and gets no decay figure.
    if (track.fileName != "dry.wav")
        text << ", decay to -60 dB "
             << (track.decaySeconds >= 0.0 ? juce::String (track.decaySeconds, 2) + " s after the piece ends"
                                           : juce::String ("not reached"));
    return text;
}

juce::Image drawDemo (const std::vector<Track>& tracks, double sampleRate)
{
    constexpr int width = 1600, margin = 16, titleHeight = 24, waveHeight = 110, spectrumHeight = 190, gap = 14;
    // Every track is drawn against the longest track's length, so the same time lies at the same x
    // in every row.
    int totalSamples = 0;
    for (auto& track : tracks)
        totalSamples = juce::jmax (totalSamples, track.audio.getNumSamples());

    // A 44 px headline, then 342 px per track (24 + 110 + 4 + 190 + 14), then 10 px; three tracks
    // give 1080 px.
    auto height = 44 + (int)tracks.size() * (titleHeight + waveHeight + 4 + spectrumHeight + gap) + 10;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff080a0c));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::bold));
    g.drawText ("NIMBREL demo: dry piece and its plate reverberation (" + juce::String (totalSamples / sampleRate, 1) +
                    " s shown, " + juce::String ((int)sampleRate) + " Hz)",
                margin, 10, width - 2 * margin, 26, juce::Justification::left);

    int y = 44;
    for (auto& track : tracks)
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain));
        g.drawText (track.title + ":  " + figures (track, sampleRate), margin, y, width - 2 * margin, titleHeight,
                    juce::Justification::left);
        y += titleHeight;
        nimbrel::plot::drawWaveform (g, track.audio, totalSamples, {margin, y, width - 2 * margin, waveHeight});
        y += waveHeight + 4;
        nimbrel::plot::drawSpectrogram (g, track.audio, sampleRate, totalSamples,
                                        {margin, y, width - 2 * margin, spectrumHeight});
        y += spectrumHeight + gap;
    }
    return image;
}
} // namespace

int runDemo (const Settings& settings)
{
    constexpr double sampleRate = 48000.0;
    auto directory = resolvePath (settings.directory);
    // createDirectory also succeeds when the folder already exists, so a file of that name is
    // reported separately.
    if (directory.existsAsFile())
        return reportError ("cannot write the demo into \"" + directory.getFullPathName() + "\": it is a file");
    if (!directory.createDirectory())
        return reportError ("cannot create the folder \"" + directory.getFullPathName() + "\"");

    std::vector<Track> tracks (3);
    tracks[0] = {"dry.wav", "Dry", synthesiseDemoPiece (sampleRate)};
    const auto dryLength = tracks[0].audio.getNumSamples();

    // defaults is an untouched Settings; damper10 differs only in setting the damper parameter's
    // text to "10".
    Settings defaults;
    Settings damper10;
    const juce::String damperId = Parameters::describe (Parameters::damper).id;
    damper10.parameterTexts.emplace_back (damperId, "10");
    const std::pair<const Settings*, juce::String> renders[] = {{&defaults, "Default settings"},
                                                                {&damper10, damperId + " 10"}};
    {
        // The bar lives only for the two renders, so it is finished before the figures are
        // printed.
        ProgressBar bar;
        for (int r = 0; r < 2; ++r)
        {
            auto outcome = renderThroughProcessor (tracks[0].audio, sampleRate, *renders[r].first,
                                                   [&bar, r] (double done) { bar.update ((r + done) / 2.0); });
            if (outcome.error.isNotEmpty())
                return reportError (outcome.error);
            // Render 0 fills track 1 and render 1 fills track 2; track 0 stays the dry piece.
            auto& track = tracks[(size_t)r + 1];
            track.fileName = r == 0 ? "wet-default.wav" : "wet-damper10.wav";
            track.title = renders[r].second + " (" + outcome.parameterTexts.joinIntoString (", ") + ")";
            track.audio = std::move (outcome.output);
            // Measured from dryLength, the sample where the dry piece ends in the wet track.
            track.decaySeconds =
                nimbrel::analysis::decayAfter (nimbrel::plot::toChannels (track.audio), (size_t)dryLength, sampleRate);
        }
    }

    // All three files are written as 24-bit, whatever format the settings hold.
    for (auto& track : tracks)
        if (auto error =
                writeAudioFile (directory.getChildFile (track.fileName), track.audio, sampleRate, SampleFormat::int24);
            error.isNotEmpty())
            return reportError (error);

    auto picture = directory.getChildFile ("demo.png");
    if (auto error = nimbrel::plot::savePng (drawDemo (tracks, sampleRate), picture); error.isNotEmpty())
        return reportError (error);

    // Printed only after every file has been written.
    for (auto& track : tracks)
        std::cout << track.fileName << ": " << figures (track, sampleRate) << std::endl;
    std::cout << "demo.png: waveforms and spectrograms; all in " << directory.getFullPathName() << std::endl;
    return 0;
}

} // namespace QVT::Cli
