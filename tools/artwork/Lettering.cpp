/*
 * Sets text by cap height rather than font height, from a typeface loaded out of a font file. The
 * constructor measures the face's cap height as a ratio of its font height once; font uses that
 * ratio to size the font, and baselinePath lays the text out with its baseline at y = 0.
 * centredText moves that path so the ink sits on a given point, and engrave fills it with an
 * optional white copy underneath. When the file cannot be read or parsed, the constructor returns
 * early and leaves typeface and capRatio as the header sets them.
 */
#include "Lettering.h"

namespace QVT::Artwork
{
Lettering::Lettering (const juce::File& fontFile)
{
    juce::MemoryBlock data;
    if (!fontFile.loadFileAsData (data) || data.getSize() == 0)
        return;
    typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (typeface == nullptr)
        return;

    // Measure the face's cap height once, on the ink of an "H" at a large size.
    capRatio = 1.0f;
    auto h = baselinePath ("H", 100.0f, 0.0f).getBounds();
    // For example, an "H" 70 units tall gives 0.7, so a cap height of 11 asks for a font height of
    // about 15.7. Empty ink falls back to 0.5.
    capRatio = h.getHeight() > 0.0f ? h.getHeight() / 100.0f : 0.5f;
}

juce::Font Lettering::font (float capHeight, float tracking) const
{
    juce::Font f (typeface);
    f.setHeight (capHeight / capRatio);
    f.setExtraKerningFactor (tracking);
    return f;
}

juce::Path Lettering::baselinePath (const juce::String& text, float capHeight, float tracking) const
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font (capHeight, tracking), text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

float Lettering::inkWidth (const juce::String& text, float capHeight, float tracking) const
{
    return baselinePath (text, capHeight, tracking).getBounds().getWidth();
}

juce::Path Lettering::centredText (const juce::String& text, juce::Point<float> centre, float capHeight,
                                   float tracking) const
{
    auto path = baselinePath (text, capHeight, tracking);
    auto ink = path.getBounds();
    // Capitals span from -capHeight to 0 above the baseline, so moving down by half the cap height
    // centres them on centre.y. Horizontally the ink, not the advance width, is centred.
    path.applyTransform (juce::AffineTransform::translation (centre.x - ink.getCentreX(), centre.y + capHeight * 0.5f));
    return path;
}

void Lettering::engrave (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float capHeight,
                         float tracking, juce::Colour ink, float highlight) const
{
    auto path = centredText (text, centre, capHeight, tracking);
    if (highlight > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (highlight));
        // The white copy sits half a unit lower, so it shows only as a lit lower edge under the
        // ink.
        g.fillPath (path, juce::AffineTransform::translation (0.0f, 0.5f));
    }
    g.setColour (ink);
    g.fillPath (path);
}

} // namespace QVT::Artwork
