#pragma once

#include "TableSet.h"

#include <gtest/gtest.h>

/** The list the build made the stored tables from (dsp/ir/PlateResponses.txt); empty, with a
    failure, when it cannot be read. */
inline const nimbrel::irgen::TableSet& storedManifest()
{
    static const auto set = []
    {
        std::string error;
        auto read = nimbrel::irgen::TableSet::read (NIMBREL_IR_MANIFEST, error);
        if (!read)
            ADD_FAILURE() << error;
        return read.value_or (nimbrel::irgen::TableSet{});
    }();
    return set;
}
