/*
 * Draws analysis results with JUCE graphics. Waveforms are drawn as per-pixel min/max columns, and
 * spectrograms are built through a Spectrogram into an image on a logarithmic frequency axis.
 * Energy decay plots share one DecayAxes between the grid, each curve, its legend row and the time
 * marks. drawBandDecays plots BandDecay curves that are already measured, while drawDecayCurves
 * runs energyDecayCurve and decayTime itself for each response. savePng writes through a hidden
 * temporary file beside the target and returns an empty string or a one-line reason.
 */
#include "Plot.h"

#include "Spectrogram.h"

#include <cmath>

namespace nimbrel::plot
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
    // Spreads the clamped level over five segments between six stops; the index is capped at 4 so
    // that unit 1.0 (position 5) lands fully on the last stop, and 0.5 gives position 2.5, halfway
    // from stop 2 to stop 3.
    auto position = juce::jlimit (0.0f, 1.0f, unit) * 5.0f;
    auto index = juce::jmin (4, (int)position);
    return stops[index].interpolatedWith (stops[index + 1], position - (float)index);
}

juce::Font smallFont()
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 13.0f, juce::Font::plain);
}

/** Energy decay against time: 0 dB at the top, -100 dB at the bottom, `seconds` across. */
struct DecayAxes
{
    juce::Rectangle<int> area;
    double seconds;

    // The 1e-9 floor keeps zero-length axes from dividing by zero; t = seconds maps to the right
    // edge.
    float x (double t) const { return (float)(area.getX() + t / juce::jmax (1.0e-9, seconds) * area.getWidth()); }
    // -db/100 is clamped to 0..1: 0 dB lands at the top, -60 dB at 60 % of the height, and
    // anything below -100 dB (such as the -300 dB of silence) is pinned to the bottom.
    float y (double db) const { return (float)(area.getY() + juce::jlimit (0.0, 1.0, -db / 100.0) * area.getHeight()); }
};

void drawDecayGrid (juce::Graphics& g, const DecayAxes& axes)
{
    const auto& area = axes.area;
    g.setFont (smallFont());
    // Eleven lines from 0 to -100 dB; the -60 dB line, the 60 dB fall that the decay times
    // measure, is drawn in a brighter tone than the rest.
    for (int db = 0; db >= -100; db -= 10)
    {
        g.setColour (db == -60 ? label.withAlpha (0.5f) : grid);
        g.drawHorizontalLine ((int)axes.y (db), (float)area.getX(), (float)area.getRight());
        g.setColour (label);
        g.drawText (juce::String (db) + " dB", area.getX() + 4, (int)axes.y (db) - 14, 60, 13,
                    juce::Justification::left);
    }
    drawTimeAxis (g, axes.seconds, area);
}

/** One curve, one point per pixel column, cut at the end of the curve or of the axes. */
void drawDecayCurve (juce::Graphics& g, const DecayAxes& axes, const std::vector<double>& curveDb, double sampleRate,
                     juce::Colour colour)
{
    // shown counts the samples that lie both in the curve and within the axes, and width is the
    // pixel span they cover (at least one column). For example, 2 s axes at 48 kHz over 1000 px
    // with a 1 s curve give shown = 48000 and width = 500.
    const auto length = (juce::int64)curveDb.size();
    const auto shown = juce::jmin (length, (juce::int64) (axes.seconds * sampleRate));
    const auto width = juce::jmax (1, (int)std::ceil (axes.x ((double)shown / sampleRate)) - axes.area.getX());
    // An empty curve, or axes too short to hold one sample, draws nothing.
    if (shown < 1)
        return;
    juce::Path curve;
    for (int x = 0; x < width; ++x)
    {
        // Maps pixel column x to sample x * shown / width, capped at the last sample; in the
        // example above, column 250 reads sample 24000.
        auto i = (size_t)juce::jmin (shown - 1, (juce::int64)x * shown / width);
        auto point = juce::Point<float> (axes.x ((double)i / sampleRate), axes.y (curveDb[i]));
        if (x == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (1.6f));
}

void drawLegendLine (juce::Graphics& g, const DecayAxes& axes, int row, const juce::String& text, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (smallFont());
    // Rows stack 16 px apart from the top right corner, right-aligned in a 200 px box, each in its
    // curve's colour.
    g.drawText (text, axes.area.getRight() - 210, axes.area.getY() + 8 + row * 16, 200, 15, juce::Justification::right);
}
} // namespace

juce::String bandName (double centreHz)
{
    // Centres from 1000 Hz up are written in kHz; lower ones are truncated to whole hertz.
    return centreHz >= 1000.0 ? juce::String (centreHz / 1000.0) + " kHz" : juce::String ((int)centreHz) + " Hz";
}

juce::String secondsText (double seconds)
{
    // A negative value is the unmeasured sentinel that decayTime and BandDecay use; other values
    // get two decimals.
    return seconds >= 0.0 ? juce::String (seconds, 2) + " s" : juce::String ("-");
}

