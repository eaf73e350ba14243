#pragma once

#include "platform/tables/DataSetField.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class MemTable;
}

namespace testsupport {

// One value of a fixture row. Numbers and Booleans are written as such; a text goes through
// the field's text conversion ("01.11.2026" into a date field, "12,5" into a float field);
// `bytes` fills a memo or blob byte for byte; the default is an empty field.
class Cell final
{
public:
    Cell() = default;
    Cell(int v)
        : m_value(std::int64_t(v))
    {}
    Cell(std::int64_t v)
        : m_value(v)
    {}
    Cell(double v)
        : m_value(v)
    {}
    Cell(bool v)
        : m_value(std::int64_t(v ? 1 : 0))
        , m_bool(true)
    {}
    Cell(const char *text)
        : m_value(std::string(text))
    {}
    Cell(std::string text)
        : m_value(std::move(text))
    {}
    static Cell bytes(std::string raw);

    void assignTo(platform::DataSetField &field) const;

private:
    platform::FieldValue m_value;
    bool m_bool = false;
    bool m_raw = false;
};

using Row = std::initializer_list<std::pair<std::string, Cell>>;

// Builds a suite table for a test in a few lines:
//
//   SuiteTable("Auftraege")
//       .autoInc("ID").integer("ID_ORDER").dateTime("DATE").integer("STATUS").blob("Endtext")
//       .index("ID_ORDER", "ID_ORDER")
//       .row({{"ID_ORDER", 1000}, {"DATE", "01.11.2026"}, {"STATUS", 2}})
//       .create(dir.path());
//
// The table is written through the product's own table layer, so the file is exactly what
// the program writes.
class SuiteTable final
{
public:
    explicit SuiteTable(std::string name);

    SuiteTable &field(std::string name, platform::FieldKind kind, int size = 0);
    SuiteTable &autoInc(std::string name)
    {
        return field(std::move(name), platform::FieldKind::AutoInc);
    }
    SuiteTable &integer(std::string name)
    {
        return field(std::move(name), platform::FieldKind::Integer);
    }
    SuiteTable &boolean(std::string name)
    {
        return field(std::move(name), platform::FieldKind::Boolean);
    }
    SuiteTable &floating(std::string name)
    {
        return field(std::move(name), platform::FieldKind::Float);
    }
    SuiteTable &currency(std::string name)
    {
        return field(std::move(name), platform::FieldKind::Currency);
    }
    SuiteTable &dateTime(std::string name)
    {
        return field(std::move(name), platform::FieldKind::DateTime);
    }
    SuiteTable &date(std::string name) { return field(std::move(name), platform::FieldKind::Date); }
    SuiteTable &text(std::string name, int size)
    {
        return field(std::move(name), platform::FieldKind::String, size);
    }
    SuiteTable &memo(std::string name) { return field(std::move(name), platform::FieldKind::Memo); }
    SuiteTable &blob(std::string name) { return field(std::move(name), platform::FieldKind::Blob); }
    // options: platform::IndexUnique, platform::IndexPrimary
    SuiteTable &index(std::string name, std::string fieldName, unsigned options = 0);

    // Named values; fields not named stay empty (an auto-increment field gets its number).
    SuiteTable &row(Row cells);
    SuiteTable &row(const std::vector<std::pair<std::string, Cell>> &cells);

    // Writes <folder><name>.ADT (raises when it exists) and returns its path.
    std::string create(const std::string &folder) const;
    // The same fields and rows in an open in-memory table.
    std::unique_ptr<platform::MemTable> memTable() const;

    const std::vector<platform::FieldDef> &fields() const { return m_fields; }

private:
    struct Index
    {
        std::string name, field;
        unsigned options = 0;
    };
    std::string m_name;
    std::vector<platform::FieldDef> m_fields;
    std::vector<Index> m_indexes;
    std::vector<std::vector<std::pair<std::string, Cell>>> m_rows;
};

} // namespace testsupport
