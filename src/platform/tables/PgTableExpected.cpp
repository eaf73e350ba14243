// PgTable's look-ahead: the records a chunk of work will seek, read in one request.

#include "platform/tables/DbTable.h"
#include "platform/tables/PgTable.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace platform {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Where the look-ahead files `key`: nullptr for keys it does not hold (empty, or of another
// kind than the field), which are then read as usual.
template<class Expected>
auto *slotOf(Expected &expected, FieldKind kind, const FieldValue &key)
{
    decltype(&expected.numbers.begin()->second) slot = nullptr;
    if (kind == FieldKind::String) {
        if (const auto *s = std::get_if<std::string>(&key)) {
            const auto it = expected.texts.find(*s);
            if (it != expected.texts.end())
                slot = &it->second;
        }
    } else if (const auto *i = std::get_if<std::int64_t>(&key)) {
        const auto it = expected.numbers.find(*i);
        if (it != expected.numbers.end())
            slot = &it->second;
    }
    return slot;
}

// A record as a look-ahead returns it: its bookmark and the values of `fields`.
HeldRecord
heldOf(std::int64_t recno, const std::vector<FieldValue> &values, const std::vector<int> &fields)
{
    HeldRecord record{recno, {}};
    record.values.reserve(fields.size());
    for (int f : fields)
        record.values.push_back(values.at(static_cast<std::size_t>(f)));
    return record;
}

// An element of an array literal: quoted, with its quotes and backslashes escaped.
void appendArrayElement(std::string &array, const std::string &text)
{
    array += array.size() > 1 ? ",\"" : "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            array += '\\';
        array += c;
    }
    array += '"';
}

} // namespace

std::vector<HeldRecord> PgTable::recordsAhead(const std::vector<int> &fields, std::size_t max) const
{
    std::vector<HeldRecord> ahead;
    if (m_pos < 0)
        return ahead;
    for (std::size_t i = static_cast<std::size_t>(m_pos); i < m_window.size() && ahead.size() < max;
         ++i) {
        HeldRecord held{m_window[i].recno, {}};
        for (int f : fields)
            held.values.push_back(m_window[i].values.at(static_cast<std::size_t>(f)));
        ahead.push_back(std::move(held));
    }
    return ahead;
}

std::string PgTable::expectScope() const
{
    // What decides which record a seek finds: the order, the filter and the master link.
    // Without a filter or master link the order alone (the common case, kept short).
    if (!activeFilter() && !masterRange())
        return std::to_string(m_indexField);
    const Condition all = where(true, {});
    std::string scope = std::to_string(m_indexField) + all.sql;
    for (const PgParam &p : all.params)
        scope += '\x1f' + p.value.value_or("\x1e") + '\x1f' + p.type;
    return scope;
}

std::vector<HeldRecord> PgTable::expectKeys(int field,
                                            const std::vector<FieldValue> &keys,
                                            const std::vector<int> &fields,
                                            bool wholeRecords)
{
    return readPlanned(planKeys(field, keys, fields, wholeRecords));
}

std::vector<HeldRecord> PgTable::readPlanned(std::optional<ExpectPlan> plan)
{
    if (!plan)
        return {};
    if (plan->sql.empty())
        return std::move(plan->held);
    const PgResult r = lockReported(
        [&] { return m_connection->exec(plan->sql, plan->params, readingWhat(), true); },
        readingWhat());
    return takeExpected(r, std::move(*plan));
}

void PgTable::expectKeysSoon(int field,
                             const std::vector<FieldValue> &keys,
                             const std::vector<int> &fields,
                             bool wholeRecords)
{
    std::optional<ExpectPlan> plan = planKeys(field, keys, fields, wholeRecords, false);
    if (!plan || plan->sql.empty())
        return;
    m_soon = std::move(*plan);
    m_soon->request = m_connection->send(
        m_soon->sql, m_soon->params, readingWhat(), [this] { return takeSoon(); });
}

std::vector<HeldRecord> PgTable::expectBookmarks(const std::vector<std::int64_t> &bookmarks,
                                                 const std::vector<int> &fields)
{
    const std::vector<FieldValue> keys(bookmarks.begin(), bookmarks.end());
    return readPlanned(planKeys(-1, keys, fields, true));
}

