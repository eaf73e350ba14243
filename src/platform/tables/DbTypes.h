#pragma once

#include "platform/tables/DataSetField.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// Which server the suite's database lives on: Local is the table files in the database folder;
// Remote and Internet use the database server a folder's "DBSERVER.INI" names, and the table
// files when it names none.
enum class ServerType { Local, Remote, Internet };

// Options of an index added to a table.
enum IndexOptions : unsigned { IndexNone = 0, IndexUnique = 1, IndexPrimary = 2 };

// One index of a table: its name and the field it orders by.
struct IndexDef
{
    std::string name;
    std::string field;
    bool unique = false;
};

// What the raw field read gives: the kind as the database client names it, the length to read
// (memo and blob bytes, 12 for a date, the field size for the others) and the bytes as stored.
enum class RawFieldType { Other, Date, Memo, Binary };
struct RawField
{
    RawFieldType type = RawFieldType::Other;
    std::size_t length = 0;
    std::string bytes;
};

// The storage class of an index key value (numbered as SQLite numbers them).
enum KeyClass : int { KeyInteger = 1, KeyFloat = 2, KeyText = 3, KeyBlob = 4, KeyNull = 5 };

// A key value exactly as the database holds it, so the next window starts exactly after it.
struct SqlKey
{
    int type = KeyNull;
    std::int64_t i = 0;
    double d = 0;
    std::string bytes;
};

// Whether record (a, recordA) comes before record (b, recordB) in the order of an index: empty
// keys first, then numbers by value, texts and bytes by their bytes; equal keys by record
// number.
bool indexOrderBefore(const SqlKey &a, std::int64_t recordA, const SqlKey &b, std::int64_t recordB);

// One record of a plain scan in storage order while the scan's test looks at it: each field is
// read from the row only when the test asks for it, so a test that fails on its first field
// reads nothing else.
class ScanRecord final
{
public:
    // Field `c` of the fields the scan was asked for, as the record's field holds it.
    const FieldValue &value(std::size_t c)
    {
        if (!m_read[c]) {
            FieldValue &v = m_values[c];
            v = std::monostate{};
            m_reader(m_row, m_rowIndex, static_cast<int>(c), (*m_kinds)[c], v);
            m_read[c] = true;
        }
        return m_values[c];
    }

    // For the engines: reads column `c` of the scanned fields of row `row` into `value`.
    using Reader
        = void (*)(const void *row, int rowIndex, int c, FieldKind kind, FieldValue &value);
    void start(Reader reader, const std::vector<FieldKind> *kinds)
    {
        m_reader = reader;
        m_kinds = kinds;
        m_values.resize(kinds->size());
        m_read.assign(kinds->size(), false);
    }
    void moveTo(const void *row, int rowIndex)
    {
        m_row = row;
        m_rowIndex = rowIndex;
        std::fill(m_read.begin(), m_read.end(), false);
    }

private:
    Reader m_reader = nullptr;
    const void *m_row = nullptr;
    int m_rowIndex = 0;
    const std::vector<FieldKind> *m_kinds = nullptr;
    std::vector<FieldValue> m_values;
    std::vector<bool> m_read;
};

// Whether the scan keeps the record.
using ScanTest = std::function<bool(ScanRecord &record)>;

// A test of one field that a store may apply itself before the scan's test sees a record,
// where it can do so exactly: the server, whose columns hold only values of their kind. The
// table files, whose fields may hold text another tool wrote, leave every record to the
// scan's test, which must therefore test the same. Passes when the field's value (an empty
// field read as 0) lies in [from, before), each where given, and is one of `oneOf` when that
// is not empty (integer fields only).
struct ScanBound
{
    int field = -1;
    std::optional<double> from;
    std::optional<double> before;
    std::vector<std::int64_t> oneOf;
};

// One window of a plain scan in storage order (by record number) that tests a few fields of
// each record and keeps few. Reused from window to window.
struct ScanWindow
{
    std::vector<std::int64_t> rowids; // of the records kept
    std::vector<SqlKey> keys;         // theirs on the current index; empty without one
    std::size_t read = 0;             // records read
    std::int64_t next = 0;            // where the next window starts
    bool full = false;                // false: no record was left after this window
    // How far through the table the scan has come with this window (0 to 1), where the store
    // tested records itself and `read` does not tell; 0 where the engine does not know.
    double through = 0;
    // Set by the caller: what the store may test itself (the window then holds only records
    // that pass them, and `limit` counts those).
    std::vector<ScanBound> storeTests;
    // Set by the caller: an engine that pays per request reads the records kept whole and holds
    // them for gotoBookmark and expectBookmarks, as expectBookmarks holds what it reads (adding
    // to the bookmarks still held). For a scan whose store tests leave few records.
    bool holdKept = false;
    // Set by the caller, with holdKept: a store that can (the server, inside a DbSnapshot) hands
    // the records kept over in the order of the current index (empty keys first, equal keys by
    // record number) instead of storage order, each window after the one before, and sets
    // `ordered`; the windows after the first are then read from the window before only.
    bool indexOrder = false;
    bool ordered = false;

    std::size_t size() const { return rowids.size(); }
};

// A record read ahead of the seeks that will ask for it: its bookmark and the values of the
// fields asked for, in their order.
struct HeldRecord
{
    std::int64_t bookmark = 0;
    std::vector<FieldValue> values;
};

} // namespace platform
