#pragma once

#include "TableSet.h"

#include <string>

namespace nimbrel::irgen
{
/** The two source files the build makes from the manifest, so that no table, decay time or
    length is spelled anywhere else. */
struct TableSources
{
    /** PlateResponseTables.h: the table symbols and, in namespace QVT::IR::stored, the number of
        tails, their decay times, the stored rates and each table's address and length. */
    static std::string header (const TableSet& set);

    /** PlateResponseData.S: embeds each table file (<symbol>.f32, found through the assembler's
        include path) as a read-only symbol, and fails to assemble when a file does not hold the
        samples the header promises. */
    static std::string assembly (const TableSet& set);
};

} // namespace nimbrel::irgen
