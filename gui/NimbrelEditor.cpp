/*
 * Builds NIMBREL's panel on the shared editor frame: one knob per well, the power lamp, the needle
 * meter and the about hot spot. It then keeps the lit or unlit background in step with the power
 * parameter. Both backgrounds are decoded before the power attachment is made, because
 * sendInitialUpdate calls powerChanged at once and that call picks between those two images.
 */
#include "NimbrelEditor.h"

#include "ArtworkLoader.h"
#include "ImageMeter.h"
#include "NimbrelProcessor.h"

#include <PluginBinaryData.h>

#include <cmath>
#include <limits>

namespace QVT
{
namespace
{
/** Single-precision equality with 1, as the power choice delivers it; non-finite never matches. */
bool isOn (float value)
{
    // Refused first, so a NaN or infinite value reads as off.
    if (!std::isfinite (value))
        return false;
    // Matches within one float epsilon scaled by the value's size (never below 1), or within the
    // smallest normal float: 1.0f matches, while 0.0f differs by 1 and does not.
    const auto difference = std::abs (value - 1.0f);
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max (1.0f, std::abs (value));
}
} // namespace

NimbrelEditor::NimbrelEditor (NimbrelProcessor& owner) : BaseEditor (owner)
{
    // Left to right in their wells, as the parameter table places them.
    for (int well = 0; well < Parameters::numKnobs; ++well)
    {
        const auto& parameter = Parameters::knobInWell (well);
        auto* knob = new Knob ("KnobBig_png", stripFrames, Artwork::Layout::knobWells[well], false);
        // Only knobs whose table entry has a curve get a mapping between value and knob position.
        if (parameter.knobHasCurve())
            knob->setTravel ([&parameter] (double v) { return (double)Parameters::knobPosition (parameter, (float)v); },
                             [&parameter] (double p)
                             { return (double)Parameters::valueAtKnobPosition (parameter, (float)p); });
        addKnob (knob, parameter.index);
    }

    auto* lamp = new Toggle ("Power_png", powerPosition.x, powerPosition.y, powerSize);
    lamp->inverted = true; // the lamp strip holds the unlit lamp first
    addToggle (lamp, Parameters::power);

    addMeter (new ImageMeter ("VUNeedle_png", Artwork::Layout::needleFrames, meterBounds), 0);

    // Over the product name printed on the panel.
    aboutButton.setBounds (Artwork::Layout::productName);
    about.versionLabel.setTopLeftPosition (Artwork::Layout::versionLabel);

    commands.loadSettings();

    backgroundOn = ArtworkLoader::decode (PluginBinaryData::Background_png, PluginBinaryData::Background_pngSize);
    backgroundOff =
        ArtworkLoader::decode (PluginBinaryData::BackgroundOff_png, PluginBinaryData::BackgroundOff_pngSize);
    // Shows the lit panel until the attachment reports the real power state.
    if (background.getImage() != backgroundOn)
        background.setImage (backgroundOn);

    if (auto* power = processor.getParameterTree().getParameter (processor.getParameterId (Parameters::power)))
    {
        auto* attachment = parameterAttachments.add (new juce::ParameterAttachment (
            *power, [this] (float value) { powerChanged (value); }, nullptr));
        // Calls powerChanged now with the parameter's current value, so the panel matches a state
        // set before the editor opened.
        attachment->sendInitialUpdate();
    }
}

NimbrelEditor::~NimbrelEditor()
{
    backgroundOn = {};
    backgroundOff = {};
}

void NimbrelEditor::powerChanged (float value)
{
    // Example: 1 picks backgroundOn, while 0 or 0.5 picks backgroundOff; setImage runs only when
    // the pick differs from what is shown.
    const auto& chosen = isOn (value) ? backgroundOn : backgroundOff;
    if (background.getImage() != chosen)
        background.setImage (chosen);
}

} // namespace QVT
