// The factory programs as the processor offers them to a host.

#include "FactoryBank.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace nimbrel::test;

namespace
{
float valueOf (QVT::BaseProcessor& processor, int index)
{
    return processor.getParameterTree().getParameter (processor.getParameterId (index))->getValue();
}
} // namespace

// "Default" stays program 0 with every default, so stored projects and hosts that remember
// program numbers are unaffected; the bank follows with distinct names and values in range.
TEST (FactoryBank, defaultComesFirstThenTheBankWithDistinctNames)
{
    const auto& programs = QVT::Programs::all();
    ASSERT_GE (programs.size(), 11u);
    ASSERT_LE (programs.size(), (size_t)QVT::BaseProcessor::maxPrograms);
    EXPECT_EQ (programs[0].name, "Default");
    EXPECT_TRUE (programs[0].sets.all());
    for (const auto& parameter : QVT::Parameters::table)
        EXPECT_EQ (programs[0].values[(size_t)parameter.index], parameter.defaultNormalised()) << parameter.id;

    std::set<juce::String> names;
    for (const auto& program : programs)
    {
        SCOPED_TRACE (program.name);
        EXPECT_TRUE (names.insert (juce::String (program.name).toLowerCase()).second)
            << "names differ in more than case";
        EXPECT_FALSE (program.purpose.empty());
        EXPECT_EQ (QVT::Programs::find (juce::String (program.name).toUpperCase().toStdString()), &program);
        for (auto value : program.values)
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f);
    }
    EXPECT_EQ (QVT::Programs::find ("No Such Plate"), nullptr);
}

// Choosing a bank program sets its sound and keeps the Mix the user set for the routing; only
// "Default" sets Mix. Each program reaches the parameters exactly.
TEST (FactoryBank, programsSetTheirValuesAndOnlyDefaultSetsMix)
{
    auto processor = makeProcessor();
    ASSERT_EQ (processor->getNumPrograms(), (int)QVT::Programs::all().size());
    processor->prepareToPlay (48000, 64);
    processOneBlock (*processor);

    auto* mix = processor->getParameterTree().getParameter (processor->getParameterId (QVT::Parameters::mix));
    for (int i = (int)QVT::Programs::all().size() - 1; i >= 0; --i)
    {
        const auto& program = QVT::Programs::all()[(size_t)i];
        SCOPED_TRACE (program.name);
        mix->setValueNotifyingHost (1.0f);
        processor->setCurrentProgram (i);
        EXPECT_EQ (processor->getProgramName (i), juce::String (program.name));
        EXPECT_EQ (processor->getCurrentProgram(), i);
        for (int p = 0; p < QVT::Parameters::mix; ++p)
            EXPECT_EQ (valueOf (*processor, p), program.values[(size_t)p])
                << QVT::Parameters::describe ((QVT::Parameters::Index)p).id;
        EXPECT_EQ (valueOf (*processor, QVT::Parameters::mix), i == 0 ? 0.166f : 1.0f);
    }
}
