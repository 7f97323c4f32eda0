#pragma once

#include "BaseProcessor.h"

namespace QVT
{
/** The NIMBREL plug-in: five parameters, the program "Default", its editor and its layouts. */
class NimbrelProcessor : public BaseProcessor
{
public:
    enum ParameterIndex
    {
        power = 0,
        bassCut = 1,
        damper = 2,
        delay = 3,
        mix = 4
    };

    NimbrelProcessor() = default;
    ~NimbrelProcessor() override;

    /** Defined beside the editor, so this folder never depends on the editor's. */
    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void createParameters() override;
    void createPresets() override;
};

} // namespace QVT
