/*
 * Checks how a station's identity is built from user and computer name, that the running process
 * gets its own from the effective user and the host name, and that it is written into a job
 * record. The later tests take the building functions as their measure, so the table of fixed
 * cases carries the others.
 */
#include "shipping/StationIdentity.h"

#include "platform/tables/MemTable.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(StationIdentity, NamesAreCleanedAndJoined)
{
    struct Case
    {
        const char *user;
        const char *computer;
        const char *identity;
    };
    // Spaces, quotes and path characters are dropped, while hyphen, dot, underscore and the single
    // byte \xFC stay. The joining hyphen is there even when both names are empty.
    const Case cases[] = {
        {"Anna Berg", "buero-pc", "AnnaBerg-buero-pc"},
        {"anna", "", "anna-"},
        {"", "", "-"},
        {"a \\/:?*<>,|'\"b", "PC\"01'", "ab-PC01"},
        {"M\xFCller_2", "LAGER.local", "M\xFCller_2-LAGER.local"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shipping::BuildStationIdentity(c.user, c.computer), c.identity) << c.user;
}

TEST(StationIdentity, ThisProcessIsTheUserAndTheHost)
{
    char host[300] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const passwd *pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(shipping::StationIdentity(), shipping::BuildStationIdentity(pw->pw_name, host));
    EXPECT_EQ(shipping::CleanComputerName(), shipping::CleanIdentityName(host));
    EXPECT_EQ(shipping::CleanUserName(), shipping::CleanIdentityName(pw->pw_name));
}

TEST(StationIdentity, WrittenIntoTheComputerFieldWhenThereIsOne)
{
    platform::MemTable job(
        {{"PRIO", platform::FieldKind::Integer, 0}, {"computer", platform::FieldKind::String, 50}});
    job.open();
    job.append();
    shipping::WriteStationIdentity(job);
    job.post();
    // The field holds 50 characters, so a longer identity is expected cut.
    EXPECT_EQ(job.fieldByName("COMPUTER").asString(), shipping::StationIdentity().substr(0, 50));

    platform::MemTable other({{"PRIO", platform::FieldKind::Integer, 0}});
    other.open();
    other.append();
    EXPECT_NO_THROW(shipping::WriteStationIdentity(other));
    other.post();
    EXPECT_TRUE(other.fieldByName("PRIO").isNull());
}

} // namespace
