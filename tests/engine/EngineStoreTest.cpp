// The plate tails are transformed once per rate and layout and shared by every engine.

#include "EngineRig.h"

#include <gtest/gtest.h>

namespace
{
using namespace nimbrel::test;

TEST (PlateTailStore, enginesAtOneRateAndLayoutShareTheTailsUntilTheLastLetsGo)
{
    ASSERT_EQ (QVT::PlateTailStore::liveSets(), 0) << "another test left an engine alive";
    {
        EngineRig first, second, otherRate, otherLayout;
        first.prepare (48000.0, 512);
        second.prepare (48000.0, 512);
        otherRate.prepare (96000.0, 512);
        otherLayout.prepare (48000.0, 8192);

        ASSERT_NE (first->getPlateTails(), nullptr);
        EXPECT_EQ (first->getPlateTails(), second->getPlateTails());
        EXPECT_NE (first->getPlateTails(), otherRate->getPlateTails());
        EXPECT_NE (first->getPlateTails(), otherLayout->getPlateTails());
        EXPECT_EQ (QVT::PlateTailStore::liveSets(), 3);

        // Preparing again for another rate lets the old set go once no one else holds it.
        otherRate.prepare (48000.0, 512);
        EXPECT_EQ (otherRate->getPlateTails(), first->getPlateTails());
        EXPECT_EQ (QVT::PlateTailStore::liveSets(), 2);
    }
    EXPECT_EQ (QVT::PlateTailStore::liveSets(), 0);
}

} // namespace
