#pragma once

#include "DecayAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

// Pictures of audio for the demo, the impulse-response plots, the generator and the manual.
// All drawing is deterministic.
namespace nimbrel::plot
{
/** An octave band's name as the plots write it: "125 Hz", "2 kHz". */
juce::String bandName (double centreHz);

/** A decay time as the plots write it: "1.23 s", or "-" when it was not measurable (negative). */
juce::String secondsText (double seconds);

/** The channels of a buffer as the analysis takes them. */
analysis::Channels toChannels (const juce::AudioBuffer<float>& audio);

/** The waveform, min/max per pixel column, each channel in its own shade, over `totalSamples`
    (the buffer may be shorter, so several waveforms share one time axis). */
void drawWaveform (juce::Graphics& g, const juce::AudioBuffer<float>& audio, int totalSamples,
                   juce::Rectangle<int> area);

/** The spectrogram of the channels' mix on a logarithmic frequency axis (30 Hz .. 20 kHz or
    the Nyquist frequency), -100 dB .. 0 dB from dark to bright, over `totalSamples`. With
    `fromLoudest`, the 100 dB range ends at the picture's loudest level instead of full scale (for
    responses, whose energy spreads over time and frequency). */
void drawSpectrogram (juce::Graphics& g, const juce::AudioBuffer<float>& audio, double sampleRate, int totalSamples,
                      juce::Rectangle<int> area, bool fromLoudest = false);

/** Second marks along the bottom of an area that shows `seconds` of time from left to right. */
void drawTimeAxis (juce::Graphics& g, double seconds, juce::Rectangle<int> area);

/** The energy decay curves of the octave bands, 0 .. -100 dB over the response's length,
    with a legend of each band's decay time. */
void drawBandDecays (juce::Graphics& g, const std::vector<analysis::BandDecay>& bands, double sampleRate,
                     juce::Rectangle<int> area);

/** Broadband energy decay curves of several responses, 0 .. -100 dB over `seconds`, one colour
    each from blue (first) to red (last), with a legend of their names and decay times. */
void drawDecayCurves (juce::Graphics& g, const std::vector<std::vector<float>>& responses,
                      const juce::StringArray& names, double sampleRate, double seconds, juce::Rectangle<int> area);

/** Writes the image as PNG beside the target and moves it into place; an empty string or a
    one-line reason. */
[[nodiscard]] juce::String savePng (const juce::Image& image, const juce::File& file);
} // namespace nimbrel::plot
