#include "About.h"

#include "ArtworkLoader.h"

#include <CommonBinaryData.h>
#include <NimbrelBuildInfo.h>
#include <PluginBinaryData.h>

#include <cmath>

namespace QVT
{
juce::String About::createVersionText()
{
    return juce::String ("VERSION ") + BuildInfo::version + " BUILD " + BuildInfo::buildNumber;
}

About::About() : juce::Component ("About")
{
    setOpaque (true);

    picture.setImage (ArtworkLoader::decode (PluginBinaryData::About_png, PluginBinaryData::About_pngSize));
    picture.addMouseListener (this, false);
    picture.setVisible (true);
    addAndMakeVisible (picture);

    versionText = createVersionText();

    // The label is as wide as the text at 16 px but draws it at 14 px, which leaves it room.
    auto typeface = juce::Typeface::createSystemTypefaceFor (CommonBinaryData::source_sans_pro_otf,
                                                             (size_t)CommonBinaryData::source_sans_pro_otfSize);
    const juce::Font measuringFont (typeface);
    const auto width = (int)std::ceil (measuringFont.withHeight (16.0f).getStringWidthFloat (versionText));
    versionLabel.setSize (width, 14);
    versionLabel.setText (versionText, juce::dontSendNotification);
    versionLabel.setFont (juce::Font (typeface).withHeight (14.0f));
    // Clicks on the printed version reach the picture behind it, which hides the panel.
    versionLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (versionLabel);
}

About::~About()
{
    picture.removeMouseListener (this);
}

void About::mouseUp (const juce::MouseEvent&)
{
    toBack();
}

void About::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void About::resized()
{
    picture.setBounds (getLocalBounds());
    versionLabel.setTopLeftPosition (getWidth() - versionLabel.getWidth() - 115, 115);
}

} // namespace QVT
