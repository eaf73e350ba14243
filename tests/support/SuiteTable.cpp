/*
 * Gathers fields, indexes and rows in memory and turns them into a table stored through the table
 * layer or an open in-memory one. The builder calls only append to vectors and return the same
 * object, so no table is touched before create() or memTable() runs. Both play the rows through
 * the same fill(), where each Cell picks the setter that suits what it holds.
 */
#include "support/SuiteTable.h"

#include "platform/tables/DataSet.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"

namespace testsupport {

Cell Cell::bytes(std::string raw)
{
    Cell c(std::move(raw));
    c.m_raw = true;
    return c;
}

void Cell::assignTo(platform::DataSetField &field) const
{
    // The order of the tests matters: raw bytes and texts both hold a std::string, Booleans and
    // integers both a std::int64_t, so each flag is asked before the plain type. Cell(true) holds
    // 1 and would otherwise be written as the integer 1.
    if (std::holds_alternative<std::monostate>(m_value))
        field.clear();
    else if (m_raw)
        field.setAsBytes(std::get<std::string>(m_value));
    else if (const auto *s = std::get_if<std::string>(&m_value))
        field.setAsString(*s);
    else if (m_bool)
        field.setAsBoolean(std::get<std::int64_t>(m_value) != 0);
    else if (const auto *i = std::get_if<std::int64_t>(&m_value))
        field.setAsInteger(*i);
    else
        field.setAsFloat(std::get<double>(m_value));
}

SuiteTable::SuiteTable(std::string name)
    : m_name(std::move(name))
{}

SuiteTable &SuiteTable::field(std::string name, platform::FieldKind kind, int size)
{
    m_fields.push_back(platform::FieldDef{std::move(name), kind, size});
    return *this;
}

SuiteTable &SuiteTable::index(std::string name, std::string fieldName, unsigned options)
{
    m_indexes.push_back(Index{std::move(name), std::move(fieldName), options});
    return *this;
}

SuiteTable &SuiteTable::row(Row cells)
{
    // The pairs are copied because the array behind an initializer list lives no longer than the
    // call's expression.
    m_rows.emplace_back(cells.begin(), cells.end());
    return *this;
}

SuiteTable &SuiteTable::row(const std::vector<std::pair<std::string, Cell>> &cells)
{
    m_rows.push_back(cells);
    return *this;
}

namespace {

void fill(platform::DataSet &table,
          const std::vector<std::vector<std::pair<std::string, Cell>>> &rows)
{
    for (const auto &row : rows) {
        table.append();
        for (const auto &[name, cell] : row)
            cell.assignTo(table.fieldByName(name));
        table.post();
    }
}

} // namespace

std::string SuiteTable::create(const std::string &folder) const
{
    // A folder whose "DBSERVER.INI" names a server gets the table there.
    platform::DbConnection connection(folder, platform::ServerType::Remote);
    connection.connect();
    platform::DbTable table(&connection, m_name);
    table.createTable(m_fields);
    table.open();
    for (const Index &ix : m_indexes)
        table.addIndex(ix.name, ix.field, ix.options);
    {
        // One transaction spans all rows, and commit() is reached only when each of them was
        // posted; an exception from fill() skips it.
        platform::DbTransaction tx(connection);
        fill(table, m_rows);
        tx.commit();
    }
    table.close();
    return connection.tableFilePath(m_name);
}

std::unique_ptr<platform::MemTable> SuiteTable::memTable() const
{
    auto table = std::make_unique<platform::MemTable>(m_fields);
    table->open();
    fill(*table, m_rows);
    table->first();
    return table;
}

} // namespace testsupport
