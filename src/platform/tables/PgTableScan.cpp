// PgTable's plain scan in storage order: a window of a few fields of each record, tested by the
// caller and, where it asks, by the server itself.

#include "platform/tables/DbTable.h"
#include "platform/tables/PgTable.h"
#include "platform/text/Cp1252.h"

namespace platform {

std::string pgNumberText(double d);

namespace {

SqlKey keyOfValue(const FieldValue &v)
{
    SqlKey key;
    if (const auto *i = std::get_if<std::int64_t>(&v)) {
        key.type = KeyInteger;
        key.i = *i;
    } else if (const auto *d = std::get_if<double>(&v)) {
        key.type = KeyFloat;
        key.d = *d;
    } else if (const auto *s = std::get_if<std::string>(&v)) {
        key.type = KeyText;
        key.bytes = Cp1252::toUtf8(*s); // the server's byte order is that of UTF-8
    }
    return key;
}

struct ScanSource
{
    const PgResult *result;
    const std::vector<std::string> *types;
};

} // namespace

bool PgTable::scanWindow(std::int64_t after,
                         const std::vector<int> &fields,
                         std::size_t limit,
                         const ScanTest &keep,
                         ScanWindow &window) const
{
    checkActive();
    checkScannable(m_tableName);
    std::vector<FieldKind> kinds;
    std::vector<std::string> types;
    for (int f : fields) {
        kinds.push_back(fieldKind(m_tableName, f));
        types.push_back(m_types[static_cast<std::size_t>(f)]);
    }
    std::string columns = m_recno + ", " + (m_indexField >= 0 ? selected(m_indexField) : "NULL");
    for (int f : fields)
        columns += ", " + selected(f);
    Condition bound;
    bound.sql = m_recno + " > ?";
    bound.params.push_back(recnoParam(after));
    // The server's columns hold only values of their kind: the tests it may apply are exact.
    for (const ScanBound &test : window.storeTests) {
        if (test.field < 0 || test.field >= fieldCount())
            continue;
        const FieldKind kind = fieldDefs()[static_cast<std::size_t>(test.field)].kind;
        const bool integer = kind == FieldKind::Integer || kind == FieldKind::AutoInc;
        if (!integer && kind != FieldKind::Float && kind != FieldKind::Currency
            && kind != FieldKind::Date && kind != FieldKind::DateTime)
            continue;
        const std::string value = "coalesce(" + column(test.field) + ", 0)";
        if (test.from) {
            bound.sql += " AND " + value + " >= ?";
            bound.params.push_back(PgParam{pgNumberText(*test.from), "double precision"});
        }
        if (test.before) {
            bound.sql += " AND " + value + " < ?";
            bound.params.push_back(PgParam{pgNumberText(*test.before), "double precision"});
        }
        if (integer && !test.oneOf.empty()) {
            std::string list = "{";
            for (std::int64_t n : test.oneOf)
                list += (list.size() > 1 ? "," : "") + std::to_string(n);
            bound.sql += " AND " + value + " = ANY(?)";
            bound.params.push_back(PgParam{list + "}", "bigint[]"});
        }
    }
    const Condition all = where(true, {&bound});
    PgResult r = run("SELECT " + columns + " FROM " + m_sqlName + all.sql + " ORDER BY " + m_recno
                         + " LIMIT " + std::to_string(limit),
                     all.params,
                     readingWhat());
    window.rowids.clear();
    window.keys.clear();
    window.next = after;
    const ScanSource source{&r, &types};
    ScanRecord record;
    record.start(
        [](const void *row, int rowIndex, int c, FieldKind kind, FieldValue &v) {
            const auto &s = *static_cast<const ScanSource *>(row);
            const PgResult &res = *s.result;
            const int col = c + 2;
            if (res.isNull(rowIndex, col))
                return;
            switch (kind) {
            case FieldKind::AutoInc:
            case FieldKind::Integer:
                v = res.integer(rowIndex, col);
                break;
            case FieldKind::Boolean:
                v = std::int64_t(res.boolean(rowIndex, col));
                break;
            case FieldKind::String:
                v = std::string(res.text(rowIndex, col));
                break;
            case FieldKind::Memo:
            case FieldKind::Blob:
                v = (*s.types)[static_cast<std::size_t>(c)] == "bytea"
                        ? res.bytes(rowIndex, col)
                        : std::string(res.text(rowIndex, col));
                break;
            default:
                v = res.real(rowIndex, col);
                break;
            }
        },
        &kinds);
    const int n = r.rows();
    for (int i = 0; i < n; ++i) {
        record.moveTo(&source, i);
        if (keep(record)) {
            window.rowids.push_back(r.integer(i, 0));
            FieldValue key;
            if (m_indexField >= 0)
                readValue(r, i, 1, m_indexField, key);
            window.keys.push_back(keyOfValue(key));
        }
        if (static_cast<std::size_t>(i + 1) == limit)
            window.next = r.integer(i, 0);
    }
    window.read = static_cast<std::size_t>(n);
    window.full = static_cast<std::size_t>(n) == limit && limit > 0;
    return n > 0;
}

} // namespace platform
