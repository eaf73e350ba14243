// A setting, a workstation file or a settings table the settings cannot read keeps its presets,
// and leaves a warning in "tarvo.settings" that names what failed.
#include "settings/Settings.h"
#include "settings/WorkstationSettings.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "FailingSetupTable.h"
#include "SetupFixture.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::LogCapture;

namespace {

using SettingsFailureLog = settingstest::SettingsLoad;

// A settings table that lost its memo column: every setting kept in a memo fails to convert.
testsupport::SuiteTable setupTableWithoutMemo(int ident)
{
    return testsupport::SuiteTable("setup")
        .autoInc("ID")
        .integer("Ident")
        .text("StringItem", 100)
        .blob("Logo")
        .index("IDENT", "Ident")
        .row({{"Ident", ident}, {"StringItem", "1"}});
}

} // namespace

TEST_F(SettingsFailureLog, SettingThatCannotBeReadIsNamed)
{
    const struct
    {
        int ident;
        const char *what;
    } cases[] = {
        {1530, "flag lines"},
        {16012, "booking accounts"},
        {1511, "automatic actions"},
        {652, "helper layout"},
    };
    for (const auto &c : cases) {
        settingstest::SetupDatabase db(setupTableWithoutMemo(c.ident));
        LogCapture log;
        settings::TSettings s;
        s.LoadFromTable(db.table());
        EXPECT_TRUE(log.hasWarning("tarvo.settings",
                                   {"setting " + std::to_string(c.ident) + " failed", "MemoItem"}))
            << c.what << "\n"
            << log.dump();
    }
    EXPECT_TRUE(ui.messages.empty()); // a setting that keeps its preset is no message
}

TEST_F(SettingsFailureLog, DatabaseFailureInTheMiddleOfTheLoadIsLoggedAsWellAsShown)
{
    settingstest::FailingSetupTable table(5021);
    table.addRow(903, "7");
    table.open();
    LogCapture log;
    settings::TSettings s;
    s.LoadFromTable(table);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The table's text is Windows-1252 and arrives decoded.
    EXPECT_TRUE(log.hasWarning("tarvo.settings",
                               {"Loading the settings stopped",
                                "Die Tabelle ist besch\xE4"
                                "digt."}))
        << log.dump();
}

TEST_F(SettingsFailureLog, UnreadableWorkstationFileIsNamed)
{
    testsupport::writeFileBytes(
        env.iniFile(), "[EF]\r\nDefaultFontRTF_color=Himmelblau\r\nMessageAfterPrint=1\r\n");
    LogCapture log;
    settings::TUserPrinterDef def;
    def.Load(env.iniFile());
    EXPECT_FALSE(def.MessageAfterPrint); // after the failure: the default
    EXPECT_TRUE(log.hasWarning("tarvo.settings", {env.iniFile(), "Himmelblau"})) << log.dump();
}
