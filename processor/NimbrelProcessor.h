#pragma once

#include "BaseProcessor.h"
#include "ParameterTable.h"

namespace QVT
{
/** The NIMBREL plug-in: the parameters of Parameters::table, the factory programs of
    Programs::all() ("Default" first) and its layouts. */
class NimbrelProcessor : public BaseProcessor
{
public:
    NimbrelProcessor() = default;
    ~NimbrelProcessor() override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void createParameters() override;
    void createPresets() override;
};

} // namespace QVT
