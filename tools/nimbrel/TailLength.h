#pragma once

namespace QVT::Cli
{
/** Seconds to render after the input ends so that the reverberation of the given damper (index
    0..9) with the given pre-delay has fallen below -90 dB: one and a half decay times (the decay
    time is the time to fall by 60 dB), plus the early reflections, the pre-delay and a margin for
    the equaliser and the resampler. */
double defaultTailSeconds (int damperIndex, double preDelayMilliseconds) noexcept;

/** The damper's decay time (to -60 dB) in seconds: 0.47 s for index 0 up to 6.5 s for index 9. */
double damperDecaySeconds (int damperIndex) noexcept;

} // namespace QVT::Cli
