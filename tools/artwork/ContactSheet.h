#pragma once

#include "ArtworkSet.h"
#include "Lettering.h"
#include "ParameterTable.h"

#include <array>

namespace QVT::Artwork
{
/** A review picture: the editor composed from the artwork as the widgets will draw it, at a few
    settings, lit and unlit, with single frames and the about picture below. */
class ContactSheet
{
public:
    ContactSheet (const ArtworkSet& artwork, const Lettering& lettering);

    juce::Image render() const;

    /** The editor of a fresh instance with no signal (every control at its default, the needle at
        rest), lit or with the power off. */
    juce::Image renderEditorAtRest (bool powerOn) const;

private:
    struct EditorState
    {
        std::array<float, Parameters::numKnobs> knobPositions; // by well
        bool powerOn;
        float meterTravel;
    };
    /** Every knob of a fresh instance at its default. */
    static EditorState atDefaults (bool powerOn, float meterTravel);
    /** Every knob half-way (a choice at its middle entry) or fully up. */
    static EditorState everyKnobAt (bool halfWay, bool powerOn, float meterTravel);

    void paintEditor (juce::Graphics& g, juce::Point<int> origin, const EditorState& state) const;

    const ArtworkSet& art;
    const Lettering& lettering;
};

} // namespace QVT::Artwork
