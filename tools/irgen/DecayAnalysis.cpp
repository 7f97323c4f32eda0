/*
 * Measures how fast a response decays: a band is isolated by a time-reversed biquad pair, its
 * Schroeder energy decay curve is formed in dB, and a straight line fitted to that curve gives
 * T60; midDecayTime chains all three for the 500 Hz and 1 kHz bands and averages the results.
 */
#include "DecayAnalysis.h"

#include <algorithm>
#include <cmath>

namespace nimbrel::irgen
{
std::vector<double> DecayAnalysis::octaveBand (const std::vector<double>& x, double sampleRate, double centreHz)
{
    // Band-pass coefficients normalised by a0, with alpha = sin w / (2Q) and Q = sqrt 2; b1 is
    // zero, so it drops out of the state update below.
    const double w = 2.0 * 3.14159265358979323846 * centreHz / sampleRate;
    const double alpha = std::sin (w) / (2.0 * std::sqrt (2.0));
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;

    // Both passes run over the reversed signal, so the filters' own ringing spreads toward earlier
    // time instead of lengthening the decay being measured; the result is reversed back at the
    // end.
    std::vector<double> y (x.rbegin(), x.rend());
    for (int pass = 0; pass < 2; ++pass)
    {
        double s1 = 0.0, s2 = 0.0;
        for (double& v : y)
        {
            const double out = b0 * v + s1;
            s1 = -a1 * out + s2;
            s2 = b2 * v - a2 * out;
            v = out;
        }
    }
    std::reverse (y.begin(), y.end());
    return y;
}

std::vector<double> DecayAnalysis::energyDecayCurve (const std::vector<double>& x)
{
    std::vector<double> edc (x.size());
    double sum = 0.0;
    // Summed from the end, so edc[i] is the energy from i onward: for x = {1, 1} it is {2, 1},
    // which becomes 0 dB and -3.01 dB.
    for (size_t i = x.size(); i-- > 0;)
    {
        sum += x[i] * x[i];
        edc[i] = sum;
    }
    // An empty or silent input divides by 1, and the 1e-30 floor below keeps the log finite at
    // -300 dB.
    const double total = edc.empty() || edc[0] <= 0.0 ? 1.0 : edc[0];
    for (auto& e : edc)
        e = 10.0 * std::log10 (std::max (e / total, 1e-30));
    return edc;
}

double DecayAnalysis::t30 (const std::vector<double>& edcDb, double sampleRate)
{
    double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    // The fit stops at the first sample below -35 dB and skips those still above -5 dB.
    for (size_t i = 0; i < edcDb.size() && edcDb[i] >= -35.0; ++i)
    {
        if (edcDb[i] > -5.0)
            continue;
        const double t = (double)i / sampleRate;
        n += 1;
        st += t;
        sy += edcDb[i];
        stt += t * t;
        sty += t * edcDb[i];
    }
    // The least-squares slope in dB/s is (n sty - st sy) / (n stt - st^2), and T60 = -60 / slope:
    // a slope of -30 dB/s gives 2 s.
    return -60.0 * (n * stt - st * st) / (n * sty - st * sy);
}

double DecayAnalysis::midDecayTime (const std::vector<double>& x, double sampleRate)
{
    return 0.5 * (t30 (energyDecayCurve (octaveBand (x, sampleRate, 500.0)), sampleRate) +
                  t30 (energyDecayCurve (octaveBand (x, sampleRate, 1000.0)), sampleRate));
}

} // namespace nimbrel::irgen
