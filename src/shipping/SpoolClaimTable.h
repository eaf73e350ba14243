#pragma once

#include "platform/tables/DataSetField.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DbConnection;
}

namespace shipping {

// The table beside SPOOL and DET in which the output programs claim list jobs
// ("OUTCLAIM.ADT"). A claim names its job by the job's ID and the stamp of the SPOOL table
// that holds it (SpoolTableStamp), so a job of a spool made anew is never taken for one of the
// table before.
inline constexpr std::string_view ClaimTableName = "OUTCLAIM";

// What a claim says about its job.
enum ClaimState : int {
    ClaimTaken = 1,  // an output program outputs it now
    ClaimFailed = 2, // it could not be output: it stays and is not tried again
};

// The fields of the claim table: JOBID, OWNER (the token of the claiming program), STATE,
// PRINTNAME (the job's name, for the log), SPOOLSTAMP and SINCE (when the job was claimed or
// failed, a day count).
const std::vector<platform::FieldDef> &ClaimFieldDefs();

// A job that failed this long ago (in days) no longer keeps the size guard from making the
// spool anew: the user was told of it then, and no program tries it again.
inline constexpr double FailedJobAge = 1.0;

// The IDs of the jobs of the SPOOL table with `stamp` whose output failed before the day count
// `before`, from the claim table on `connection` (its spool folder); empty when it has none.
std::set<std::int64_t>
JobsFailedBefore(platform::DbConnection &connection, std::uint32_t stamp, double before);

} // namespace shipping