analysis::Channels toChannels (const juce::AudioBuffer<float>& audio)
{
    // Copies each channel into its own vector of doubles, covering the buffer's full sample count.
    analysis::Channels channels;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        channels.emplace_back (audio.getReadPointer (ch), audio.getReadPointer (ch) + audio.getNumSamples());
    return channels;
}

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
    // Only the first two channels are labelled and drawn, the first as "L" and the second as "R".
    for (int ch = 0; ch < juce::jmin (2, audio.getNumChannels()); ++ch)
    {
        // Labels use the shade at full opacity, while the traces keep the partial alpha so that
        // the two channels show through each other.
        g.setColour (shades[ch].withAlpha (1.0f));
        g.drawText (ch == 0 ? "L" : "R", area.getRight() - 36 + ch * 16, area.getY() + 4, 14, 14,
                    juce::Justification::centred);
    }
    for (int ch = 0; ch < juce::jmin (2, audio.getNumChannels()); ++ch)
    {
        g.setColour (shades[ch]);
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Columns divide totalSamples, not the buffer length, so a shorter buffer stops early.
            // For example, 1000 samples over 500 px with a 600-sample buffer give two-sample
            // columns and leave column 300 onward empty.
            auto start = (int)((juce::int64)x * totalSamples / area.getWidth());
            auto end =
                juce::jmin (audio.getNumSamples(), (int)((juce::int64) (x + 1) * totalSamples / area.getWidth()));
            if (start >= end)
                continue;
            auto range = audio.findMinMax (ch, start, end - start);
            // Clamping to ±1 keeps clipped audio inside the area.
            auto top = area.getCentreY() - juce::jlimit (-1.0f, 1.0f, range.getEnd()) * half;
            auto bottom = area.getCentreY() - juce::jlimit (-1.0f, 1.0f, range.getStart()) * half;
            // At least one pixel tall, so silence still shows as a line.
            g.drawVerticalLine (area.getX() + x, top, juce::jmax (bottom, top + 1.0f));
        }
    }
}

void drawSpectrogram (juce::Graphics& g, const juce::AudioBuffer<float>& audio, double sampleRate, int totalSamples,
                      juce::Rectangle<int> area, bool fromLoudest)
{
    // Averages all channels into one buffer of totalSamples, zero past the audio's end, so the
    // picture shares the waveform's time axis.
    juce::AudioBuffer<float> mix (1, totalSamples);
    mix.clear();
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        mix.addFrom (0, 0, audio, ch, 0, juce::jmin (totalSamples, audio.getNumSamples()),
                     1.0f / (float)audio.getNumChannels());

    constexpr int fftSize = 2048;
    // One column per pixel, each one a 2048-sample frame.
    analysis::Spectrogram spectrogram (mix.getReadPointer (0), totalSamples, fftSize, area.getWidth());

    const double lowest = 30.0, highest = juce::jmin (20000.0, sampleRate * 0.5);
    auto top = 0.0f;
    // With fromLoudest, top starts at the spectrogram's -200 dB floor and rises to the highest
    // level of any bin; otherwise full scale (0 dB) is the top.
    if (fromLoudest)
    {
        top = -200.0f;
        for (int x = 0; x < spectrogram.getNumColumns(); ++x)
            for (int bin = 0; bin < spectrogram.getNumBins(); ++bin)
                top = juce::jmax (top, spectrogram.decibels (x, bin));
    }
    juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
        {
            // Rows run from the highest frequency at the top to the lowest at the bottom, evenly
            // in log frequency and taken at each row's centre. At 48 kHz the middle row asks for
            // about 775 Hz, which is bin round(775 x 2048 / 48000) = 33.
            auto frequency = lowest * std::pow (highest / lowest, 1.0 - (y + 0.5) / area.getHeight());
            auto bin =
                juce::jlimit (0, spectrogram.getNumBins() - 1, (int)std::round (frequency * fftSize / sampleRate));
            // A level equal to top maps to 1 (brightest) and top - 100 dB maps to 0; heat clamps
            // anything beyond that range.
            for (int x = 0; x < area.getWidth(); ++x)
                pixels.setPixelColour (x, y, heat ((spectrogram.decibels (x, bin) - top + 100.0f) / 100.0f));
        }
    }
    g.drawImageAt (picture, area.getX(), area.getY());

    g.setFont (smallFont());
    // Marks at or above the top of the axis are skipped; the rest use the same log mapping as the
    // rows.
    for (double f : {100.0, 1000.0, 10000.0})
    {
        if (f >= highest)
            continue;
        auto y = area.getY() +
                 (int)std::round ((1.0 - std::log (f / lowest) / std::log (highest / lowest)) * area.getHeight());
        g.setColour (label.withAlpha (0.35f));
        g.drawHorizontalLine (y, (float)area.getX(), (float)area.getRight());
        // On a dark backing, so the label reads over the brightest parts of the picture too.
        const auto text = bandName (f);
        g.setColour (background.withAlpha (0.7f));
        // The backing is sized to the label's measured width plus a small margin.
        g.fillRect (area.getX() + 2, y - 15, g.getCurrentFont().getStringWidth (text) + 5, 14);
        g.setColour (label);
        g.drawText (text, area.getX() + 4, y - 15, 80, 14, juce::Justification::left);
    }
}

