#pragma once

#include "ParameterTable.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <iterator>

namespace QVT::Artwork
{
/** Where the editor places its widgets, in logical pixels: the editor, the artwork renderer and the
    tests read them here. The artwork is drawn in these units and rendered at twice the size, so
    every widget's frame lands on whole pixels. */
namespace Layout
{
constexpr float pixelScale = 2.0f;

constexpr int panelWidth = 1280;
constexpr int panelHeight = 235;
constexpr int footerHeight = 29;

constexpr int knobSize = 115;
constexpr int knobFrames = 101;
constexpr int needleFrames = 101;
constexpr int lampSize = 25;

/** Knob wells, left to right; the parameter table says which knob sits in which. */
inline const juce::Rectangle<int> knobWells[] = {{161, 86, knobSize, knobSize},
                                                 {326, 86, knobSize, knobSize},
                                                 {841, 86, knobSize, knobSize},
                                                 {1006, 86, knobSize, knobSize}};
static_assert (std::size (knobWells) == (size_t)Parameters::numKnobs, "one well per knob");

inline const juce::Rectangle<int> lampSocket{756, 33, lampSize, lampSize};
inline const juce::Rectangle<int> meterWindow{504, 96, 275, 86};
inline const juce::Rectangle<int> productName{569, 34, 140, 35};

/** Footer widgets: the maker's banner and the settings button, one frame each. */
constexpr int bannerWidth = 171, bannerHeight = 27;
constexpr int settingsWidth = 23, settingsHeight = 27;
inline const juce::Rectangle<int> bannerButton{2, panelHeight + 2, bannerWidth, bannerHeight};
inline const juce::Rectangle<int> settingsButton{panelWidth - 46, panelHeight + footerHeight - 28, settingsWidth,
                                                 settingsHeight};

/** The about panel's version label sits at this logical point, reading to the right. */
inline const juce::Point<int> versionLabel{1140, 15};

/** Pointer angle of a knob, in radians clockwise from twelve o'clock: 1.2 pi at the minimum
    (about seven o'clock), 2 pi straight up, 2.8 pi at the maximum. */
inline float knobAngle (float position)
{
    return juce::MathConstants<float>::pi * (1.2f + 1.6f * position);
}
} // namespace Layout

} // namespace QVT::Artwork
