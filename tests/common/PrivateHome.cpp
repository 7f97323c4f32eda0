/*
 * Gives the test process a temporary home folder. A function-local static Home creates it on the
 * first privateHome call, points HOME at it and clears the XDG and plug-in path variables. The
 * folder is deleted when the process exits.
 */
#include "PrivateHome.h"

#include <cstdlib>
#include <filesystem>

namespace nimbrel::test
{
namespace
{
struct Home
{
    Home()
    {
        const auto base = std::filesystem::temp_directory_path() / "nimbrel-home-XXXXXX";
        std::string pattern = base.string();
        // mkdtemp replaces the XXXXXX in the string's own buffer, so pattern then holds the real
        // path.
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort(); // a test that cannot isolate itself must not touch the real home
        path = pattern;
        setenv ("HOME", path.c_str(), 1);
        for (auto* variable :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR", "LV2_PATH", "VST3_PATH"})
            unsetenv (variable);
    }

    ~Home()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored); // links inside are removed, not followed
    }

    std::string path;
};
} // namespace

const std::string& privateHome()
{
    static Home home;
    return home.path;
}

void findLv2BundleFirst (const std::string& bundle)
{
    const std::filesystem::path source (bundle);
    const auto folder = std::filesystem::path (privateHome()) / ".lv2";
    std::error_code ignored;
    std::filesystem::create_directories (folder, ignored);
    const auto link = folder / source.filename();
    // An existing link of the same name is removed first, so repeated calls point at the latest
    // bundle; errors are ignored throughout.
    std::filesystem::remove (link, ignored);
    std::filesystem::create_directory_symlink (std::filesystem::absolute (source), link, ignored);
}
} // namespace nimbrel::test
