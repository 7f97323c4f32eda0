/*
 * Produces the artwork by running each painter once, and writes the images as PNG files. render
 * returns every image in memory, and writeAll, writePanels and writeIcon pass their images to
 * writePng, which leaves files whose bytes already match untouched. The writers create their
 * folder first and return false at the first failure, keeping any files written before it.
 */
#include "ArtworkRenderer.h"

#include "AboutPainter.h"
#include "ContactSheet.h"
#include "FooterPainter.h"
#include "KnobPainter.h"
#include "LampPainter.h"
#include "NeedlePainter.h"
#include "PanelPainter.h"

namespace QVT::Artwork
{
namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream png;
    if (!juce::PNGImageFormat().writeImageToStream (image, png))
        return false;
    // Leave a file that already holds these bytes untouched, so its time stamp stays.
    if (file.existsAsFile() && file.getSize() == (juce::int64)png.getDataSize())
    {
        // Reached only when the sizes match, so a file that cannot hold the same bytes is never
        // read.
        juce::MemoryBlock existing;
        if (file.loadFileAsData (existing) && existing == png.getMemoryBlock())
            return true;
    }
    return file.replaceWithData (png.getData(), png.getDataSize());
}
} // namespace

ArtworkRenderer::ArtworkRenderer (const Lettering& l) : lettering (l) {}

ArtworkSet ArtworkRenderer::render() const
{
    PanelPainter panel (lettering);
    FooterPainter footer (lettering);
    ArtworkSet art;
    art.about = AboutPainter (lettering).render();
    art.background = panel.render (true);
    art.backgroundOff = panel.render (false);
    art.knob = KnobPainter().renderStrip();
    art.power = LampPainter().renderStrip();
    art.needle = NeedlePainter().renderStrip();
    art.banner = footer.renderBanner();
    art.settings = footer.renderSettings();
    return art;
}

bool ArtworkRenderer::writeAll (const juce::File& folder, const juce::File& contactSheet) const
{
    // createDirectory also succeeds when the folder already exists.
    if (!folder.createDirectory())
        return false;

    auto art = render();
    // Each output file name is paired with its image; names are taken relative to folder.
    const std::pair<const char*, const juce::Image*> files[] = {
        {"About.png", &art.about},   {"Background.png", &art.background}, {"BackgroundOff.png", &art.backgroundOff},
        {"KnobBig.png", &art.knob},  {"Power.png", &art.power},           {"VUNeedle.png", &art.needle},
        {"banner.png", &art.banner}, {"settings.png", &art.settings},
    };
    for (auto& [name, image] : files)
        if (!writePng (*image, folder.getChildFile (name)))
            return false;

    // A default-constructed File means no contact sheet was requested, and the call still counts
    // as success.
    if (contactSheet == juce::File())
        return true;
    return contactSheet.getParentDirectory().createDirectory() &&
           writePng (ContactSheet (art, lettering).render(), contactSheet);
}

bool ArtworkRenderer::writePanels (const juce::File& folder) const
{
    if (!folder.createDirectory())
        return false;
    auto art = render();
    ContactSheet sheet (art, lettering);
    // The && stops at the first failed write, so panel-off.png is not attempted when panel.png
    // fails.
    return writePng (sheet.renderEditorAtRest (true), folder.getChildFile ("panel.png")) &&
           writePng (sheet.renderEditorAtRest (false), folder.getChildFile ("panel-off.png"));
}

bool ArtworkRenderer::writeIcon (const juce::File& file, int size)
{
    // Needs no Lettering; only the target's parent folder is created.
    return file.getParentDirectory().createDirectory() && writePng (KnobPainter().renderIcon (size), file);
}

} // namespace QVT::Artwork