void PgTable::forgetBookmarks(const std::vector<std::int64_t> &bookmarks)
{
    if (!m_expected || m_expected->field != -1)
        return;
    // The record shown keeps its own copy.
    copyLentBack();
    Expected &expected = *m_expected;
    for (const std::int64_t bookmark : bookmarks) {
        const auto found = expected.numbers.find(bookmark);
        if (found == expected.numbers.end())
            continue;
        if (found->second != kNone) {
            expected.rows[found->second] = Row();
            expected.fieldsRead[found->second].clear();
            ++expected.dropped;
        }
        expected.numbers.erase(found);
    }
    if (expected.dropped * 2 <= expected.rows.size())
        return;
    // Mostly emptied rows: the ones still held move together.
    std::vector<Row> rows;
    std::vector<std::vector<int>> fieldsRead;
    for (auto &[key, index] : expected.numbers) {
        if (index == kNone)
            continue;
        rows.push_back(std::move(expected.rows[index]));
        fieldsRead.push_back(std::move(expected.fieldsRead[index]));
        index = rows.size() - 1;
    }
    expected.rows = std::move(rows);
    expected.fieldsRead = std::move(fieldsRead);
    expected.dropped = 0;
}

bool PgTable::holdsFor(int field) const
{
    return m_expected && m_expected->field == field && m_expected->writes == m_connection->writes()
           && m_expected->scope == expectScope();
}

void PgTable::holdBookmarked(std::vector<Row> rows) const
{
    if (!holdsFor(-1)) {
        m_expected = Expected();
        m_expected->writes = m_connection->writes();
        m_expected->scope = expectScope();
    }
    Expected &expected = *m_expected;
    for (Row &row : rows) {
        const auto [slot, added] = expected.numbers.emplace(row.recno, expected.rows.size());
        if (!added && slot->second != kNone)
            continue; // the record held already stays
        slot->second = expected.rows.size();
        expected.rows.push_back(std::move(row));
        expected.fieldsRead.emplace_back();
    }
}

std::optional<PgTable::ExpectPlan> PgTable::planKeys(int field,
                                                     const std::vector<FieldValue> &keys,
                                                     const std::vector<int> &fields,
                                                     bool wholeRecords,
                                                     bool returned)
{
    // What still holds for this field stays, and is kept beside the new keys when their
    // answer is filed; what was read for another field is dropped.
    settleSoon();
    returnLent(true);
    ExpectPlan plan;
    plan.returned = returned;
    if (!holdsFor(field))
        m_expected.reset();
    const Expected *kept = m_expected ? &*m_expected : nullptr;
    // Field -1: the bookmarks, that is the record numbers.
    if (field < -1 || field >= fieldCount() || usesHandler())
        return std::nullopt;
    const bool bookmarks = field < 0;
    const FieldKind kind
        = bookmarks ? FieldKind::Integer : fieldDefs()[static_cast<std::size_t>(field)].kind;
    const std::string type = bookmarks ? "bigint" : m_types[static_cast<std::size_t>(field)];
    const bool narrow = type == "integer" || type == "smallint";
    if (kind != FieldKind::String && kind != FieldKind::Integer && kind != FieldKind::AutoInc)
        return std::nullopt;
    plan.expected.field = field;
    plan.fields = fields;
    std::vector<bool> keptHeld(kept ? kept->rows.size() : 0);
    std::string array = "{";
    for (const FieldValue &key : keys) {
        // A key still held with what this call reads, or known to have no record, is not
        // read again; its record is returned as if it had been.
        if (const std::size_t *slot = kept ? slotOf(*kept, kind, key) : nullptr) {
            if (*slot == kNone)
                continue;
            const std::vector<int> &read = kept->fieldsRead[*slot];
            const auto has
                = [&](int f) { return std::find(read.begin(), read.end(), f) != read.end(); };
            if (read.empty()
                || (!wholeRecords && has(field)
                    && std::all_of(fields.begin(), fields.end(), has))) {
                if (returned && !keptHeld[*slot]) {
                    keptHeld[*slot] = true;
                    plan.held.push_back(
                        heldOf(kept->rows[*slot].recno, kept->rows[*slot].values, fields));
                }
                continue;
            }
        }
        if (kind == FieldKind::String) {
            const auto *text = std::get_if<std::string>(&key);
            if (text && plan.expected.texts.emplace(*text, kNone).second)
                appendArrayElement(array, *text);
            continue;
        }
        const auto *n = std::get_if<std::int64_t>(&key);
        // A number the column cannot hold is left to the seek itself, which reports it.
        const bool small = type == "smallint";
        if (!n
            || (narrow
                && (*n < (small ? std::numeric_limits<std::int16_t>::min()
                                : std::numeric_limits<std::int32_t>::min())
                    || *n > (small ? std::numeric_limits<std::int16_t>::max()
                                   : std::numeric_limits<std::int32_t>::max()))))
            continue;
        if (plan.expected.numbers.emplace(*n, kNone).second)
            appendArrayElement(array, std::to_string(*n));
    }
    if (plan.expected.empty())
        return plan; // every key is held: nothing to read
    planRequest(plan,
                bookmarks ? m_recno : compared(field),
                array + "}",
                kind == FieldKind::String ? "text[]" : type + "[]",
                wholeRecords);
    return plan;
}

