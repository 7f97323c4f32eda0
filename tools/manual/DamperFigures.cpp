/*
 * Renders the processor's wet impulse response at each damper setting and measures its decay per
 * octave band. For each setting it writes a decay plot and a spectrogram, then writes a Markdown
 * table plus one section per setting into dampers.md. renderResponse supplies the audio and
 * writePlate frames each figure with a title. The loop collects table rows and page sections in
 * two strings, which are joined only after every setting has succeeded. Any failure returns its
 * message at once and leaves dampers.md unwritten.
 */
#include "DamperFigures.h"

#include "ParameterTable.h"
#include "Plot.h"
#include "Render.h"
#include "TailLength.h"

namespace nimbrel::manual
{
namespace
{
// Every render and measurement uses this rate, which the table's caption also names.
constexpr double sampleRate = 48000.0;
// A plate fills the pages width: 800 points across keep the 13-point lettering legible in print.
constexpr int plateWidth = 800, plateHeight = 360, titleHeight = 44;
// Drawn at twice the size, so the lettering stays sharp in print.
constexpr int pixelScale = 2;

juce::String twoDigits (int n)
{
    // Pads to two digits, so 3 becomes "03" and damper-03 sorts before damper-10.
    return juce::String (n).paddedLeft ('0', 2);
}

/** The figure as the Markdown refers to it: relative to the manual's folder, the parent of `folder`. */
juce::String relativePath (const juce::File& file)
{
    // For a folder named figures this gives figures/damper-03-decay.png.
    return file.getParentDirectory().getFileName() + "/" + file.getFileName();
}

/** A plate with its title above the drawing. */
template <typename Draw>
juce::String writePlate (const juce::File& file, const juce::String& title, Draw&& draw)
{
    // The image has twice as many pixels as points: 1600 by 808 for the 800 by 404 point layout.
    // The transform below lets drawing code work in points.
    juce::Image image (juce::Image::RGB, plateWidth * pixelScale, (plateHeight + titleHeight) * pixelScale, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float)pixelScale));
        g.fillAll (juce::Colour (0xff080a0c));
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 17.0f, juce::Font::bold));
        g.drawText (title, 10, 4, plateWidth - 20, 24, juce::Justification::left);
        // The drawing gets the area under the 44-point title band, measured in points.
        draw (g, juce::Rectangle<int> (0, titleHeight, plateWidth, plateHeight));
    }
    return plot::savePng (image, file);
}

/** The wet response alone at a damper setting: full mix, power on, everything else at default. */
QVT::Cli::RenderOutcome renderResponse (int damper)
{
    QVT::Cli::Settings settings;
    using QVT::Parameters::describe;
    settings.parameterTexts = {{describe (QVT::Parameters::damper).id, juce::String (damper)},
                               {describe (QVT::Parameters::mix).id, "100"},
                               {describe (QVT::Parameters::power).id, "On"}};
    // A single-sample unit impulse, so the output is the impulse response itself.
    juce::AudioBuffer<float> impulse (1, 1);
    impulse.setSample (0, 0, 1.0f);
    return QVT::Cli::renderThroughProcessor (impulse, sampleRate, settings);
}
} // namespace

juce::String writeDamperFigures (const juce::File& folder)
{
    // The control's name as the panel and the host show it.
    const juce::String name = QVT::Parameters::describe (QVT::Parameters::damper).id;
    juce::String table, pages;
    // Dampers are numbered from 1, as the panel shows them; damperDecaySeconds below takes the
    // zero-based index.
    for (int damper = 1; damper <= QVT::Parameters::describe (QVT::Parameters::damper).numChoices; ++damper)
    {
        auto outcome = renderResponse (damper);
        if (outcome.error.isNotEmpty())
            return outcome.error;
        const auto bands = analysis::octaveBandDecays (plot::toChannels (outcome.output), sampleRate);

        // The header is built from the first setting's bands, and each later row adds one cell per
        // band of its own.
        if (damper == 1)
        {
            table << "| " << name << " | Nominal |";
            for (auto& band : bands)
                table << " " << plot::bandName (band.centreHz) << " |";
            table << "\n|---:|---:|" << juce::String::repeatedString ("---:|", (int)bands.size()) << "\n";
        }
        const auto nominal = plot::secondsText (QVT::Cli::damperDecaySeconds (damper - 1));
        table << "| " << damper << " | " << nominal << " |";
        for (auto& band : bands)
            table << " " << plot::secondsText (band.decaySeconds) << " |";
        table << "\n";

        const auto stem = "damper-" + twoDigits (damper);
        const auto decayFile = folder.getChildFile (stem + "-decay.png");
        const auto spectrogramFile = folder.getChildFile (stem + "-spectrogram.png");
        auto error = writePlate (decayFile, name + " " + juce::String (damper) + ": energy decay per octave band",
                                 [&] (juce::Graphics& g, juce::Rectangle<int> area)
                                 { plot::drawBandDecays (g, bands, sampleRate, area); });
        // The spectrogram is drawn only after the decay plot has saved; an empty string from
        // writePlate means success.
        if (error.isEmpty())
            error = writePlate (spectrogramFile, name + " " + juce::String (damper) + ": spectrogram",
                                [&] (juce::Graphics& g, juce::Rectangle<int> area)
                                {
                                    plot::drawSpectrogram (g, outcome.output, sampleRate,
                                                           outcome.output.getNumSamples(), area, true);
                                    plot::drawTimeAxis (g, outcome.output.getNumSamples() / sampleRate, area);
                                });
        if (error.isNotEmpty())
            return error;

        // Each section gets a heading with the damper class, its measured band times as text, and
        // both figures linked relative to the manual's folder.
        pages << "\n### " << name << " " << damper << " {.damper}\n\n"
              << "Nominal decay time " << nominal << "; measured from 125 Hz to 8 kHz: ";
        juce::StringArray times;
        for (auto& band : bands)
            times.add (plot::secondsText (band.decaySeconds));
        pages << times.joinIntoString (", ") << ".\n\n"
              << "![" << name << " " << damper << ": energy decay per octave band](" << relativePath (decayFile)
              << ")\n\n"
              << "![" << name << " " << damper << ": spectrogram of the impulse response]("
              << relativePath (spectrogramFile) << ")\n";
    }
    table << "\n: Decay time (to -60 dB) per octave band, measured on the impulse response at 48 kHz.\n";

    const auto file = folder.getChildFile ("dampers.md");
    if (!file.replaceWithText (table + pages, false, false, "\n"))
        return "cannot write " + file.getFullPathName();
    return {};
}

} // namespace nimbrel::manual
