/*
 * A fuzz target for the editor's settings file. It writes the input into a temporary .json file
 * behind one EditorSettings that lasts for the whole run, then loads it. Each preference must come
 * out as a known value, and asJson must hold exactly the three known text properties. A save and a
 * second load must then give back the same preferences.
 */
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "EditorSettings.h"

namespace nimbrel::fuzz
{
namespace
{
// The settings alone: no processor, no editor and no display.
struct Fixture
{
    // The file is declared before settings, so it exists and its path is known when settings is
    // constructed from it.
    juce::TemporaryFile file{".json"};
    QVT::EditorSettings settings{file.getFile().getFullPathName()};
};

Fixture& fixture()
{
    // One static fixture serves every input: each run overwrites the same temporary file instead
    // of creating a new one.
    static Fixture instance;
    return instance;
}

// Anything that is not a string fails, such as a number or the void var a missing property gives.
bool isOneOf (const juce::var& value, std::initializer_list<const char*> texts)
{
    if (!value.isString())
        return false;
    for (auto* text : texts)
        if (value.toString() == text)
            return true;
    return false;
}
} // namespace

int settingsFile (const std::uint8_t* data, std::size_t size)
{
    auto& f = fixture();
    auto& menu = f.settings;
    // The bytes must be written before load(), which reads the file from its path.
    f.file.getFile().replaceWithData (data, size);
    menu.load();

    using M = QVT::EditorSettings;
    const auto mode = menu.getKnobMode();
    const auto sensitivity = menu.getKnobSensitivity();
    const auto uiSize = menu.getUiSize();
    NIMBREL_FUZZ_CHECK (mode == M::knobLinear || mode == M::knobCircular, "a knob mode is chosen");
    NIMBREL_FUZZ_CHECK (sensitivity >= M::sensitivityNormal && sensitivity <= M::sensitivityLow,
                        "a sensitivity is chosen");
    NIMBREL_FUZZ_CHECK (uiSize >= M::sizeXS && uiSize <= M::sizeXXL, "a GUI size is chosen");

    // Counting the properties catches any key beyond the three preferences, and the lookups below
    // catch any key that is missing.
    const auto properties = juce::DynamicObject (menu.asJson()).getProperties();
    NIMBREL_FUZZ_CHECK (properties.size() == 3, "the settings hold exactly the three preferences");
    NIMBREL_FUZZ_CHECK (isOneOf (properties["knob_mode"], {"linear", "circular"}), "knob_mode is a known text");
    NIMBREL_FUZZ_CHECK (isOneOf (properties["knob_sensitivity"], {"normal", "medium", "low"}),
                        "knob_sensitivity is a known text");
    NIMBREL_FUZZ_CHECK (isOneOf (properties["gui_size"], {"xs", "s", "m", "l", "xl", "xxl"}),
                        "gui_size is a known text");

    // What the editor would write back reads in as the same preferences.
    menu.save();
    menu.load();
    NIMBREL_FUZZ_CHECK (menu.getKnobMode() == mode && menu.getKnobSensitivity() == sensitivity &&
                            menu.getUiSize() == uiSize,
                        "saved settings load back as the same preferences");
    return 0;
}

} // namespace nimbrel::fuzz