void PgTable::planRequest(ExpectPlan &plan,
                          const std::string &column,
                          std::string keyArray,
                          std::string arrayType,
                          bool wholeRecords) const
{
    checkActive();
    Condition keys;
    keys.sql = column + " = ANY(?)";
    keys.params.push_back(PgParam{std::move(keyArray), std::move(arrayType)});
    const Condition all = where(true, {&keys});
    // Only some fields: the record number, the key and those.
    std::string selectList = m_selectList;
    if (!wholeRecords) {
        if (plan.expected.field >= 0)
            plan.partial.push_back(plan.expected.field);
        for (int f : plan.fields)
            if (std::find(plan.partial.begin(), plan.partial.end(), f) == plan.partial.end())
                plan.partial.push_back(f);
        selectList = m_recno;
        for (int f : plan.partial)
            selectList += ", " + selected(f);
    }
    plan.sql = numbered("SELECT " + selectList + " FROM " + m_sqlName + all.sql + orderBy(true),
                        all.params);
    plan.params = all.params;
    // What the answer holds for: the connection's writes and the order, filter and master
    // link as they are when it is asked.
    plan.expected.writes = m_connection->writes();
    plan.expected.scope = expectScope();
}

std::vector<HeldRecord> PgTable::takeExpected(const PgResult &r, ExpectPlan plan) const
{
    Expected &expected = plan.expected;
    // What is still held for the same field, as it was asked under, is kept beside the answer.
    copyLentBack();
    if (m_expected && m_expected->field == expected.field && m_expected->writes == expected.writes
        && m_expected->scope == expected.scope)
        plan.kept = std::move(m_expected);
    m_expected.reset();
    const int field = expected.field;
    const FieldKind kind
        = field < 0 ? FieldKind::Integer : fieldDefs()[static_cast<std::size_t>(field)].kind;
    std::vector<HeldRecord> held;
    for (int i = 0; i < r.rows(); ++i) {
        Row row;
        if (plan.partial.empty()) {
            row = readRow(r, i);
        } else {
            row.recno = r.integer(i, 0);
            row.values.resize(static_cast<std::size_t>(fieldCount()));
            for (std::size_t c = 0; c < plan.partial.size(); ++c)
                readValue(r,
                          i,
                          static_cast<int>(c) + 1,
                          plan.partial[c],
                          row.values[static_cast<std::size_t>(plan.partial[c])]);
        }
        std::size_t *slot
            = field < 0 ? slotOf(expected, kind, FieldValue(row.recno))
                        : slotOf(expected, kind, row.values[static_cast<std::size_t>(field)]);
        // The first record of a key in the current order is the one a seek finds.
        if (!slot || *slot != kNone)
            continue;
        *slot = expected.rows.size();
        if (plan.returned)
            held.push_back(heldOf(row.recno, row.values, plan.fields));
        expected.rows.push_back(std::move(row));
        expected.fieldsRead.push_back(plan.partial);
    }
    if (plan.kept) {
        // The answer goes into what was kept, not the other way round: each request of a
        // look-ahead in parts costs its own keys, whatever is held already. A key read again
        // takes its new record (or none).
        Expected &kept = *plan.kept;
        const auto merge = [&](auto &keptKeys, auto &nowKeys) {
            for (auto &[key, index] : nowKeys) {
                std::size_t target = kNone;
                if (index != kNone) {
                    const auto found = keptKeys.find(key);
                    if (found != keptKeys.end() && found->second != kNone) {
                        target = found->second;
                        kept.rows[target] = std::move(expected.rows[index]);
                        kept.fieldsRead[target] = std::move(expected.fieldsRead[index]);
                    } else {
                        target = kept.rows.size();
                        kept.rows.push_back(std::move(expected.rows[index]));
                        kept.fieldsRead.push_back(std::move(expected.fieldsRead[index]));
                    }
                }
                keptKeys.insert_or_assign(key, target);
            }
        };
        merge(kept.numbers, expected.numbers);
        merge(kept.texts, expected.texts);
        m_expected = std::move(kept);
    } else {
        m_expected = std::move(expected);
    }
    if (!plan.returned)
        return {};
    held.insert(held.end(),
                std::make_move_iterator(plan.held.begin()),
                std::make_move_iterator(plan.held.end()));
    return held;
}

