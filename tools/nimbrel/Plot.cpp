/*
 * Draws the pictures for the demo and the impulse-response plot with JUCE graphics: a min/max
 * waveform per pixel column, a log-frequency spectrogram coloured by a fixed heat scale, and
 * octave-band decay curves with a grid and legend. Each function fills only the rectangle it is
 * given, so a caller can lay several out on one image. Waveforms and spectrograms share a time
 * axis through totalSamples. savePng writes a finished image through a temporary file.
 */
#include "Plot.h"

#include "Spectrogram.h"

#include <cmath>

namespace QVT::Cli::Plot
{
namespace
{
const juce::Colour background (0xff101418), grid (0xff2a323a), label (0xffc8d0d8);

// Dark blue through magenta and orange to pale yellow: levels stay readable in print.
juce::Colour heat (float unit)
{
    static const juce::Colour stops[] = {juce::Colour (0xff000004), juce::Colour (0xff3b0f70),
                                         juce::Colour (0xff8c2981), juce::Colour (0xffde4968),
                                         juce::Colour (0xfffe9f6d), juce::Colour (0xfffcfdbf)};
    // The unit range is spread over the five gaps between the six stops, and input outside 0 to 1
    // is clamped first. Unit 0.5 gives position 2.5, halfway between the third and fourth colours,
    // and index is capped at 4 so unit 1.0 lands exactly on the last stop.
    auto position = juce::jlimit (0.0f, 1.0f, unit) * 5.0f;
    auto index = juce::jmin (4, (int)position);
    return stops[index].interpolatedWith (stops[index + 1], position - (float)index);
}

juce::Font smallFont()
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 13.0f, juce::Font::plain);
}
} // namespace

void drawWaveform (juce::Graphics& g, const juce::AudioBuffer<float>& audio, int totalSamples,
                   juce::Rectangle<int> area)
{
    g.setColour (background);
    g.fillRect (area);
    g.setColour (grid);
    g.drawHorizontalLine (area.getCentreY(), (float)area.getX(), (float)area.getRight());

    const juce::Colour shades[] = {juce::Colour (0xc050b4ff), juce::Colour (0x90ffb450)};
    const auto half = area.getHeight() * 0.5f;
    g.setFont (smallFont());
    for (int ch = 0; ch < juce::jmin (2, audio.getNumChannels()); ++ch)
    {
        // The labels use the full-opacity shade while the traces stay translucent, so overlapping
        // left and right traces remain visible.
        g.setColour (shades[ch].withAlpha (1.0f));
        g.drawText (ch == 0 ? "L" : "R", area.getRight() - 36 + ch * 16, area.getY() + 4, 14, 14,
                    juce::Justification::centred);
    }
    for (int ch = 0; ch < juce::jmin (2, audio.getNumChannels()); ++ch)
    {
        g.setColour (shades[ch]);
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Column x covers samples from x*total/width up to (x+1)*total/width, and the 64-bit
            // product keeps long files from overflowing. With 480000 samples over 1000 columns,
            // each column spans 480 samples.
            auto start = (int)((juce::int64)x * totalSamples / area.getWidth());
            auto end =
                juce::jmin (audio.getNumSamples(), (int)((juce::int64) (x + 1) * totalSamples / area.getWidth()));
            // A buffer shorter than totalSamples leaves its remaining columns empty, which is how
            // several waveforms share one time axis.
            if (start >= end)
                continue;
            auto range = audio.findMinMax (ch, start, end - start);
            auto top = area.getCentreY() - juce::jlimit (-1.0f, 1.0f, range.getEnd()) * half;
            auto bottom = area.getCentreY() - juce::jlimit (-1.0f, 1.0f, range.getStart()) * half;
            // Each line is at least one pixel tall, so silence still shows as a line at the
            // centre.
            g.drawVerticalLine (area.getX() + x, top, juce::jmax (bottom, top + 1.0f));
        }
    }
}

void drawSpectrogram (juce::Graphics& g, const juce::AudioBuffer<float>& audio, double sampleRate, int totalSamples,
                      juce::Rectangle<int> area)
{
    // Each channel is added at 1/channels gain, making the mix their average; samples past the
    // buffer's end stay zero up to totalSamples.
    juce::AudioBuffer<float> mix (1, totalSamples);
    mix.clear();
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        mix.addFrom (0, 0, audio, ch, 0, juce::jmin (totalSamples, audio.getNumSamples()),
                     1.0f / (float)audio.getNumChannels());

    constexpr int fftSize = 2048;
    // The spectrogram has one column per pixel column, so decibels(x, bin) is read directly at x.
    Spectrogram spectrogram (mix.getReadPointer (0), totalSamples, fftSize, area.getWidth());

    const double lowest = 30.0, highest = juce::jmin (20000.0, sampleRate * 0.5);
    juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
        {
            // Rows run logarithmically from highest at the top to lowest at the bottom, each
            // sampled at its centre.
            auto frequency = lowest * std::pow (highest / lowest, 1.0 - (y + 0.5) / area.getHeight());
            // Takes the nearest FFT bin and clamps it to the spectrogram's bins: 1000 Hz at 48000
            // Hz gives 1000 * 2048 / 48000 = 42.7, rounded to bin 43.
            auto bin =
                juce::jlimit (0, spectrogram.getNumBins() - 1, (int)std::round (frequency * fftSize / sampleRate));
            // Maps -100 dB to 0 and 0 dB to 1 on the heat scale, and heat clamps anything beyond.
            for (int x = 0; x < area.getWidth(); ++x)
                pixels.setPixelColour (x, y, heat ((spectrogram.decibels (x, bin) + 100.0f) / 100.0f));
        }
    }
    g.drawImageAt (picture, area.getX(), area.getY());

    g.setFont (smallFont());
    for (double f : {100.0, 1000.0, 10000.0})
    {
        // A mark at or above the top frequency would fall outside the picture, so it is skipped;
        // at a 16000 Hz sample rate, 10 kHz is left out.
        if (f >= highest)
            continue;
        // Uses the same logarithmic mapping as the rows, with the label placed just above its
        // line.
        auto y = area.getY() +
                 (int)std::round ((1.0 - std::log (f / lowest) / std::log (highest / lowest)) * area.getHeight());
        g.setColour (label.withAlpha (0.35f));
        g.drawHorizontalLine (y, (float)area.getX(), (float)area.getRight());
        g.setColour (label);
        g.drawText (f >= 1000.0 ? juce::String ((int)(f / 1000.0)) + " kHz" : juce::String ((int)f) + " Hz",
                    area.getX() + 4, y - 15, 80, 14, juce::Justification::left);
    }
}

