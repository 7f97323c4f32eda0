#pragma once

#include "DecayAnalysis.h"

#include <juce_graphics/juce_graphics.h>

namespace QVT::Cli
{
/** Pictures of audio for the demo and the impulse-response plot. All drawing is deterministic. */
namespace Plot
{
/** The waveform, min/max per pixel column, each channel in its own shade, over `totalSamples`
    (the buffer may be shorter, so several waveforms share one time axis). */
void drawWaveform (juce::Graphics& g, const juce::AudioBuffer<float>& audio, int totalSamples,
                   juce::Rectangle<int> area);

/** The spectrogram of the channels' mix on a logarithmic frequency axis (30 Hz .. 20 kHz or
    the Nyquist frequency), -100 dB .. 0 dB from dark to bright, over `totalSamples`. */
void drawSpectrogram (juce::Graphics& g, const juce::AudioBuffer<float>& audio, double sampleRate, int totalSamples,
                      juce::Rectangle<int> area);

/** The energy decay curves of the octave bands, 0 .. -100 dB over the response's length,
    with a legend of each band's decay time. */
void drawBandDecays (juce::Graphics& g, const std::vector<BandDecay>& bands, double sampleRate,
                     juce::Rectangle<int> area);

/** Writes the image as PNG beside the target and moves it into place; an empty string or a
    one-line reason. */
juce::String savePng (const juce::Image& image, const juce::File& file);
} // namespace Plot

} // namespace QVT::Cli
