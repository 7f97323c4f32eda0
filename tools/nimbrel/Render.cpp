/*
 * Runs audio through the processor via a HostRig sized for the input's channel count, and measures
 * the level of a buffer. The render applies the state file, the program and the parameter texts in
 * that order, and returns at the first error. It then records the resulting parameter texts, works
 * out the tail, and processes input plus tail in place in chunks of whole blocks. Finally it
 * copies the rig's output channels out. peakDecibels and rmsDecibels measure a buffer in dB for
 * the summary.
 */
#include "Render.h"

#include "HostRig.h"
#include "NimbrelProcessor.h"
#include "ParameterTable.h"
#include "TailLength.h"

#include <cmath>

namespace QVT::Cli
{
RenderOutcome renderThroughProcessor (const juce::AudioBuffer<float>& input, double sampleRate,
                                      const Settings& settings, const Progress& progress)
{
    RenderOutcome outcome;
    HostRig rig (HostRig::layoutForInputChannels (input.getNumChannels()));

    // Each step stores its error text in outcome.error and returns at once, so no later step runs
    // after a failure.
    if (settings.statePath.isNotEmpty())
        if ((outcome.error =
                 rig.loadStateFile (juce::File::getCurrentWorkingDirectory().getChildFile (settings.statePath)))
                .isNotEmpty())
            return outcome;

    if (settings.program.isNotEmpty())
        if ((outcome.error = rig.selectProgram (settings.program)).isNotEmpty())
            return outcome;

    // Texts are applied after the state and the program, so they override both.
    for (auto& [id, text] : settings.parameterTexts)
        if ((outcome.error = rig.setParameterText (id, text)).isNotEmpty())
            return outcome;

    // Captured after every setting is applied, so the list shows the values actually rendered
    // with.
    for (int i = 0; i < rig.getProcessor().getParameters().size(); ++i)
        outcome.parameterTexts.add (rig.getProcessor().getParameters()[i]->getName (32) + " " +
                                    rig.getParameterText (i));

    // Scales the damper value by 9 and rounds it to a damper index; for example, 0.5 gives
    // lround(4.5) = 5.
    auto damperIndex = (int)std::lround (rig.getParameter (Parameters::damper) * 9.0f);
    auto preDelayMs = Parameters::delayMilliseconds (rig.getParameter (Parameters::delay));
    outcome.tailSeconds = settings.tailSeconds.value_or (defaultTailSeconds (damperIndex, preDelayMs));

    const auto inputLength = input.getNumSamples();
    // Rounds up to whole samples; 2.5 s at 44100 Hz gives 110250.
    const auto tailLength = (int)std::ceil (outcome.tailSeconds * sampleRate);
    const auto blockSize = settings.blockSize;

    // The rig may have more channels than the input, so clearing leaves the extra channels and the
    // tail region silent; mono input leaves channel 1 at zero.
    juce::AudioBuffer<float> buffer (rig.getNumChannels(), inputLength + tailLength);
    buffer.clear();
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, input, ch, 0, inputLength);

    auto started = juce::Time::getMillisecondCounterHiRes();
    rig.prepare (sampleRate, blockSize);

    // Chunks of whole blocks, so the block boundaries are those of a single pass.
    const auto chunk = blockSize * juce::jmax (1, 16384 / blockSize);
    for (int start = 0; start < buffer.getNumSamples(); start += chunk)
    {
        // The view points into buffer's own channel memory at offset start, so processing writes
        // in place; the last chunk may be shorter.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       juce::jmin (chunk, buffer.getNumSamples() - start));
        rig.process (view);
        if (progress)
            progress ((double)(start + view.getNumSamples()) / buffer.getNumSamples());
    }
    // Timing covers prepare and processing only, not loading state or setting parameters.
    outcome.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    // Keeps only the first getNumOutputChannels channels of the working buffer.
    outcome.output.setSize (rig.getNumOutputChannels(), buffer.getNumSamples());
    for (int ch = 0; ch < outcome.output.getNumChannels(); ++ch)
        outcome.output.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());
    return outcome;
}

double peakDecibels (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    // A peak of 1.0 gives 0 dB; an all-zero or empty buffer gives -inf.
    return peak > 0.0f ? 20.0 * std::log10 (peak) : -std::numeric_limits<double>::infinity();
}

double rmsDecibels (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (auto *p = buffer.getReadPointer (ch), *end = p + buffer.getNumSamples(); p != end; ++p)
            sum += (double)*p * *p;
    auto count = (double)buffer.getNumChannels() * buffer.getNumSamples();
    // Takes the mean square over every sample of every channel; a full-scale sine has mean square
    // 0.5, giving about -3.01 dB. When sum is zero, the -inf branch also skips dividing by a zero
    // count.
    return sum > 0.0 ? 10.0 * std::log10 (sum / count) : -std::numeric_limits<double>::infinity();
}

} // namespace QVT::Cli
