// nimbrel_artwork: draws the editor's images and writes them as PNG files.
//   nimbrel_artwork --font <SourceSansPro.otf> --out <folder> [--contact-sheet <file.png>]
//   nimbrel_artwork --font <SourceSansPro.otf> --panels <folder>   (the editor at rest, for the manual)
//   nimbrel_artwork --icon <file.png> [--icon-size <pixels, 256>]   (the application icon)
// The output depends only on the program and the font file, byte for byte.

#include "ArtworkRenderer.h"
#include "Lettering.h"

#include <iostream>

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    auto option = [&] (const char* name)
    {
        auto i = args.indexOf (name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
    };
    auto fontPath = option ("--font");
    auto outPath = option ("--out");
    auto sheetPath = option ("--contact-sheet");
    auto panelsPath = option ("--panels");
    auto iconPath = option ("--icon");
    auto cwd = juce::File::getCurrentWorkingDirectory();

    if (iconPath.isNotEmpty())
    {
        auto size = option ("--icon-size").getIntValue();
        if (!QVT::Artwork::ArtworkRenderer::writeIcon (cwd.getChildFile (iconPath), size > 0 ? size : 256))
        {
            std::cerr << "nimbrel_artwork: cannot write " << iconPath << "\n";
            return 1;
        }
        if (outPath.isEmpty() && panelsPath.isEmpty())
            return 0;
    }

    if (fontPath.isEmpty() || outPath.isEmpty() == panelsPath.isEmpty())
    {
        std::cerr << "usage: nimbrel_artwork --font <font.otf> --out <folder> [--contact-sheet <file.png>]\n"
                     "       nimbrel_artwork --font <font.otf> --panels <folder>\n"
                     "       nimbrel_artwork --icon <file.png> [--icon-size <pixels>]\n";
        return 2;
    }

    QVT::Artwork::Lettering lettering (cwd.getChildFile (fontPath));
    if (!lettering.isValid())
    {
        std::cerr << "nimbrel_artwork: cannot load the font " << fontPath << "\n";
        return 1;
    }

    QVT::Artwork::ArtworkRenderer renderer (lettering);
    if (panelsPath.isNotEmpty())
    {
        if (renderer.writePanels (cwd.getChildFile (panelsPath)))
            return 0;
        std::cerr << "nimbrel_artwork: cannot write into " << panelsPath << "\n";
        return 1;
    }
    auto sheet = sheetPath.isEmpty() ? juce::File() : cwd.getChildFile (sheetPath);
    if (!renderer.writeAll (cwd.getChildFile (outPath), sheet))
    {
        std::cerr << "nimbrel_artwork: cannot write into " << outPath << "\n";
        return 1;
    }
    return 0;
}
