#include "BaseEditor.h"

#include "ArtworkLoader.h"
#include "Menu.h"

#include <NimbrelBuildInfo.h>
#include <PluginBinaryData.h>

namespace QVT
{
BaseEditor::BaseEditor (BaseProcessor& owner) : juce::AudioProcessorEditor (owner), processor (owner)
{
    setOpaque (true);

    // The artwork is drawn at twice the logical size: the panel is half the background's pixels.
    const auto panel = ArtworkLoader::decode (PluginBinaryData::Background_png, PluginBinaryData::Background_pngSize);
    editorWidth = panel.getWidth() / 2;
    editorHeight = panel.getHeight() / 2 + footerHeight;
    setBounds (0, 0, editorWidth, editorHeight);

    addAndMakeVisible (background);
    background.addMouseListener (this, false);
    background.setImage (panel);

    addAndMakeVisible (bannerButton);
    bannerButton.setImage (ArtworkLoader::loadCommonImage ("banner_png"), 2);
    bannerButton.onClick = [this] { commands.services.openUrl (juce::URL (BuildInfo::websiteUrl)); };

    addAndMakeVisible (settingsButton);
    settingsButton.setImage (ArtworkLoader::loadCommonImage ("settings_png"), 2);
    settingsButton.onClick = [this] { showMenu(); };

    aboutButton.setBounds (115, 105, 75, 75);
    addAndMakeVisible (aboutButton);
    aboutButton.onClick = [this] { about.toFront (true); };

    // Kept behind the opaque background until someone asks for it.
    addAndMakeVisible (about);
    about.toBack();
}

BaseEditor::~BaseEditor()
{
    for (juce::HashMap<int, Meter*>::Iterator entry (meters); entry.next();)
        delete entry.getValue();
    meters.clear();
    background.removeMouseListener (this);
}

//==============================================================================
void BaseEditor::addKnob (Knob* knob, int index)
{
    addAndMakeVisible (knob);
    knobs.add (knob);
    const auto id = processor.getParameterId (index);
    knob->setComponentID (id);
    sliderAttachments.add (
        new juce::AudioProcessorValueTreeState::SliderAttachment (processor.getParameterTree(), id, *knob));
}

void BaseEditor::addToggle (Toggle* toggle, int index)
{
    addAndMakeVisible (toggle);
    toggles.add (toggle);
    const auto id = processor.getParameterId (index);
    toggle->setComponentID (id);
    buttonAttachments.add (
        new juce::AudioProcessorValueTreeState::ButtonAttachment (processor.getParameterTree(), id, *toggle));
}

void BaseEditor::addMeter (Meter* meter, int index)
{
    addAndMakeVisible (meter);
    // One meter per engine meter number: a replaced meter is released, not leaked.
    if (meters.contains (index))
    {
        auto* previous = meters[index];
        removeChildComponent (previous);
        delete previous;
    }
    meters.set (index, meter);
    if (!isTimerRunning())
        startTimer (meterIntervalMs);
}

int BaseEditor::getControlParameterIndex (juce::Component& control)
{
    const auto id = control.getComponentID();
    if (id.isEmpty())
        return -1;
    if (auto* parameter = processor.getParameterTree().getParameter (id))
        return parameter->getParameterIndex();
    return -1;
}

//==============================================================================
void BaseEditor::resized()
{
    // Re-applying the fixed size first undoes any attempt to resize or move the editor.
    setBounds (0, 0, editorWidth, editorHeight);

    const auto w = editorWidth;
    const auto h = editorHeight;
    const auto f = footerHeight;
    background.setBounds (0, 0, w, h - f);
    // The footer's buttons keep their place from the bottom right and the bottom left.
    const auto& banner = Artwork::Layout::bannerButton;
    const auto& settings = Artwork::Layout::settingsButton;
    bannerButton.setBounds (banner.getX(), h - f + (banner.getY() - Artwork::Layout::panelHeight), banner.getWidth(),
                            banner.getHeight());
    settingsButton.setBounds (w - (Artwork::Layout::panelWidth - settings.getX()),
                              h - (Artwork::Layout::panelHeight + Artwork::Layout::footerHeight - settings.getY()),
                              settings.getWidth(), settings.getHeight());
    about.setBounds (0, 0, w, h - f);
}

void BaseEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (getLocalBounds());
}

void BaseEditor::mouseUp (const juce::MouseEvent& e)
{
    // Reaches here from the footer strip and, as a listener, from the panel background.
    if (e.mods.isRightButtonDown())
        showMenu();
}

void BaseEditor::showMenu()
{
    // The menu may outlive the editor: a late answer must find out that the editor is gone.
    juce::Component::SafePointer<BaseEditor> safeEditor (this);
    commands.services.showMenu (Menu::create (commands.getSettings()),
                                [safeEditor] (int itemId)
                                {
                                    if (auto* liveEditor = safeEditor.getComponent())
                                        liveEditor->commands.perform (itemId);
                                });
}

void BaseEditor::timerCallback()
{
    if (!processor.hasEngine())
        return;
    for (juce::HashMap<int, Meter*>::Iterator entry (meters); entry.next();)
        entry.getValue()->setValue (processor.getMeterValue (entry.getKey()));
}

} // namespace QVT
