/*
 * Composes the editor out of the artwork strips, picking frames the way the widgets do, to produce
 * review pictures. paintEditor does the shared work: it lays down a black ground and the lit or
 * unlit background, then draws one frame from each strip, chosen by an EditorState built by
 * atDefaults or everyKnobAt. render stacks three such editors, then a row of single frames and the
 * about picture with a sample version label. renderEditorAtRest paints one editor at its defaults
 * with the needle at 0. Layout rectangles are logical units, multiplied by the integer part of
 * pixelScale.
 */
#include "ContactSheet.h"

#include "KnobScales.h"
#include "PanelLayout.h"
#include "ParameterTable.h"

namespace QVT::Artwork
{
namespace
{
constexpr int margin = 40;

// Draws frame `index` of a vertical film strip into a destination rectangle, as the widgets do.
void drawFrame (juce::Graphics& g, const juce::Image& strip, int index, int numFrames, juce::Rectangle<int> dest)
{
    // Integer division, so any rows left over past numFrames whole frames are never drawn.
    // Example: a knob strip 101 frames tall gives frame 50 starting at 50 * frameHeight.
    auto frameHeight = strip.getHeight() / numFrames;
    g.drawImage (strip, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), 0, index * frameHeight,
                 strip.getWidth(), frameHeight);
}

int stripFrame (float position, int numFrames)
{
    // Truncates rather than rounds: position 0.5 with 101 frames gives frame 50, and 0.999 gives
    // 99. A position within 0..1 keeps the index within 0..numFrames - 1.
    return (int)((float)(numFrames - 1) * position);
}

juce::Rectangle<int> toPixels (juce::Rectangle<int> logical)
{
    // Scales the position and size alike, since the whole editor is drawn at pixel size.
    return logical * (int)Layout::pixelScale;
}
} // namespace

ContactSheet::ContactSheet (const ArtworkSet& a, const Lettering& l) : art (a), lettering (l) {}

ContactSheet::EditorState ContactSheet::atDefaults (bool powerOn, float meterTravel)
{
    // Knob positions are indexed by well, in the same order paintEditor walks knobWells.
    EditorState state{{}, powerOn, meterTravel};
    for (int well = 0; well < Parameters::numKnobs; ++well)
    {
        const auto& parameter = Parameters::knobInWell (well);
        // A choice knob takes its entry's position from choicePosition, so its frame lands on the
        // frame that shows that entry; any other knob maps its default value through the
        // parameter's own law.
        state.knobPositions[(size_t)well] = parameter.isChoice()
                                                ? choicePosition ((int)parameter.defaultValue, parameter.numChoices)
                                                : Parameters::knobPosition (parameter, parameter.defaultValue);
    }
    return state;
}

ContactSheet::EditorState ContactSheet::everyKnobAt (bool halfWay, bool powerOn, float meterTravel)
{
    EditorState state{{}, powerOn, meterTravel};
    for (int well = 0; well < Parameters::numKnobs; ++well)
    {
        const auto& parameter = Parameters::knobInWell (well);
        // Half-way picks the middle entry of a choice; for example 5 entries give entry 2 and
        // position 0.5.
        state.knobPositions[(size_t)well] =
            !halfWay ? 1.0f
                     : (parameter.isChoice() ? choicePosition (parameter.numChoices / 2, parameter.numChoices) : 0.5f);
    }
    return state;
}

