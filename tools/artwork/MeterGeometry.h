#pragma once

#include "PanelLayout.h"

#include <cmath>

namespace QVT::Artwork
{
/** The needle's geometry inside the meter window, in logical pixels relative to the window's top
    left. The pivot sits below the window, hidden by the bezel, as on a wide-window VU meter. The
    needle swings linearly with its travel (0 at rest on the left, 0.5 upright, 1 full right), so
    the printed scale is placed by the same function as the needle frames. */
namespace MeterGeometry
{
constexpr float pivotX = 137.5f;
constexpr float pivotY = 158.0f;
constexpr float scaleRadius = 126.0f;
constexpr float halfSweepDegrees = 47.0f;

/** Needle angle in radians from upright, clockwise positive, for a travel of 0..1. */
inline float angleForTravel (float travel)
{
    return juce::degreesToRadians (halfSweepDegrees * (2.0f * travel - 1.0f));
}

inline juce::Point<float> pointAt (float travel, float radius)
{
    auto a = angleForTravel (travel);
    return {pivotX + radius * std::sin (a), pivotY - radius * std::cos (a)};
}

/** The needle follows amplitude linearly. Full travel is +3 VU, so 0 VU sits at 10^(-3/20)
    of the travel, as on a classic VU movement. */
inline float travelForVu (float vu)
{
    return std::pow (10.0f, (vu - 3.0f) / 20.0f);
}

/** Travel of the percentage scale, where 100 % is 0 VU. */
inline float travelForPercent (float percent)
{
    return travelForVu (0.0f) * percent / 100.0f;
}
} // namespace MeterGeometry

} // namespace QVT::Artwork
