/*
 * Supplies the column list of the claim table and reads back from it the jobs of one spool that
 * failed before a given time. SpoolDatabase uses that set to leave such jobs out when it decides
 * whether work is still waiting.
 */
#include "shipping/SpoolClaimTable.h"

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"

namespace shipping {

const std::vector<platform::FieldDef> &ClaimFieldDefs()
{
    using K = platform::FieldKind;
    static const std::vector<platform::FieldDef> fields = {
        {"JOBID", K::Integer, 0},
        {"OWNER", K::String, 40},
        {"STATE", K::Integer, 0},
        {"PRINTNAME", K::String, 100},
        {"SPOOLSTAMP", K::Integer, 0},
        {"SINCE", K::DateTime, 0},
    };
    return fields;
}

std::set<std::int64_t>
JobsFailedBefore(platform::DbConnection &connection, std::uint32_t stamp, double before)
{
    std::set<std::int64_t> ids;
    platform::DbTable claims(&connection, ClaimTableName);
    if (!claims.exists())
        return ids;
    claims.open();
    // A claim table of an earlier layout names no spool: none of its claims count.
    if (claims.findField("SPOOLSTAMP") != nullptr && claims.findField("SINCE") != nullptr) {
        // For stamp 7 the filter reads "STATE=2 AND SPOOLSTAMP=7"; claims on jobs still being
        // output carry 1 and drop out.
        claims.setFilter("STATE=" + std::to_string(ClaimFailed)
                         + " AND SPOOLSTAMP=" + std::to_string(stamp));
        claims.setFiltered(true);
        for (claims.first(); !claims.isEmpty() && !claims.eof(); claims.next()) {
            // Strictly earlier: with a limit of 45000.5, a claim dated exactly 45000.5 is left
            // out.
            if (claims.fieldByName("SINCE").asDateTime() < before)
                ids.insert(claims.fieldByName("JOBID").asInteger());
        }
    }
    claims.close();
    return ids;
}

} // namespace shipping
