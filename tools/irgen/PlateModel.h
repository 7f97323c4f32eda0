#pragma once

#include <cstdint>
#include <vector>

namespace nimbrel::irgen
{
/** Modes of a thin, tensioned, simply supported rectangular steel plate (Kirchhoff-Love theory).

    The transverse displacement w obeys  rho h w_tt = -D lap^2 w + T lap w  with bending stiffness
    D = E h^3 / (12 (1 - nu^2)) and in-plane tension T per unit edge length. With simply
    supported edges the modes are  phi_mn = 2 / sqrt(a b) sin(m pi x / a) sin(n pi y / b)  and
        omega_mn^2 = (D / rho h) k^4 + (T / rho h) k^2,   k^2 = (m pi / a)^2 + (n pi / b)^2,
    so the plate is dispersive: high frequencies travel faster, which gives the plate its bright,
    splashy onset. The modal density of the bending part is constant, (a b / 2) sqrt(rho h / D)
    modes per hertz, about 1.3 per Hz for 2 m x 1 m x 0.5 mm steel: some 26 000 modes below 20 kHz.

    A real plate is never exactly uniform: every mode frequency is detuned by a small random
    amount (thickness and tension variations), which also lifts the exact degeneracies of a
    2:1 rectangle that would otherwise beat audibly.

    The impulse response of the displacement at a pickup to a force impulse at the driver is
        w(t) = sum_k phi_k(driver) phi_k(pickup) / (rho h omega_k) sin(omega_k t) e^{-sigma_k t}.
*/
class PlateModel
{
public:
    struct Point
    {
        double x, y; // metres from a corner
    };

    struct Parameters
    {
        double width = 2.0;        // a, metres
        double height = 1.0;       // b, metres
        double thickness = 0.0005; // h, metres
        double youngsModulus = 2.0e11;
        double density = 7850.0; // kg / m^3
        double poissonRatio = 0.3;
        double tension = 2000.0;  // N / m along the edges
        double detuning = 0.0015; // relative standard deviation of the mode frequencies
        uint64_t seed = 0x51A7E5EED;
        Point driver{0.93, 0.41};
        Point pickups[2]{{1.41, 0.67}, {0.46, 0.29}};
    };

    struct Mode
    {
        double frequency; // Hz
        double gain[2];   // phi(driver) phi(pickup) / (rho h omega) for each pickup
    };

    /** All modes below maxFrequency, in a fixed order. Both stored rates use one plate: build it
        with the same maxFrequency and leave out what a rate cannot hold. */
    PlateModel (const Parameters& parameters, double maxFrequency);

    const std::vector<Mode>& modes() const noexcept { return modeList; }

private:
    std::vector<Mode> modeList;
};

} // namespace nimbrel::irgen
