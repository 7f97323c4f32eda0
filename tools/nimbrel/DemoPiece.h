#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace QVT::Cli
{
/** A short dry stereo test piece, the same on every run: two seconds of percussive hits (kick,
    snare, hi-hat), two seconds of a plucked phrase, and a vocal-like vowel sweep (a buzzing
    source through three moving formant resonances). Peaks at -6 dBFS. */
juce::AudioBuffer<float> synthesiseDemoPiece (double sampleRate);

} // namespace QVT::Cli
