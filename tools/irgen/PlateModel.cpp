/*
 * Enumerates plate modes m-major then n, detunes each with the seeded generator, and keeps the
 * frequency and both pickup gains of those under maxFrequency.
 */
#include "PlateModel.h"

#include "Random.h"

#include <cmath>

namespace nimbrel::irgen
{
PlateModel::PlateModel (const Parameters& p, double maxFrequency)
{
    constexpr double pi = 3.14159265358979323846;
    const double rhoH = p.density * p.thickness;
    const double bending = p.youngsModulus * p.thickness * p.thickness * p.thickness /
                           (12.0 * (1.0 - p.poissonRatio * p.poissonRatio)) / rhoH; // D / rho h
    const double membrane = p.tension / rhoH;                                       // T / rho h
    const double shapeScale = 2.0 / std::sqrt (p.width * p.height);
    // The 1 % margin admits modes whose exact frequency lies just above the limit but whose
    // detuned one may fall below it.
    const double omegaMax = 2.0 * pi * maxFrequency * 1.01; // detuning may pull a mode back in

    Random random (p.seed);
    for (int m = 1;; ++m)
    {
        const double kx = m * pi / p.width;
        // Leaving ky out gives the lowest frequency for this m, so once even that exceeds the
        // limit, every larger m does as well.
        if (bending * kx * kx * kx * kx + membrane * kx * kx > omegaMax * omegaMax)
            break;
        for (int n = 1;; ++n)
        {
            const double ky = n * pi / p.height;
            const double k2 = kx * kx + ky * ky;
            const double omega0 = std::sqrt (bending * k2 * k2 + membrane * k2);
            // omega0 grows with n, so the first mode past the limit ends this row.
            if (omega0 > omegaMax)
                break;
            // The Gaussian is drawn for every mode inside the margin, before the cut below, so the
            // same seed and maxFrequency always produce the same detunings in the same order.
            const double omega = omega0 * (1.0 + p.detuning * random.gaussian());
            if (omega > 2.0 * pi * maxFrequency)
                continue;

            auto shape = [&] (Point q) { return shapeScale * std::sin (kx * q.x) * std::sin (ky * q.y); };
            const double atDriver = shape (p.driver);
            Mode mode;
            mode.frequency = omega / (2.0 * pi);
            for (int c = 0; c < 2; ++c)
                mode.gain[c] = atDriver * shape (p.pickups[c]) / (rhoH * omega);
            modeList.push_back (mode);
        }
    }
}

} // namespace nimbrel::irgen
