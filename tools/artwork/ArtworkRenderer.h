#pragma once

#include "ArtworkSet.h"
#include "Lettering.h"

namespace QVT::Artwork
{
/** Draws the whole artwork and writes it as PNG files named as the editor embeds them. */
class ArtworkRenderer
{
public:
    explicit ArtworkRenderer (const Lettering& lettering);

    ArtworkSet render() const;

    /** Writes every image into a folder (created when missing) and, when the file is not empty,
        the contact sheet. Returns false when a file cannot be written. */
    [[nodiscard]] bool writeAll (const juce::File& folder, const juce::File& contactSheet) const;

    /** Writes the editor at rest, lit and unlit, as panel.png and panel-off.png into a folder
        (created when missing). Returns false when a file cannot be written. */
    [[nodiscard]] bool writePanels (const juce::File& folder) const;

    /** Writes the application icon, `size` pixels square. Returns false when it cannot. */
    [[nodiscard]] static bool writeIcon (const juce::File& file, int size);

private:
    const Lettering& lettering;
};

} // namespace QVT::Artwork