void drawTimeAxis (juce::Graphics& g, double seconds, juce::Rectangle<int> area)
{
    const DecayAxes axes{area, seconds};
    g.setFont (smallFont());
    // The step is 1 s past 5 s, 0.5 s past 1 s, and 0.1 s otherwise. Marks start one step in and
    // stop half a step short of the end, so none sits on an edge; 3 s gives marks at 0.5 through
    // 2.5.
    auto step = seconds > 5.0 ? 1.0 : seconds > 1.0 ? 0.5 : 0.1;
    for (double t = step; t < seconds - 0.5 * step; t += step)
    {
        g.setColour (grid.withAlpha (0.6f));
        g.drawVerticalLine ((int)axes.x (t), (float)area.getY(), (float)area.getBottom());
        g.setColour (label);
        g.drawText (juce::String (t, 1) + " s", (int)axes.x (t) + 3, area.getBottom() - 16, 50, 14,
                    juce::Justification::left);
    }
}

void drawBandDecays (juce::Graphics& g, const std::vector<analysis::BandDecay>& bands, double sampleRate,
                     juce::Rectangle<int> area)
{
    g.setColour (background);
    g.fillRect (area);
    if (bands.empty())
        return;

    // The axes span the first band's curve length; drawDecayCurve cuts a longer curve at the right
    // edge.
    const DecayAxes axes{area, (double)bands.front().curveDb.size() / sampleRate};
    drawDecayGrid (g, axes);
    // Hue runs from 0 up to 0.8 in equal steps, so with seven bands the last gets 0.8 x 6/7, about
    // 0.69.
    for (size_t b = 0; b < bands.size(); ++b)
    {
        // Hues from red (low bands) round to blue (high bands), bright enough on the dark ground.
        auto colour =
            juce::Colour::fromHSV (0.8f * (float)b / (float)juce::jmax<size_t> (1, bands.size()), 0.65f, 1.0f, 1.0f);
        drawDecayCurve (g, axes, bands[b].curveDb, sampleRate, colour);
        drawLegendLine (g, axes, (int)b, bandName (bands[b].centreHz) + "  T60 " + secondsText (bands[b].decaySeconds),
                        colour);
    }
}

void drawDecayCurves (juce::Graphics& g, const std::vector<std::vector<float>>& responses,
                      const juce::StringArray& names, double sampleRate, double seconds, juce::Rectangle<int> area)
{
    g.setColour (background);
    g.fillRect (area);
    const DecayAxes axes{area, seconds};
    drawDecayGrid (g, axes);
    // Hue falls from 0.62 for the first response to 0 for the last; three responses get 0.62, 0.31
    // and 0. With a single response, jmax turns the zero divisor into 1.
    for (size_t i = 0; i < responses.size(); ++i)
    {
        // Blue for the first (shortest) through green and yellow to red for the last.
        auto colour = juce::Colour::fromHSV (
            0.62f * (1.0f - (float)i / (float)juce::jmax<size_t> (1, responses.size() - 1)), 0.7f, 1.0f, 1.0f);
        // Widened to double because energyDecayCurve takes doubles.
        const std::vector<double> response (responses[i].begin(), responses[i].end());
        const auto curve = analysis::energyDecayCurve (response);
        drawDecayCurve (g, axes, curve, sampleRate, colour);
        drawLegendLine (g, axes, (int)i,
                        names[(int)i] + "  T60 " + secondsText (analysis::decayTime (curve, sampleRate)), colour);
    }
}

juce::String savePng (const juce::Image& image, const juce::File& file)
{
    // A missing parent folder is reported before any temporary file is made.
    if (!file.getParentDirectory().isDirectory())
        return "cannot write \"" + file.getFullPathName() + "\": the folder does not exist";

    // The hidden temporary sits beside the target, so the finished PNG replaces the target in one
    // move; on an early return the TemporaryFile removes it.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        // The stream's scope closes the file before it is moved into place.
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        if (stream.failedToOpen() || !png.writeImageToStream (image, stream))
            return "cannot write \"" + file.getFullPathName() + "\": the folder is not writable";
        // Flushing first lets the status report any failed write before the move.
        stream.flush();
        if (stream.getStatus().failed())
            return "cannot write \"" + file.getFullPathName() + "\": " + stream.getStatus().getErrorMessage();
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return "cannot write \"" + file.getFullPathName() + "\": the finished file could not be moved into place";
    return {};
}

} // namespace nimbrel::plot
