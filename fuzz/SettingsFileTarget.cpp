#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "BaseEditor.h"
#include "Menu.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace nimbrel::fuzz
{
namespace
{
// One processor and editor for the whole run: building an editor per input would be slow, and
// loadSettings replaces all three preferences each time anyway.
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor{createPluginFilter()};
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor->createEditor()};
    juce::TemporaryFile file{".json"};

    QVT::Menu& menu() { return dynamic_cast<QVT::BaseEditor&> (*editor).menu; }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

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
    auto& menu = f.menu();
    f.file.getFile().replaceWithData (data, size);
    menu.setSettingsPath (f.file.getFile().getFullPathName());
    menu.loadSettings();

    using M = QVT::Menu;
    const auto mode = menu.getKnobMode();
    const auto sensitivity = menu.getKnobSensitivity();
    const auto uiSize = menu.getUiSize();
    NIMBREL_FUZZ_CHECK (mode == M::knobLinear || mode == M::knobCircular, "a knob mode is chosen");
    NIMBREL_FUZZ_CHECK (sensitivity >= M::sensitivityNormal && sensitivity <= M::sensitivityLow,
                        "a sensitivity is chosen");
    NIMBREL_FUZZ_CHECK (uiSize >= M::sizeXS && uiSize <= M::sizeXXL, "a GUI size is chosen");

    const auto properties = juce::DynamicObject (menu.getSettings()).getProperties();
    NIMBREL_FUZZ_CHECK (properties.size() == 3, "the settings hold exactly the three preferences");
    NIMBREL_FUZZ_CHECK (isOneOf (properties["knob_mode"], {"linear", "circular"}), "knob_mode is a known text");
    NIMBREL_FUZZ_CHECK (isOneOf (properties["knob_sensitivity"], {"normal", "medium", "low"}),
                        "knob_sensitivity is a known text");
    NIMBREL_FUZZ_CHECK (isOneOf (properties["gui_size"], {"xs", "s", "m", "l", "xl", "xxl"}),
                        "gui_size is a known text");

    // What the editor would write back reads in as the same preferences.
    menu.saveSettings();
    menu.loadSettings();
    NIMBREL_FUZZ_CHECK (menu.getKnobMode() == mode && menu.getKnobSensitivity() == sensitivity &&
                            menu.getUiSize() == uiSize,
                        "saved settings load back as the same preferences");
    return 0;
}

} // namespace nimbrel::fuzz