void PgTable::settleSoon() const
{
    if (const std::function<void()> file = takeSoon())
        file();
}

std::function<void()> PgTable::takeSoon() const
{
    if (!m_soon)
        return {};
    auto plan = std::make_shared<ExpectPlan>(std::move(*m_soon));
    m_soon.reset();
    // Gone with the connection: what it asked for is read as usual.
    if (!m_connection->awaits(plan->request))
        return {};
    auto answer = std::make_shared<PgResult>(
        lockReported([this] { return m_connection->receive(); }, readingWhat()));
    return [this, plan, answer] { takeExpected(*answer, std::move(*plan)); };
}

void PgTable::dropSoon() const
{
    if (m_soon && m_connection->awaits(m_soon->request))
        m_connection->dropPending();
    m_soon.reset();
}

std::string PgTable::readingWhat() const
{
    return "Tabelle '" + m_tableName + "' lesen";
}

std::optional<const PgTable::Row *>
PgTable::expectedRow(int field, const FieldValue &key, int needed) const
{
    // A key held already is answered while a request sent ahead is still out: that one asks
    // for other keys (or another field, whose answer replaces these when it is filed).
    if (const auto held = heldRow(field, key, needed); held || !m_soon)
        return held;
    settleSoon();
    return heldRow(field, key, needed);
}

std::optional<const PgTable::Row *>
PgTable::heldRow(int field, const FieldValue &key, int needed) const
{
    // A filter decided record by record in code was not asked when the records were read.
    if (!m_expected || m_expected->field != field || m_expected->writes != m_connection->writes()
        || usesHandler())
        return std::nullopt;
    const FieldKind kind
        = field < 0 ? FieldKind::Integer : fieldDefs()[static_cast<std::size_t>(field)].kind;
    const std::size_t *slot = slotOf(*m_expected, kind, key);
    if (!slot || m_expected->scope != expectScope())
        return std::nullopt;
    const std::size_t index = *slot;
    if (index == kNone)
        return static_cast<const Row *>(nullptr);
    const std::vector<int> &read = m_expected->fieldsRead[index];
    if (!read.empty() && std::find(read.begin(), read.end(), needed) == read.end())
        return std::nullopt;
    // A record sought again while it is shown (a customer of consecutive invoices).
    if (m_expected->lent == index)
        return &m_window.front();
    return &m_expected->rows[index];
}

void PgTable::showExpected(const Row &row)
{
    if (m_window.size() == 1 && &row == &m_window.front()) {
        m_pos = 0;
        m_first.reset();
        setCurrentRecord(&m_window.front().values);
        return;
    }
    // Shown many times per chunk of work: the record moves into the window and back rather
    // than being copied.
    const auto index = static_cast<std::size_t>(&row - m_expected->rows.data());
    std::vector<Row> rows(1);
    rows.front() = std::move(m_expected->rows[index]);
    setWindow(std::move(rows), false, std::nullopt);
    m_expected->lent = index;
}

void PgTable::returnLent(bool keepWindow)
{
    if (keepWindow) {
        copyLentBack();
        return;
    }
    if (!m_expected || !m_expected->lent)
        return;
    m_expected->rows[*m_expected->lent] = std::move(m_window.front());
    m_expected->lent.reset();
}

void PgTable::copyLentBack() const
{
    if (!m_expected || !m_expected->lent)
        return;
    m_expected->rows[*m_expected->lent] = m_window.front();
    m_expected->lent.reset();
}

} // namespace platform
