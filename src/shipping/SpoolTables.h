#pragma once

#include "platform/tables/TableFileLock.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shipping {

// The spool tables a step works on: DET, SPOOL or both, in the order they are made.
enum SpoolTableSet : unsigned {
    SpoolTableDet = 1,
    SpoolTableSpool = 2,
    SpoolTablesBoth = 3,
};

// The replacing marks (platform::TableFileLock) of the spool tables' files in one folder,
// held together: while they are held no other process, on this machine or another, has these
// files open or opens them.
class SpoolTableLocks final
{
public:
    // Takes the mark of every file of `tables` that exists in `folder`: Held when all are
    // held (a missing file needs none), else Busy or Failed with none held.
    platform::TableLock lock(const std::string &folder, unsigned tables);
    // The locked file of the table, empty when the table had no file.
    std::string lockedFile(std::string_view tableName) const;

private:
    struct Locked
    {
        std::string tableName;
        std::string file;
        platform::TableFileLock lock;
    };
    std::vector<Locked> m_locked;
};

// Makes the tables anew in a private folder and puts each, whole, into `folder`: over the
// old file where `locks` hold it (its journal and the old format's memo and index files go
// first, so the new table never meets them), else only where there is no file yet. Without
// locks an existing table stays. False when a table appeared meanwhile where this step
// wanted to put one under locks (its maker may be using it): nothing is lost, the caller
// takes the locks again. Raises when a table cannot be made or put in place.
bool PutSpoolTables(const std::string &folder, unsigned tables, const SpoolTableLocks *locks);

// The identity of the SPOOL table in `folder`: a random stamp, never 0, that each making of the
// table gives it, so a table made anew is told from the one before although its job IDs start
// at 1 again. 0 for a table made otherwise, a missing one or one that cannot be read. Stable
// while the table is open, since no one replaces an open table.
std::uint32_t SpoolTableStamp(const std::string &folder);

} // namespace shipping