juce::Image ContactSheet::render() const
{
    using namespace Layout;
    auto scale = (int)pixelScale;
    auto editorW = panelWidth * scale;
    auto editorH = (panelHeight + footerHeight) * scale;
    auto width = editorW + 2 * margin;
    auto framesRowH = knobSize * scale + 40;
    // Three editor rows each followed by a margin, then the frames row, then the about picture,
    // taken to be panelHeight tall.
    auto height = margin + 3 * (editorH + margin) + framesRowH + margin + panelHeight * scale + margin;

    // Opaque RGB image, cleared before the grey ground is filled in.
    juce::Image sheet (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff5a5d61));

    const EditorState states[] = {
        atDefaults (true, 0.708f),       // a fresh instance, 0 VU
        everyKnobAt (false, true, 1.0f), // everything fully up
        everyKnobAt (true, false, 0.0f), // power off
    };
    auto y = margin;
    for (auto& state : states)
    {
        paintEditor (g, {margin, y}, state);
        y += editorH + margin;
    }

    // Single frames: knob 0, 25, 50, 75, 100; lamp off and on; needle frames on the lit face.
    auto x = margin;
    g.setColour (juce::Colour (0xffc4c6c7));
    // Light backdrop behind the five knob frames, 20 pixels of padding around each.
    g.fillRect (x - 10, y - 10, 5 * (knobSize * scale + 20) + 10, framesRowH);
    // Frame numbers, not positions, so this needs a knob strip of at least 101 frames.
    for (int f : {0, 25, 50, 75, 100})
    {
        drawFrame (g, art.knob, f, knobFrames, {x, y, knobSize * scale, knobSize * scale});
        x += knobSize * scale + 20;
    }
    x += 20;
    // Unlit lamp first, then lit, each on its own dark square.
    for (int f : {0, 1})
    {
        g.setColour (juce::Colour (0xff1b1c1e));
        g.fillRect (x - 10, y - 10, lampSize * scale + 20, lampSize * scale + 20);
        drawFrame (g, art.power, f, 2, {x, y, lampSize * scale, lampSize * scale});
        x += lampSize * scale + 40;
    }
    // Banner and settings side by side, normal frame on the first row and pressed frame below it.
    for (int f : {0, 1})
    {
        g.setColour (juce::Colours::black);
        g.fillRect (x - 10, y - 10, (bannerWidth + settingsWidth) * scale + 40, bannerHeight * scale + 20);
        drawFrame (g, art.banner, f, 2, {x, y, bannerWidth * scale, bannerHeight * scale});
        drawFrame (g, art.settings, f, 2,
                   {x + bannerWidth * scale + 20, y, settingsWidth * scale, settingsHeight * scale});
        y += bannerHeight * scale + 30;
    }
    // Set from the fixed layout, so the about picture's place does not depend on how far the
    // banner rows moved y.
    y = margin + 3 * (editorH + margin) + framesRowH + margin;

    g.drawImageAt (art.about, margin, y);
    // Where the editor puts the version label, to check that the picture leaves it room.
    g.setColour (juce::Colours::white);
    // The font is scaled by hand because the sheet is drawn in pixels with no transform.
    g.setFont (lettering.fontOfHeight (14.0f * (float)scale));
    g.drawSingleLineText ("VERSION 3.0.0 BUILD 336", margin + versionLabel.x * scale,
                          y + (versionLabel.y + 12) * scale);
    return sheet;
}

juce::Image ContactSheet::renderEditorAtRest (bool powerOn) const
{
    using namespace Layout;
    auto scale = (int)pixelScale;
    juce::Image editor (juce::Image::RGB, panelWidth * scale, (panelHeight + footerHeight) * scale, true,
                        juce::SoftwareImageType());
    juce::Graphics g (editor);
    // Needle travel 0 keeps the meter at the first needle frame.
    paintEditor (g, {0, 0}, atDefaults (powerOn, 0.0f));
    return editor;
}

void ContactSheet::paintEditor (juce::Graphics& g, juce::Point<int> origin, const EditorState& state) const
{
    using namespace Layout;
    auto scale = (int)pixelScale;
    // Restores the origin when the call ends, so render can call this again at the next offset.
    juce::Graphics::ScopedSaveState save (g);
    g.setOrigin (origin);

    g.setColour (juce::Colours::black);
    // The black fill covers the footer as well, under the background image and the buttons.
    g.fillRect (0, 0, panelWidth * scale, (panelHeight + footerHeight) * scale);
    g.drawImageAt (state.powerOn ? art.background : art.backgroundOff, 0, 0);

    // The footer buttons always show their normal frame here.
    drawFrame (g, art.banner, 0, 2, toPixels (bannerButton));
    drawFrame (g, art.settings, 0, 2, toPixels (settingsButton));

    for (size_t i = 0; i < std::size (knobWells); ++i)
        drawFrame (g, art.knob, stripFrame (state.knobPositions[i], knobFrames), knobFrames, toPixels (knobWells[i]));
    // Frame 1 of the lamp strip is the lit one.
    drawFrame (g, art.power, state.powerOn ? 1 : 0, 2, toPixels (lampSocket));
    drawFrame (g, art.needle, stripFrame (state.meterTravel, needleFrames), needleFrames, toPixels (meterWindow));
}

} // namespace QVT::Artwork
