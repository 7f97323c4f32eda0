#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace QVT::Artwork
{
/** One mark of a knob scale: where it sits (the knob's position 0..1) and what it says. Marks
    without a label are minor ticks. */
struct ScaleMark
{
    float position;
    juce::String label;
};

/** The printed scale of one knob: its title above, the unit under the knob and the marks. */
struct KnobScale
{
    juce::String title;
    juce::String unit;
    std::vector<ScaleMark> marks;
};

/** The knob scales, one per well from the left, each made from its parameter's row: the name as
    title, the unit, and marks by the law. Positions come from the parameters' own laws and the
    knobs' travel, so a label reads what the host shows at that pointer angle. */
std::vector<KnobScale> makeKnobScales();

/** Position at which a knob of 101 frames shows choice entry k of n (its frame, truncated). */
float choicePosition (int entry, int numEntries);

} // namespace QVT::Artwork
