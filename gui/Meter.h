#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QVT
{
/** A display driven by a value from 0 to 1; subclasses draw it. Message thread only. */
class Meter : public juce::Component
{
public:
    explicit Meter (juce::Rectangle<int> bounds);
    ~Meter() override;

    void paint (juce::Graphics& g) override = 0;

    /** Stores v limited to 0..1 and repaints, unless v equals the stored value. Allocates nothing. */
    virtual void setValue (double v);

    double getValue() const noexcept { return value; }

    /** Equality used by setValue: within the smallest normal double or the relative double
        epsilon when both are finite; otherwise only when they compare equal. */
    static bool valuesEqual (double a, double b) noexcept;

protected:
    double value = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};

} // namespace QVT
