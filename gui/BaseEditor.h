#pragma once

#include "About.h"
#include "ImageButton.h"
#include "Knob.h"
#include "MenuCommands.h"
#include "Meter.h"
#include "Toggle.h"
#include "TransparentButton.h"

#include "BaseProcessor.h"
#include "PanelLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace QVT
{
/** The editor window's content, shared by the maker's products: a fixed-size panel drawn from
    artwork at twice its logical size, a black footer strip with the maker's banner and the
    settings button, the about panel, and the lists of knobs, toggles and meters with their
    parameter attachments. A 41 ms timer moves the meters to the engine's values.

    A product derives from it and adds its controls with addKnob, addToggle and addMeter.
    Everything runs on the message thread; several editors of several instances may be open.
*/
class BaseEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit BaseEditor (BaseProcessor& owner);
    ~BaseEditor() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    int getControlParameterIndex (juce::Component& control) override;
    void timerCallback() override;

    /** Opens the settings menu at the mouse (Menu, with ticks at the current preferences); the
        chosen item runs its command later, unless the editor has closed by then. */
    void showMenu();

    /** Takes ownership of the knob, shows it on top and attaches it to the parameter with that index. */
    void addKnob (Knob* knob, int index);
    /** Takes ownership of the toggle, shows it on top and attaches it to the parameter with that index. */
    void addToggle (Toggle* toggle, int index);
    /** Takes ownership of the meter, shows it and feeds it the engine's meter number index. */
    void addMeter (Meter* meter, int index);

    static constexpr int meterIntervalMs = 41; // about 24 updates per second

    BaseProcessor& processor;
    int footerHeight = Artwork::Layout::footerHeight;
    MenuCommands commands{*this};
    int editorWidth = 0;
    int editorHeight = 0;
    juce::ImageComponent background{juce::String()};
    ImageButton settingsButton{juce::Image(), 1, {}};
    TransparentButton aboutButton{"TransparentButton"};
    ImageButton bannerButton{juce::Image(), 1, {}};
    About about;
    // Attachments come after the widgets they serve, so they are destroyed first.
    juce::OwnedArray<Knob> knobs;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<Toggle> toggles;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;
    juce::HashMap<int, Meter*> meters{101}; // engine meter number -> meter, owned
    juce::OwnedArray<juce::ParameterAttachment> parameterAttachments;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseEditor)
};

} // namespace QVT
