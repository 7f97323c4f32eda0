/*
 * Checks the lookup functions and name lists generated for the two embedded-data namespaces. It
 * covers list order, how names map to data pointers, sizes and original filenames, and how null,
 * empty or unknown names fail. `Namespace` gathers each namespace's functions and arrays so the
 * same checks loop over both. The last two tests show that the name lookup matches on a hash
 * alone, with bytes hashed as unsigned, while the filename lookup compares whole names.
 */
#include <CommonBinaryData.h>
#include <PluginBinaryData.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// `listSize` serves both arrays, since each namespace gives one count for its names and filenames.
struct Namespace
{
    const char* name;
    const char* (*getNamedResource) (const char*, int&);
    const char* (*getOriginalFilename) (const char*);
    const char** namedResourceList;
    const char** originalFilenames;
    int listSize;
};

const Namespace pluginData{"PluginBinaryData",
                           PluginBinaryData::getNamedResource,
                           PluginBinaryData::getNamedResourceOriginalFilename,
                           PluginBinaryData::namedResourceList,
                           PluginBinaryData::originalFilenames,
                           PluginBinaryData::namedResourceListSize};

const Namespace commonData{"CommonBinaryData",
                           CommonBinaryData::getNamedResource,
                           CommonBinaryData::getNamedResourceOriginalFilename,
                           CommonBinaryData::namedResourceList,
                           CommonBinaryData::originalFilenames,
                           CommonBinaryData::namedResourceListSize};

// Copies exactly `size` C strings into std::string so the lists compare by content and not by
// pointer.
std::vector<std::string> list (const char** entries, int size)
{
    return {entries, entries + size};
}

TEST (ResourceLookup, listsTheFilesInOrderWithTheirResourceNames)
{
    EXPECT_EQ (list (PluginBinaryData::namedResourceList, PluginBinaryData::namedResourceListSize),
               (std::vector<std::string>{"About_png", "Background_png", "BackgroundOff_png", "KnobBig_png", "Power_png",
                                         "VUNeedle_png"}));
    EXPECT_EQ (list (PluginBinaryData::originalFilenames, PluginBinaryData::namedResourceListSize),
               (std::vector<std::string>{"About.png", "Background.png", "BackgroundOff.png", "KnobBig.png", "Power.png",
                                         "VUNeedle.png"}));
    EXPECT_EQ (list (CommonBinaryData::namedResourceList, CommonBinaryData::namedResourceListSize),
               (std::vector<std::string>{"banner_png", "settings_png", "source_sans_pro_otf"}));
    EXPECT_EQ (list (CommonBinaryData::originalFilenames, CommonBinaryData::namedResourceListSize),
               (std::vector<std::string>{"banner.png", "settings.png", "source_sans_pro.otf"}));
}

TEST (ResourceLookup, everyListedNameFindsItsConstantAndFilename)
{
    struct Constant
    {
        const Namespace& ns;
        const char* name;
        const char* data;
        int size;
    };
    using namespace PluginBinaryData;
    using namespace CommonBinaryData;
    const Constant constants[] = {
        {pluginData, "About_png", About_png, About_pngSize},
        {pluginData, "Background_png", Background_png, Background_pngSize},
        {pluginData, "BackgroundOff_png", BackgroundOff_png, BackgroundOff_pngSize},
        {pluginData, "KnobBig_png", KnobBig_png, KnobBig_pngSize},
        {pluginData, "Power_png", Power_png, Power_pngSize},
        {pluginData, "VUNeedle_png", VUNeedle_png, VUNeedle_pngSize},
        {commonData, "banner_png", banner_png, banner_pngSize},
        {commonData, "settings_png", settings_png, settings_pngSize},
        {commonData, "source_sans_pro_otf", source_sans_pro_otf, source_sans_pro_otfSize},
    };
    for (auto& c : constants)
    {
        SCOPED_TRACE (c.name);
        auto& ns = c.ns;
        // Starts at -1 so a lookup that never writes the size fails both checks below.
        int size = -1;
        EXPECT_EQ (ns.getNamedResource (c.name, size), c.data);
        EXPECT_EQ (size, c.size);
        EXPECT_GT (size, 0);

        auto filename = std::string (c.name);
        // Replaces only the last underscore, so "source_sans_pro_otf" becomes
        // "source_sans_pro.otf".
        filename[filename.rfind ('_')] = '.';
        ASSERT_NE (ns.getOriginalFilename (c.name), nullptr);
        EXPECT_EQ (std::string (ns.getOriginalFilename (c.name)), filename);
    }
}

TEST (ResourceLookup, unknownNullAndEmptyNamesGiveNullAndSizeZero)
{
    // Covers null, empty, a filename instead of a resource name, wrong case, a trailing space, a
    // name from the other namespace and a non-ASCII byte.
    const char* unknown[] = {nullptr, "", "KnobBig.png", "knobbig_png", "KnobBig_png ", "settings_png", "Ä_png"};
    for (auto* ns : {&pluginData, &commonData})
        for (auto* name : unknown)
        {
            // Skips only this one pair; "settings_png" is still checked as unknown in the plug-in
            // namespace.
            if (ns == &commonData && name != nullptr && std::string (name) == "settings_png")
                continue; // a real name in this namespace
            SCOPED_TRACE (std::string (ns->name) + " " + (name != nullptr ? name : "(null)"));
            // A nonzero start proves that a failed lookup writes 0 rather than leaving the size
            // alone.
            int size = 123;
            EXPECT_EQ (ns->getNamedResource (name, size), nullptr);
            EXPECT_EQ (size, 0);
            EXPECT_EQ (ns->getOriginalFilename (name), nullptr);
        }
}

TEST (ResourceLookup, onlyTheHashIsCompared)
{
    // Raising one byte by 1 and lowering the next by 31 keeps the x31 hash: "KnobBig_poH".
    std::string twin ("KnobBig_png");
    // Index 9 is the middle 'n' (→ 'o') and index 10 the final 'g', 103 − 31 = 72 ('H'). The
    // change at index 9 is multiplied once by 31 (+31), and the final −31 cancels it.
    twin[9] += 1;
    twin[10] -= 31;
    ASSERT_EQ (twin, "KnobBig_poH");

    int size = 0;
    EXPECT_EQ (PluginBinaryData::getNamedResource (twin.c_str(), size), PluginBinaryData::KnobBig_png);
    EXPECT_EQ (size, PluginBinaryData::KnobBig_pngSize);
    // The filename lookup compares whole names, so the twin is unknown there.
    EXPECT_EQ (PluginBinaryData::getNamedResourceOriginalFilename (twin.c_str()), nullptr);
}

TEST (ResourceLookup, bytesAboveAsciiHashAsUnsigned)
{
    // Lowering the 'n' of "Power_png" by one and raising the 'g' by 31 keeps the hash of the bytes;
    // the raised byte is 0x86, which must count as 134 and not as a negative char.
    std::string twin ("Power_pm");
    // 'g' + 31 = 134, or 0x86. The 'm' at index 7 adds −31 and the last byte adds +31. If the byte
    // were read as a signed char it would count as −122, which shifts the hash by 256 and makes
    // the lookup miss.
    twin += (char)('g' + 31);

    int size = 0;
    EXPECT_EQ (PluginBinaryData::getNamedResource (twin.c_str(), size), PluginBinaryData::Power_png);
    EXPECT_EQ (size, PluginBinaryData::Power_pngSize);
}

} // namespace
