#pragma once

#include "platform/tables/DataSetField.h"
#include "platform/tables/DbTable.h"

#include <string_view>
#include <vector>

namespace shipping {

// The table names of the spool database, as the output programs know them.
inline constexpr std::string_view SpoolTableName = "SPOOL";
inline constexpr std::string_view DetailTableName = "DET";

// The fields of SPOOL in their fixed order: ID, PRIO, the document fields of the output
// programs' field table, then the job fields.
const std::vector<platform::FieldDef> &SpoolFieldDefs();
// The fields of DET (one line of a list job) in their fixed order.
const std::vector<platform::FieldDef> &DetailFieldDefs();
// The indexes of each table.
const std::vector<platform::IndexDef> &SpoolIndexDefs();
const std::vector<platform::IndexDef> &DetailIndexDefs();

} // namespace shipping
