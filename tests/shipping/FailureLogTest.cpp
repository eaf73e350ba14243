// A spool database that cannot be opened is rebuilt, and leaves a warning in "tarvo.shipping"
// that names the folder and the table that failed.
#include "shipping/SpoolDatabase.h"

#include "support/LogCapture.h"

#include "SpoolFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using testsupport::LogCapture;

namespace {

using ShippingFailureLog = spooltest::SpoolFixture;

} // namespace

// Each case damages a freshly made spool folder in another way. Opening must still succeed by
// rebuilding, and the one warning must name the table at fault.
TEST_F(ShippingFailureLog, SpoolTableThatDoesNotOpenIsNamed)
{
    const struct
    {
        const char *what;
        std::function<void(const std::string &folder)> damage;
        const char *table;
    } cases[] = {
        {"SPOOL.ADT is no database",
         [](const std::string &f) {
             // The file exists but holds 5000 letters instead of a table, unlike the next case,
             // where it is missing.
             testsupport::writeFileBytes(f + "SPOOL.ADT", std::string(5000, 'x'));
         },
         "SPOOL"},
        {"SPOOL.ADT deleted",
         [](const std::string &f) { std::filesystem::remove(f + "SPOOL.ADT"); },
         "SPOOL"},
        {"DET.ADT lost its index",
         [](const std::string &f) {
             std::filesystem::remove(f + "DET.ADT");
             platform::DbConnection c(f);
             c.connect();
             platform::DbTable t(&c, "DET");
             // The new table is valid but has only idmain and no index, so existence alone is not
             // enough to pass.
             t.createTable({{"idmain", platform::FieldKind::Integer, 0}});
         },
         "DET"},
    };
    for (const auto &c : cases) {
        // Starts from nothing, so the tables rebuilt in one case do not reach the next.
        std::filesystem::remove_all(spoolFolder());
        std::filesystem::create_directories(spoolFolder());
        shipping::CreateSpoolTables(spoolFolder(), false);
        c.damage(spoolFolder());
        // Capturing starts after the damage; only the opening is listened to.
        LogCapture log;
        shipping::SpoolDatabase db(pool);
        EXPECT_TRUE(db.OpenSpoolDatabase(false)) << c.what; // rebuilt
        EXPECT_TRUE(log.hasWarning("tarvo.shipping",
                                   {"Opening the spool database",
                                    spoolFolder(),
                                    std::string("failed at table ") + c.table + ":"}))
            << c.what << "\n"
            << log.dump();
        // Exactly one: the rebuild itself must not add warnings.
        EXPECT_EQ(log.warnings("tarvo.shipping").size(), 1u) << c.what << "\n" << log.dump();
    }
}
