#pragma once

namespace nimbrel::irgen
{
/** Decay rate of the plate's modes, sigma(f) in 1/s (amplitude ~ e^{-sigma t}, T60 = 3 ln 10 / sigma).

        sigma(f) = s (1 + 0.04 / (1 + (f / 250 Hz)^2))  +  sigma0 + c2 f^2

    The first term is the damper: a porous pad held close to the plate, whose distance sets s.
    Air pumped through the pad couples best to the long low-frequency waves, hence the small
    extra loss at the bottom. The second term is the steel's own loss, thermoelastic and
    radiation damping, which grows with frequency: on a lightly damped plate it shortens the top
    octaves by more than half, on a heavily damped one it hardly shows. sigma0 is below what an
    unstretched 0.5 mm plate has, as the longest settings need a well-tensioned, low-loss plate.

    s is solved so that the mid band (707 Hz, between the 500 Hz and 1 kHz octaves) decays in the
    wanted time. */
struct PlateLosses
{
    /** sigma at frequency f for a plate whose mid band has the given T60. */
    static double decayRate (double frequency, double midDecaySeconds);
};

} // namespace nimbrel::irgen
