#pragma once

#include "core/UiServices.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "support/RecordingUi.h"
#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include "WorkstationEnv.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace settingstest {

// The settings table "setup.ADT" with its five fields and the index "IDENT".
inline testsupport::SuiteTable emptySetupTable()
{
    return testsupport::SuiteTable("setup")
        .autoInc("ID")
        .integer("Ident")
        .text("StringItem", 100)
        .memo("MemoItem")
        .blob("Logo")
        .index("IDENT", "Ident");
}

// A database folder holding one settings table, open on its own connection.
class SetupDatabase final
{
public:
    explicit SetupDatabase(const testsupport::SuiteTable &definition)
        : m_connection(m_dir.path())
    {
        m_connection.connect();
        definition.create(m_dir.path());
        m_table = std::make_unique<platform::DbTable>(&m_connection, "setup.ADT");
        m_table->open();
    }

    platform::DbTable &table() { return *m_table; }
    const std::string &folder() const { return m_dir.path(); }
    platform::DbConnection &connection() { return m_connection; }

private:
    testsupport::TempDir m_dir;
    platform::DbConnection m_connection;
    std::unique_ptr<platform::DbTable> m_table;
};

// The bytes as zlib compresses them at level 1.
inline std::string zlibCompressed(const std::string &data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()),
              &size,
              reinterpret_cast<const Bytef *>(data.data()),
              static_cast<uLong>(data.size()),
              1);
    out.resize(size);
    return out;
}

// A memo of lines, each followed by CR LF.
inline std::string lines(std::initializer_list<const char *> items)
{
    std::string text;
    for (const char *item : items)
        text += std::string(item) + "\r\n";
    return text;
}

// A row of the settings table: number, text and (when not empty) memo.
inline std::vector<std::pair<std::string, testsupport::Cell>>
row(int ident, std::string text, std::string memo = {})
{
    std::vector<std::pair<std::string, testsupport::Cell>> cells{{"Ident", ident},
                                                                 {"StringItem", std::move(text)}};
    if (!memo.empty())
        cells.emplace_back("MemoItem", testsupport::Cell::bytes(std::move(memo)));
    return cells;
}

// Every setting number the settings object loads, with values that differ from the presets.
testsupport::SuiteTable fullSetupTable();

// A settings load with its own program folder (no workstation file) and recorded messages.
class SettingsLoad : public ::testing::Test
{
protected:
    void SetUp() override { core::registerUiServices(&ui); }
    void TearDown() override { core::registerUiServices(nullptr); }

    WorkstationEnv env;
    testsupport::RecordingUi ui;
};

} // namespace settingstest
