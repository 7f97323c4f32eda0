#pragma once

#include <juce_graphics/juce_graphics.h>

namespace QVT::Artwork::Surfaces
{
/** A repeatable value in [0, 1) for an integer lattice point; the artwork's only randomness. */
float latticeNoise (int x, int y, int seed);

/** Horizontal brushed grain written straight into the pixels of an area (in image pixels):
    each row carries its own streak level that drifts slowly along the row. */
void brushGrain (juce::Image& image, juce::Rectangle<int> pixelArea, float strength, int seed);

/** Concentric grain of spun metal around a centre (in image pixels), inside a radius. */
void spinGrain (juce::Image& image, juce::Point<float> centre, float radius, float strength, int seed);

/** A shallow groove or ridge along a rounded rectangle: dark above-left, light below-right when
    recessed, the other way round when raised. */
void bevel (juce::Graphics& g, juce::Rectangle<float> area, float corner, float width, bool recessed,
            float strength = 1.0f);

/** A soft shadow under a shape, cast down and to the right by the panel's top-left light. */
void castShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset, float softness, float opacity);

/** A round screw head with a cross slot, lit from the top left. */
void screwHead (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

} // namespace QVT::Artwork::Surfaces
