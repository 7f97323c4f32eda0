#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QVT
{
/** An invisible push button: a hot spot over artwork that still takes clicks over its area. */
class TransparentButton : public juce::Button
{
public:
    explicit TransparentButton (const juce::String& name);
    ~TransparentButton() override;

protected:
    void paintButton (juce::Graphics&, bool, bool) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentButton)
};

} // namespace QVT