void drawBandDecays (juce::Graphics& g, const std::vector<BandDecay>& bands, double sampleRate,
                     juce::Rectangle<int> area)
{
    g.setColour (background);
    g.fillRect (area);
    if (bands.empty())
        return;

    // Every band is read up to the first band's curve length, so all curves need that same length,
    // with one value per sample.
    auto length = (int)bands.front().curveDb.size();
    auto seconds = length / sampleRate;
    // The guard keeps an empty curve from causing a division by zero.
    auto xFor = [&] (double t) { return (float)(area.getX() + t / juce::jmax (1.0e-9, seconds) * area.getWidth()); };
    // Puts 0 dB at the top and -100 dB at the bottom; lower levels are clamped to the bottom edge.
    auto yFor = [&] (double db)
    { return (float)(area.getY() + juce::jlimit (0.0, 1.0, -db / 100.0) * area.getHeight()); };

    g.setFont (smallFont());
    for (int db = 0; db >= -100; db -= 10)
    {
        // The -60 dB line is brighter because a curve's crossing of it marks the T60 decay time.
        g.setColour (db == -60 ? label.withAlpha (0.5f) : grid);
        g.drawHorizontalLine ((int)yFor (db), (float)area.getX(), (float)area.getRight());
        g.setColour (label);
        g.drawText (juce::String (db) + " dB", area.getX() + 4, (int)yFor (db) - 14, 60, 13, juce::Justification::left);
    }
    // Tick spacing grows with the length: every second above 5 s, every half second above 1 s,
    // otherwise every tenth. The loop stops half a step before the end so that no label sits on
    // the right edge.
    auto step = seconds > 5.0 ? 1.0 : seconds > 1.0 ? 0.5 : 0.1;
    for (double t = step; t < seconds - 0.5 * step; t += step)
    {
        g.setColour (grid);
        g.drawVerticalLine ((int)xFor (t), (float)area.getY(), (float)area.getBottom());
        g.setColour (label);
        g.drawText (juce::String (t, 1) + " s", (int)xFor (t) + 3, area.getBottom() - 16, 50, 14,
                    juce::Justification::left);
    }

    for (size_t b = 0; b < bands.size(); ++b)
    {
        // Hues from red (low bands) round to blue (high bands), bright enough on the dark ground.
        auto colour =
            juce::Colour::fromHSV (0.8f * (float)b / (float)juce::jmax<size_t> (1, bands.size()), 0.65f, 1.0f, 1.0f);
        juce::Path curve;
        const auto& db = bands[b].curveDb;
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Each pixel column reads the curve at the sample beneath it, capped at the last
            // sample.
            auto i = juce::jmin (length - 1, (int)((juce::int64)x * length / area.getWidth()));
            auto point = juce::Point<float> (xFor (i / sampleRate), yFor (db[(size_t)i]));
            if (x == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }
        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (1.6f));

        auto centre = bands[b].centreHz;
        auto name = centre >= 1000.0 ? juce::String (centre / 1000.0) + " kHz" : juce::String ((int)centre) + " Hz";
        auto decay = bands[b].decaySeconds >= 0.0 ? juce::String (bands[b].decaySeconds, 2) + " s" : juce::String ("-");
        // Places one legend line per band at the top right, 16 pixels apart.
        g.drawText (name + "  T60 " + decay, area.getRight() - 190, area.getY() + 8 + (int)b * 16, 180, 15,
                    juce::Justification::right);
    }
}

juce::String savePng (const juce::Image& image, const juce::File& file)
{
    if (!file.getParentDirectory().isDirectory())
        return "cannot write \"" + file.getFullPathName() + "\": the folder does not exist";

    // Writing into a hidden temporary file beside the target means a failed write leaves any
    // existing file at the target untouched.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        // The stream lives in its own scope, so it is closed before the temporary file replaces
        // the target.
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        if (stream.failedToOpen() || !png.writeImageToStream (image, stream))
            return "cannot write \"" + file.getFullPathName() + "\": the folder is not writable";
        stream.flush();
        if (stream.getStatus().failed())
            return "cannot write \"" + file.getFullPathName() + "\": " + stream.getStatus().getErrorMessage();
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return "cannot write \"" + file.getFullPathName() + "\": the finished file could not be moved into place";
    // An empty string means the image was written.
    return {};
}

} // namespace QVT::Cli::Plot
