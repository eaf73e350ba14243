#pragma once

#include "platform/SqliteConnection.h"
#include "platform/SqliteTable.h"
#include "support/SuiteTable.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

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
        m_table = std::make_unique<platform::SqliteTable>(&m_connection, "setup.ADT");
        m_table->open();
    }

    platform::SqliteTable &table() { return *m_table; }
    const std::string &folder() const { return m_dir.path(); }
    platform::SqliteConnection &connection() { return m_connection; }

private:
    testsupport::TempDir m_dir;
    platform::SqliteConnection m_connection;
    std::unique_ptr<platform::SqliteTable> m_table;
};

} // namespace settingstest
