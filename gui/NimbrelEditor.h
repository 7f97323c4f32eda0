#pragma once

#include "BaseEditor.h"

namespace QVT
{
class NimbrelProcessor;

/** NIMBREL's panel on the shared frame: bass-cut, damper, pre-delay and dry/wet knobs, the power
    lamp and the needle meter. The lit and unlit panel artwork follows the power parameter, from a
    click, host automation, a program or a loaded state alike. Message thread only.
*/
class NimbrelEditor : public BaseEditor
{
public:
    explicit NimbrelEditor (NimbrelProcessor& owner);
    ~NimbrelEditor() override;

    int stripFrames = Artwork::Layout::knobFrames;
    juce::Rectangle<int> meterBounds = Artwork::Layout::meterWindow;
    int knobSize = Artwork::Layout::knobSize;
    int powerSize = Artwork::Layout::lampSize;
    juce::Point<int> powerPosition = Artwork::Layout::lampSocket.getPosition();
    juce::Image backgroundOn;  // meter window lit
    juce::Image backgroundOff; // meter window unlit

private:
    /** Power parameter callback: 1 shows the lit panel, anything else the unlit one. */
    void powerChanged (float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbrelEditor)
};

} // namespace QVT
