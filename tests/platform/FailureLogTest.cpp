// Work the platform cannot finish in a destructor leaves a warning in "tarvo.platform" that
// names what was lost, its texts decoded from Windows-1252.
#include "platform/tables/DataSetBlobStream.h"
#include "platform/tables/MemTable.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using testsupport::LogCapture;

TEST(PlatformFailureLog, BlobClosedAfterItsEditEndedIsLostWithAWarningNamingTheField)
{
    // A field name with a byte that only Windows-1252 reads as a character ("\x96": en dash).
    const std::string field = "Anlage\x96Logo";
    platform::MemTable table(
        {{"ID", platform::FieldKind::Integer, 0}, {field, platform::FieldKind::Blob, 0}});
    table.open();
    table.append();
    LogCapture log;
    {
        auto blob
            = table.createBlobStream(table.fieldByName(field), platform::BlobStreamMode::Write);
        blob->writeBuffer("GIF89a", 6);
        table.cancel();
    }
    EXPECT_TRUE(log.hasWarning("tarvo.platform",
                               {field,
                                "lost",
                                "Datenmenge nicht im Bearbeitungs- oder Einf\xFC"
                                "gemodus"}))
        << log.dump();
    ASSERT_EQ(log.warnings("tarvo.platform").size(), 1u);
    EXPECT_TRUE(log.warnings("tarvo.platform")[0].contains(QChar(0x2013)));
}
