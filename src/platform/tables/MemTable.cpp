/*
 * Keeps a table's records in memory and answers DataSet's calls for moving, editing, filtering and
 * locating. m_rows owns the records in table order, m_byId finds them by id, and m_view holds
 * plain pointers to those shown, in table order or that of the active index. m_pos is a place in
 * m_view, and setPos hands the values there to DataSet. A change that shifts rows in m_view must
 * report its first place through viewChangedFrom, which viewIndexOf relies on, and must be
 * followed by a new position.
 */
#include "platform/tables/MemTable.h"

#include "platform/tables/FilterExpression.h"
#include "platform/text/Cp1252.h"

#include <algorithm>

namespace platform {

MemTable::MemTable(std::vector<FieldDef> defs)
{
    setFieldDefinitions(std::move(defs));
}

MemTable::~MemTable() = default;

// Existing rows are dropped, because their values are stored by field position and would not fit a
// new list.
void MemTable::setFieldDefinitions(std::vector<FieldDef> defs)
{
    if (active())
        throw DataSetError(
            "Felddefinitionen k\xF6nnen nur bei geschlossener Tabelle ge\xE4ndert werden");
    for (FieldDef &d : defs) {
        if (d.kind == FieldKind::String && d.size <= 0)
            d.size = 255;
    }
    m_rows.clear();
    m_byId.clear();
    m_view.clear();
    viewChangedFrom(0);
    m_pos = -1;
    setFieldDefs(std::move(defs));
}

// A pending edit is cancelled while its row still exists, and setPos(-1) withdraws the pointer to
// the freed values before noteContentChanged or first runs. m_nextId is not reset, so an old
// bookmark cannot hit a new row.
void MemTable::emptyTable()
{
    if (active() && state() != DataSetState::Browse)
        cancel();
    m_rows.clear();
    m_byId.clear();
    m_view.clear();
    viewChangedFrom(0);
    m_nextAutoInc = 1;
    setPos(-1);
    noteContentChanged();
    if (active())
        first();
}

// ---------------------------------------------------------------- view

void MemTable::rebuildView()
{
    // Built from m_rows, so rows hidden before can return and equal keys fall back to table order.
    // m_pos is left alone and may now mean another row; callers set it afterwards.
    m_view.clear();
    viewChangedFrom(0);
    m_view.reserve(m_rows.size());
    for (const auto &row : m_rows) {
        if (acceptRecord(row->values))
            m_view.push_back(row.get());
    }
    sortView();
}

namespace {

// A strict order over stored values: empty first, then numbers, then texts byte by byte.
bool valueLess(const FieldValue &a, const FieldValue &b)
{
    const auto rank = [](const FieldValue &v) {
        if (std::holds_alternative<std::monostate>(v))
            return 0;
        return std::holds_alternative<std::string>(v) ? 2 : 1;
    };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb;
    if (ra == 0)
        return false;
    if (ra == 2)
        return std::get<std::string>(a) < std::get<std::string>(b);
    const auto number = [](const FieldValue &v) {
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return static_cast<double>(*i);
        return std::get<double>(v);
    };
    return number(a) < number(b);
}

} // namespace

void MemTable::addIndex(std::string_view name, std::string_view fieldName, bool descending)
{
    Index index{std::string(name), fieldByName(fieldName).index(), descending};
    // A known name is overwritten in its slot, so m_activeIndex keeps pointing at the right entry.
    for (Index &known : m_indexes) {
        if (Cp1252::upper(known.name) == Cp1252::upper(name)) {
            known = std::move(index);
            return;
        }
    }
    m_indexes.push_back(std::move(index));
}

bool MemTable::hasIndex(std::string_view name) const
{
    const std::string wanted = Cp1252::upper(name);
    return std::any_of(m_indexes.begin(), m_indexes.end(), [&](const Index &i) {
        return Cp1252::upper(i.name) == wanted;
    });
}

// An empty name means table order. An unknown one raises before anything has changed. On a closed
// table the choice is just stored, and doOpen sorts by it.
void MemTable::setIndexName(std::string_view name)
{
    int found = -1;
    if (!name.empty()) {
        const std::string wanted = Cp1252::upper(name);
        for (std::size_t i = 0; i < m_indexes.size(); ++i)
            if (Cp1252::upper(m_indexes[i].name) == wanted)
                found = static_cast<int>(i);
        if (found < 0)
            throw DataSetError("Index " + std::string(name) + " ist nicht vorhanden");
    }
    if (found == m_activeIndex)
        return;
    if (active() && state() != DataSetState::Browse)
        cancel();
    m_activeIndex = found;
    if (!active())
        return;
    // The row is remembered, not its number, because sorting moves it; if the filter no longer
    // lets it in, the cursor goes to the first row.
    const Row *cur = m_pos >= 0 && m_pos < static_cast<int>(m_view.size())
                         ? m_view[static_cast<std::size_t>(m_pos)]
                         : nullptr;
    rebuildView();
    const int at = viewIndexOf(cur);
    setPos(at >= 0 ? at : (m_view.empty() ? -1 : 0));
    notify(DataSetEvent::DataChanged);
}

std::string MemTable::indexName() const
{
    return m_activeIndex < 0 ? std::string()
                             : m_indexes[static_cast<std::size_t>(m_activeIndex)].name;
}

// Stable, so equal keys keep the order they had. For descending order the arguments are swapped;
// negating the result would make equal keys less than each other, which std::stable_sort forbids.
void MemTable::sortView()
{
    if (m_activeIndex < 0)
        return;
    const Index &index = m_indexes[static_cast<std::size_t>(m_activeIndex)];
    const auto field = static_cast<std::size_t>(index.fieldIndex);
    std::stable_sort(m_view.begin(), m_view.end(), [&](const Row *a, const Row *b) {
        return index.descending ? valueLess(b->values[field], a->values[field])
                                : valueLess(a->values[field], b->values[field]);
    });
    viewChangedFrom(0);
}

// DataSet gets the address of the row's values, not a copy. So this must run even when the number
// stays the same but another row has moved there.
void MemTable::setPos(int pos)
{
    m_pos = pos;
    setCurrentRecord(pos >= 0 && pos < static_cast<int>(m_view.size())
                         ? &m_view[static_cast<std::size_t>(pos)]->values
                         : nullptr);
}

// viewIndex is believed only below m_indexedUpTo and when the view really has the row there.
// Otherwise the rows from m_indexedUpTo on are renumbered: after a change at place 3 of 5, rows 3
// and 4. A row the filter hides fails the check again and gives -1. row may be null but must not
// be a deleted one.
int MemTable::viewIndexOf(const Row *row) const
{
    if (!row)
        return -1;
    const auto placed = [&] {
        const auto at = static_cast<std::size_t>(row->viewIndex);
        return row->viewIndex >= 0 && at < m_indexedUpTo && at < m_view.size() && m_view[at] == row;
    };
    if (placed())
        return row->viewIndex;
    // Number the rows after the last change once; later look-ups are direct again.
    for (std::size_t i = m_indexedUpTo; i < m_view.size(); ++i)
        m_view[i]->viewIndex = static_cast<int>(i);
    m_indexedUpTo = m_view.size();
    return placed() ? row->viewIndex : -1;
}

const MemTable::Row *MemTable::rowById(std::int64_t id) const
{
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

int MemTable::recordCount() const
{
    return active() ? static_cast<int>(m_view.size()) : 0;
}

int MemTable::recNo() const
{
    return active() && currentRecord() ? m_pos + 1 : 0;
}

void MemTable::doOpen()
{
    if (fieldCount() == 0)
        throw DataSetError("Tabelle ohne Felder kann nicht ge\xF6"
                           "ffnet werden");
    m_view.clear();
    viewChangedFrom(0);
    for (const auto &row : m_rows)
        m_view.push_back(row.get());
    sortView();
    setPos(m_view.empty() ? -1 : 0);
}

// The rows stay in m_rows, and doOpen builds the view from them again.
void MemTable::doClose()
{
    setPos(-1);
}

bool MemTable::doFirst()
{
    setPos(m_view.empty() ? -1 : 0);
    return !m_view.empty();
}

bool MemTable::doLast()
{
    setPos(static_cast<int>(m_view.size()) - 1);
    return !m_view.empty();
}

bool MemTable::doNext()
{
    if (m_pos + 1 >= static_cast<int>(m_view.size()))
        return false;
    setPos(m_pos + 1);
    return true;
}

bool MemTable::doPrior()
{
    if (m_pos <= 0)
        return false;
    setPos(m_pos - 1);
    return true;
}

bool MemTable::doSetRecNo(int recNo)
{
    if (recNo < 1 || recNo > static_cast<int>(m_view.size()))
        return false;
    setPos(recNo - 1);
    return true;
}

// The cursor follows its row. If the filter now hides it, the old place is cut to the view: place
// 4 with 3 rows left becomes 2, and an empty view gives -1.
void MemTable::doRefresh()
{
    const Row *cur = m_pos >= 0 && m_pos < static_cast<int>(m_view.size())
                         ? m_view[static_cast<std::size_t>(m_pos)]
                         : nullptr;
    rebuildView();
    const int idx = viewIndexOf(cur);
    setPos(idx >= 0 ? idx : std::min<int>(std::max(m_pos, 0), static_cast<int>(m_view.size()) - 1));
}

// The id, unlike the place, survives sorting, filtering and inserting.
Bookmark MemTable::doBookmark() const
{
    if (m_pos < 0 || m_pos >= static_cast<int>(m_view.size()))
        return {};
    return Bookmark{m_view[static_cast<std::size_t>(m_pos)]->id};
}

bool MemTable::doGotoBookmark(const Bookmark &bookmark)
{
    const int at = viewIndexOf(rowById(bookmark.id));
    if (at < 0)
        return false;
    setPos(at);
    return true;
}

bool MemTable::doBookmarkValid(const Bookmark &bookmark) const
{
    return viewIndexOf(rowById(bookmark.id)) >= 0;
}

// Searches from the first row of the view, whatever the current position; without a hit the cursor
// stays. The options count for text fields alone, others compare value as a filter does.
bool MemTable::doLocate(int fieldIndex,
                        const FieldValue &value,
                        std::string_view text,
                        LocateOptions options)
{
    const auto idx = static_cast<std::size_t>(fieldIndex);
    const FieldKind kind = fieldDefs()[idx].kind;
    const bool textual = kind == FieldKind::String || kind == FieldKind::Memo;
    const std::string wanted = options.caseInsensitive ? Cp1252::upper(text) : std::string(text);
    for (std::size_t i = 0; i < m_view.size(); ++i) {
        const FieldValue &v = m_view[i]->values[idx];
        bool hit = false;
        if (textual && (options.caseInsensitive || options.partialKey)) {
            const std::string *s = std::get_if<std::string>(&v);
            if (!s)
                continue;
            std::string have = options.caseInsensitive ? Cp1252::upper(*s) : *s;
            // Berlin is cut to Ber to match the partial key Ber; a shorter field stays as it is
            // and differs.
            if (options.partialKey && have.size() > wanted.size())
                have.resize(wanted.size());
            hit = have == wanted;
        } else {
            hit = FilterExpression::compare(v, FilterExpression::Op::Equal, value);
        }
        if (hit) {
            setPos(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// Indexes here just order the view; there is no search by key.
bool MemTable::doSeek(std::string_view, bool, bool &)
{
    throw DataSetError("Die Speichertabelle hat keinen Index zum Suchen");
}

// A copy, so the row stays untouched until doPost and a cancelled edit needs no undo.
DataSet::Record MemTable::doEditRecord()
{
    return m_view.at(static_cast<std::size_t>(m_pos))->values;
}

void MemTable::doPost(Record &buffer, bool inserting, bool append)
{
    postInTableOrder(buffer, inserting, append);
    if (m_activeIndex < 0 || m_pos < 0 || m_pos >= static_cast<int>(m_view.size()))
        return;
    // The posted row moves to its place in the index.
    const Row *posted = m_view[static_cast<std::size_t>(m_pos)];
    // If the filter rejected the record, m_pos names a neighbour instead, and the cursor follows
    // that one through the sort.
    sortView();
    setPos(viewIndexOf(posted));
}

void MemTable::postInTableOrder(Record &buffer, bool inserting, bool append)
{
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (fieldDefs()[i].kind != FieldKind::AutoInc)
            continue;
        // A given number moves the counter: 10 makes the next 11, a later 3 leaves it there. In an
        // edit an empty field stays empty.
        if (std::holds_alternative<std::monostate>(buffer[i]) && inserting)
            buffer[i] = m_nextAutoInc++;
        else if (const auto *v = std::get_if<std::int64_t>(&buffer[i]))
            m_nextAutoInc = std::max(m_nextAutoInc, *v + 1);
    }
    // The view is the filtered rows in table order, so a post changes it in place; rebuilding
    // it would make filling a table row by row quadratic.
    if (inserting) {
        // Asked before the move below empties buffer.
        const bool accepted = acceptRecord(buffer);
        auto row = std::make_unique<Row>();
        row->id = m_nextId++;
        // The edit ends with this post: its values move into the row rather than being copied.
        row->values = std::move(buffer);
        Row *target = row.get();
        m_byId[target->id] = target;
        const bool atEnd = append || m_pos < 0 || m_pos >= static_cast<int>(m_view.size());
        if (atEnd) {
            m_rows.push_back(std::move(row));
            if (accepted) {
                // Appending shifts no row, so viewChangedFrom is not needed.
                m_view.push_back(target);
                setPos(static_cast<int>(m_view.size()) - 1);
                return;
            }
        } else {
            // Places in the view and in m_rows differ under a filter or index, so the row is found
            // by its address.
            const Row *before = m_view[static_cast<std::size_t>(m_pos)];
            auto at = std::find_if(
                m_rows.begin(), m_rows.end(), [&](const auto &r) { return r.get() == before; });
            m_rows.insert(at, std::move(row));
            if (accepted) {
                viewChangedFrom(static_cast<std::size_t>(m_pos));
                m_view.insert(m_view.begin() + m_pos, target);
                setPos(m_pos);
                return;
            }
        }
        // The new row is stored but hidden by the filter, so the cursor keeps its place; in an
        // empty view it becomes -1.
        setPos(std::min<int>(std::max(m_pos, 0), static_cast<int>(m_view.size()) - 1));
        return;
    }
    Row *target = m_view.at(static_cast<std::size_t>(m_pos));
    // Written into the existing row, so its id and bookmarks stay valid.
    target->values = buffer;
    if (acceptRecord(target->values)) {
        setPos(m_pos);
        return;
    }
    // The edit moved the row out of the filter.
    viewChangedFrom(static_cast<std::size_t>(m_pos));
    m_view.erase(m_view.begin() + m_pos);
    setPos(std::min<int>(m_pos, static_cast<int>(m_view.size()) - 1));
}

// Returns 1 when the next row became current, -1 when the last row went and the cursor stepped
// back, 0 when none is left. m_rows is erased last, because that frees the row whose id is read
// before.
int MemTable::doDelete()
{
    Row *row = m_view.at(static_cast<std::size_t>(m_pos));
    viewChangedFrom(static_cast<std::size_t>(m_pos));
    m_view.erase(m_view.begin() + m_pos);
    m_byId.erase(row->id);
    m_rows.erase(
        std::find_if(m_rows.begin(), m_rows.end(), [&](const auto &r) { return r.get() == row; }));
    if (m_pos < static_cast<int>(m_view.size())) {
        setPos(m_pos);
        return 1;
    }
    setPos(static_cast<int>(m_view.size()) - 1);
    return m_view.empty() ? 0 : -1;
}

void MemTable::doFilterChanged()
{
    rebuildView();
    setPos(m_view.empty() ? -1 : 0);
}

void MemTable::replaceRows(std::vector<Record> records)
{
    if (active() && state() != DataSetState::Browse)
        cancel();
    m_rows.clear();
    m_byId.clear();
    m_nextAutoInc = 1;
    for (auto &rec : records) {
        auto row = std::make_unique<Row>();
        // Ids run on from the old rows, so earlier bookmarks find nothing.
        row->id = m_nextId++;
        m_byId[row->id] = row.get();
        for (std::size_t i = 0; i < rec.size() && i < fieldDefs().size(); ++i) {
            if (fieldDefs()[i].kind != FieldKind::AutoInc)
                continue;
            // As in a post: empty, 7, empty becomes 1, 7, 8.
            if (std::holds_alternative<std::monostate>(rec[i]))
                rec[i] = m_nextAutoInc++;
            else if (const auto *v = std::get_if<std::int64_t>(&rec[i]))
                m_nextAutoInc = std::max(m_nextAutoInc, *v + 1);
        }
        row->values = std::move(rec);
        m_rows.push_back(std::move(row));
    }
    noteContentChanged();
    if (active()) {
        rebuildView();
        first();
    }
}

} // namespace platform
