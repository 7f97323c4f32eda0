#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QVT
{
/** The about panel: a full-size picture with the product's version printed on it. The editor
    keeps it behind every other child; it comes to the front on request and goes back on any
    click. Message thread only.
*/
class About : public juce::Component
{
public:
    About();
    ~About() override;

    /** Any button released over the panel or its picture sends the panel to the back. */
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "VERSION <version> BUILD <build number>". */
    static juce::String createVersionText();

    juce::Label versionLabel;
    juce::ImageComponent picture{"AboutBackground"};
    juce::String versionText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (About)
};

} // namespace QVT
