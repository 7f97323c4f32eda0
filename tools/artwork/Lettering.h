#pragma once

#include <juce_graphics/juce_graphics.h>

namespace QVT::Artwork
{
/** Text in the embedded face only, so the artwork never depends on the fonts of the machine that
    renders it. Sizes are cap heights (the height of an "H") in the caller's units. */
class Lettering
{
public:
    /** Loads the face from an OpenType file; isValid() tells whether that worked. */
    explicit Lettering (const juce::File& fontFile);

    bool isValid() const { return typeface != nullptr; }

    /** The face at a cap height, with extra letter spacing as a fraction of the font height. */
    juce::Font font (float capHeight, float tracking = 0.0f) const;

    /** The face at a font height (ascent plus descent), as the editor sizes its labels. */
    juce::Font fontOfHeight (float height) const { return font (height * capRatio); }

    /** Text as a path whose ink is centred on a point horizontally and whose capitals are centred
        on it vertically. */
    juce::Path centredText (const juce::String& text, juce::Point<float> centre, float capHeight,
                            float tracking = 0.0f) const;

    /** Printed legend on metal: a faint light edge below the ink, as engraved and filled. */
    void engrave (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float capHeight,
                  float tracking, juce::Colour ink, float highlight = 0.35f) const;

    /** Width of the ink of a text. */
    float inkWidth (const juce::String& text, float capHeight, float tracking = 0.0f) const;

private:
    juce::Path baselinePath (const juce::String& text, float capHeight, float tracking) const;

    juce::Typeface::Ptr typeface;
    float capRatio = 0.5f; // cap height / font height
};

} // namespace QVT::Artwork
