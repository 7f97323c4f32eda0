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
    if (!std::isfinite (value))
        return false;
    const auto difference = std::abs (value - 1.0f);
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max (1.0f, std::abs (value));
}
} // namespace

NimbrelEditor::NimbrelEditor (NimbrelProcessor& owner) : BaseEditor (owner)
{
    struct KnobPlace
    {
        int x;
        int parameter;
    };
    const KnobPlace knobPlaces[] = {
        {161, Parameters::bassCut}, {326, Parameters::damper}, {841, Parameters::delay}, {1006, Parameters::mix}};
    for (const auto& place : knobPlaces)
        addKnob (new Knob ("KnobBig_png", stripFrames, {place.x, 86, knobSize, knobSize}, false), place.parameter);

    auto* lamp = new Toggle ("Power_png", powerPosition.x, powerPosition.y, powerSize);
    lamp->inverted = true; // the lamp strip holds the unlit lamp first
    addToggle (lamp, Parameters::power);

    addMeter (new ImageMeter ("VUNeedle_png", stripFrames, meterBounds), 0);

    // Over the product name printed on the panel.
    aboutButton.setBounds (569, 34, 140, 35);
    about.versionLabel.setTopLeftPosition (editorWidth - 140, 15);

    menu.loadSettings();

    backgroundOn = ArtworkLoader::decode (PluginBinaryData::Background_png, PluginBinaryData::Background_pngSize);
    backgroundOff =
        ArtworkLoader::decode (PluginBinaryData::BackgroundOff_png, PluginBinaryData::BackgroundOff_pngSize);
    if (background.getImage() != backgroundOn)
        background.setImage (backgroundOn);

    if (auto* power = processor.getParameterTree().getParameter (processor.getParameterId (Parameters::power)))
    {
        auto* attachment = parameterAttachments.add (new juce::ParameterAttachment (
            *power, [this] (float value) { powerChanged (value); }, nullptr));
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
    const auto& chosen = isOn (value) ? backgroundOn : backgroundOff;
    if (background.getImage() != chosen)
        background.setImage (chosen);
}

} // namespace QVT
