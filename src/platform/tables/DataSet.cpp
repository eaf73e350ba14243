/*
 * Keeps a record cursor on top of storage hooks (the do... methods): the record shown, the edit
 * buffer, the begin and end flags, filter, master link and observers. m_browse is the stored
 * record the cursor stands on, m_current the one that fields read; they part while an edit or
 * insert is open and while a filter handler looks at a candidate. The public moves first end an
 * open edit through checkBrowseMode, then call a hook, set the flags and report through notify.
 * Notices go out at once or, while controls are disabled, shrink to one DataChanged. A detail set
 * observes its master and selects its records again when the master moves.
 */
#include "platform/tables/DataSet.h"

#include "platform/Logging.h"
#include "platform/tables/DataSetBlobStream.h"
#include "platform/tables/FilterExpression.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace platform {

// Follows the master data set and re-selects the detail records when it moves.
class DataSet::MasterObserver final : public DataSetObserver
{
public:
    explicit MasterObserver(DataSet &detail)
        : m_detail(detail)
    {}
    void dataSetEvent(DataSetEvent event, const DataSetField *field, long) override
    {
        // An edited master field matters only when it is the link field. It is compared by name,
        // since setFieldDefs may replace the field objects.
        if (event == DataSetEvent::RecordChanged
            && !(field && Cp1252::sameText(field->fieldName(), m_detail.m_masterField))) {
            return;
        }
        // StateChanged can be skipped: insert, post and cancel send DataChanged right after it,
        // and edit() leaves the values as they were.
        if (event == DataSetEvent::StateChanged || event == DataSetEvent::LayoutChanged
            || event == DataSetEvent::Destroyed)
            return; // the master's destructor unlinks its details itself

        m_detail.masterMoved();
    }

private:
    // The detail set owns this observer through m_masterObserver, so the reference does not
    // outlive its target.
    DataSet &m_detail;
};

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // Neither the master nor the details may keep a pointer to a set that is gone.
    if (m_master) {
        m_master->removeObserver(m_masterObserver.get());
        auto &d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    // The observers are unregistered before they are freed, and before the Destroyed round below,
    // so that round never calls one. The former details are not selected again here; masterRange
    // finds no master from now on.
    for (DataSet *detail : m_details) {
        removeObserver(detail->m_masterObserver.get());
        detail->m_master = nullptr;
        detail->m_masterObserver.reset();
    }
    // Bound controls must not keep a pointer to a set that is gone.
    const auto observers = m_observers;
    // Sent directly and not through notify, so it arrives even while controls are disabled. The
    // live list is searched before each call because an earlier observer may have unregistered a
    // later one.
    for (DataSetObserver *o : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
            o->dataSetEvent(DataSetEvent::Destroyed, nullptr, 0);
    }
}

void DataSet::setFieldDefs(std::vector<FieldDef> defs)
{
    // The same fields again (a table reopened) keep their objects, which controls point to.
    const bool same
        = defs.size() == m_fieldDefs.size()
          && std::equal(defs.begin(),
                        defs.end(),
                        m_fieldDefs.begin(),
                        [](const FieldDef &a, const FieldDef &b) {
                            // Names are compared exactly here, unlike in findField: a changed case
                            // alone counts as a new layout.
                            return a.name == b.name && a.kind == b.kind && a.size == b.size;
                        });
    if (same && m_fields.size() == defs.size())
        return;
    m_fieldDefs = std::move(defs);
    // Destroys the old field objects, so pointers to them end here; LayoutChanged tells observers
    // to look their fields up again.
    m_fields.clear();
    for (std::size_t i = 0; i < m_fieldDefs.size(); ++i)
        m_fields.push_back(
            std::make_unique<DataSetField>(*this, static_cast<int>(i), m_fieldDefs[i]));
    m_fieldOrder.resize(m_fields.size());
    std::iota(m_fieldOrder.begin(), m_fieldOrder.end(), 0);
    notify(DataSetEvent::LayoutChanged);
}

void DataSet::setCurrentRecord(const Record *record)
{
    // The stored position is always noted, but it shows only outside an edit. During one,
    // m_current stays on the edit buffer, and post or cancel later takes m_browse over.
    m_browse = record;
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        m_current = record;
}

// ---------------------------------------------------------------- opening

void DataSet::open()
{
    if (active())
        return;
    // Outside the try block: if the hook throws, the state is still unchanged and there is nothing
    // to undo.
    doOpen();
    m_state = DataSetState::Browse;
    try {
        // A filter text set while closed was only stored, so a bad one raises here and the opening
        // is undone.
        rebuildFilter();
        // The detail field can be resolved only now, as setMasterLink leaves the index at -1 on a
        // closed set.
        if (m_master)
            m_detailFieldIndex = fieldByName(m_detailField).index();
        // The selection has to be in place before doFirst picks a record from it.
        if (m_filtered || m_master)
            doFilterChanged();
        afterJump(doFirst());
    } catch (...) {
        doClose();
        m_state = DataSetState::Inactive;
        m_current = m_browse = nullptr;
        throw;
    }
    // Set after afterJump, which clears both flags.
    m_bof = true;
    notify(DataSetEvent::ActiveChanged);
}

void DataSet::close()
{
    if (!active())
        return;
    // Closing drops unsaved input instead of posting it. This comes before doClose, as cancel lets
    // observers read the stored record once more.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        cancel();
    doClose();
    m_state = DataSetState::Inactive;
    m_current = m_browse = nullptr;
    m_eof = m_bof = true;
    notify(DataSetEvent::ActiveChanged);
}

void DataSet::checkActive() const
{
    // The messages are Windows-1252 bytes. A hex escape runs on over hex digits, so it may stand
    // directly before the "g" here but not before a letter from a to f.
    if (!active())
        throw DataSetError("Operation bei geschlossener Datenmenge nicht m\xF6glich");
}

void DataSet::refresh()
{
    checkActive();
    checkBrowseMode();
    doRefresh();
    // The flags are raised only when no record is left; otherwise they keep their values.
    if (!m_browse)
        m_eof = m_bof = true;
    notify(DataSetEvent::DataChanged);
}

// ---------------------------------------------------------------- fields

DataSetField *DataSet::findField(std::string_view name) const
{
    for (const auto &f : m_fields) {
        if (Cp1252::sameText(f->fieldName(), name))
            return f.get();
    }
    return nullptr;
}

DataSetField &DataSet::fieldByName(std::string_view name) const
{
    if (DataSetField *f = findField(name))
        return *f;
    throw DataSetError("Feld '" + std::string(name) + "' nicht gefunden");
}

const FieldValue &DataSet::valueAt(int index) const
{
    // Gives the returned reference something to point to. Without a record, or with an index out
    // of range, a field reads as empty instead of raising.
    static const FieldValue empty;
    if (!m_current || index < 0 || static_cast<std::size_t>(index) >= m_current->size())
        return empty;
    return (*m_current)[static_cast<std::size_t>(index)];
}

void DataSet::checkEditing() const
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError("Datenmenge nicht im Bearbeitungs- oder Einf\xFCgemodus");
}

void DataSet::setValueAt(int index, FieldValue value)
{
    checkEditing();
    // at() raises for a bad index, -1 included, before m_modified is set or m_fields is touched.
    // Overlong text is accepted here and cut in post().
    m_editBuffer.at(static_cast<std::size_t>(index)) = std::move(value);
    m_modified = true;
    notify(DataSetEvent::RecordChanged, m_fields[static_cast<std::size_t>(index)].get());
}

// ---------------------------------------------------------------- positioning

void DataSet::checkBrowseMode()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        // Changed input is posted, an untouched edit or insert is dropped. If post() raises, the
        // calling move is abandoned with the edit still open, which is why callers run this before
        // touching the position.
        if (m_modified)
            post();
        else
            cancel();
    }
}

void DataSet::afterJump(bool found)
{
    m_bof = false;
    m_eof = false;
    // Both tests are needed: a jump may fail and still leave the cursor on a record, and then
    // neither flag is set.
    if (!found && !m_browse)
        m_eof = m_bof = true;
}

void DataSet::first()
{
    checkBrowseMode();
    afterJump(doFirst());
    m_bof = true;
    notifyMoved();
}

void DataSet::last()
{
    checkBrowseMode();
    afterJump(doLast());
    m_eof = true;
    notifyMoved();
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

int DataSet::moveBy(int distance)
{
    checkBrowseMode();
    int moved = 0;
    m_bof = m_eof = false;
    if (!m_browse) {
        m_bof = m_eof = true;
        return 0;
    }
    // The sign of the distance decides which of the two loops runs. With two records behind the
    // current one, moveBy(5) steps twice, the third doNext fails, m_eof is set and 2 is returned.
    // moveBy(2) reaches the same record with m_eof still false; only the next try sets it.
    while (moved < distance) {
        if (!doNext()) {
            m_eof = true;
            break;
        }
        ++moved;
    }
    while (moved > distance) {
        if (!doPrior()) {
            m_bof = true;
            break;
        }
        --moved;
    }
    // Sent once for the whole move with the signed count of steps; a try that moved nothing sends
    // no notice.
    if (moved != 0)
        notify(DataSetEvent::Scrolled, nullptr, moved);
    return moved;
}

bool DataSet::isEmpty() const
{
    if (!active())
        return true;
    // A record being inserted counts, although nothing is stored yet.
    if (m_state == DataSetState::Insert)
        return false;
    return m_browse == nullptr;
}

void DataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    // A refused number leaves the flags as they are and sends no notice.
    if (doSetRecNo(recNo)) {
        m_bof = m_eof = false;
        notifyMoved();
    }
}

Bookmark DataSet::bookmark() const
{
    if (!active() || !m_browse)
        return {};
    return doBookmark();
}

bool DataSet::gotoBookmark(const Bookmark &bookmark)
{
    // Runs before the bookmark is looked at, so even an invalid one ends an open edit, and a
    // closed set raises instead of returning false.
    checkBrowseMode();
    if (!bookmark.valid() || !doGotoBookmark(bookmark))
        return false;
    m_bof = m_eof = false;
    notifyMoved();
    return true;
}

bool DataSet::bookmarkValid(const Bookmark &bookmark) const
{
    return active() && bookmark.valid() && doBookmarkValid(bookmark);
}

bool DataSet::locate(std::string_view fieldName, std::string_view value, LocateOptions options)
{
    checkBrowseMode();
    return locate(fieldByName(fieldName), value, options);
}

bool DataSet::locate(const DataSetField &f, std::string_view value, LocateOptions options)
{
    checkBrowseMode();
    // The search goes by field index, which in another data set would name a different column.
    if (&f.dataSet() != this)
        throw DataSetError("Feld '" + f.fieldName() + "' geh\xF6rt nicht zu dieser Datenmenge");
    FieldValue v;
    if (!fieldValueFromText(f.kind(), value, v))
        return false; // "abc" is no order number: no record has it
    if (!doLocate(f.index(), v, value, options))
        return false;
    m_bof = m_eof = false;
    notifyMoved();
    return true;
}

bool DataSet::seek(std::string_view key, bool soft)
{
    checkBrowseMode();
    bool found = false;
    // Two answers: the hook's result says whether the cursor moved, "found" whether the key
    // matched. A seek that lands on another record therefore notifies and still returns false.
    if (!doSeek(key, soft, found))
        return false;
    m_bof = m_eof = false;
    notifyMoved();
    return found;
}

// ---------------------------------------------------------------- records

void DataSet::insert()
{
    checkBrowseMode();
    m_editBuffer.assign(m_fields.size(), FieldValue{});
    m_state = DataSetState::Insert;
    // m_browse stays on the record left behind, so cancel() can return to it.
    m_current = &m_editBuffer;
    m_modified = false;
    m_appending = false;
    // A new detail record starts with the master's link value and so belongs to it. Written
    // straight into the buffer, it does not set m_modified, and an otherwise untouched insert is
    // still dropped.
    if (auto range = masterRange())
        m_editBuffer[static_cast<std::size_t>(range->fieldIndex)] = range->value;
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::DataChanged);
}

void DataSet::append()
{
    insert();
    // Has to follow insert(), which clears the flag. It only matters as the last argument of
    // doPost.
    m_appending = true;
}

void DataSet::edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // With no record to edit, editing starts a new one.
    if (!m_browse) {
        append();
        return;
    }
    // Fetched before the state changes: if the hook throws, the set is still in browse mode.
    m_editBuffer = doEditRecord();
    m_state = DataSetState::Edit;
    m_current = &m_editBuffer;
    m_modified = false;
    notify(DataSetEvent::StateChanged);
}

void DataSet::cutTexts(Record &record) const
{
    for (std::size_t i = 0; i < m_fieldDefs.size() && i < record.size(); ++i) {
        const FieldDef &def = m_fieldDefs[i];
        if (def.kind != FieldKind::String || def.size <= 0)
            continue;
        // Null values hold no string and stay null. Lengths count bytes: a text of 14 in a field
        // of size 10 keeps its first 10.
        if (auto *s = std::get_if<std::string>(&record[i])) {
            if (s->size() > static_cast<std::size_t>(def.size))
                s->resize(static_cast<std::size_t>(def.size));
        }
    }
}

void DataSet::post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    cutTexts(m_editBuffer);
    const bool inserting = m_state == DataSetState::Insert;
    doPost(m_editBuffer, inserting, m_appending); // throws: the edit stays open
    m_state = DataSetState::Browse;
    // Read after doPost, so a record the hook passed to setCurrentRecord meanwhile is the one
    // shown.
    m_current = m_browse;
    m_modified = false;
    m_appending = false;
    m_eof = m_bof = false;
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::DataChanged);
}

void DataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    m_state = DataSetState::Browse;
    // m_current has to leave the edit buffer before it is cleared, since observers read through it
    // right afterwards.
    m_current = m_browse;
    m_modified = false;
    m_appending = false;
    m_editBuffer.clear();
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::DataChanged);
}

void DataSet::deleteRecord()
{
    checkActive();
    // The new record is not stored yet, so dropping it is the whole deletion.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    if (!m_browse)
        throw DataSetError("Operation bei leerer Datenmenge nicht m\xF6glich");
    // 0 sets both flags, a negative result only m_eof, and a positive one neither.
    const int where = doDelete();
    m_bof = where == 0;
    // On the record before the deleted last one: the walk is over, so a
    // "while not eof: delete" loop ends and never sees a record twice.
    m_eof = where <= 0;
    notify(DataSetEvent::DataChanged);
}

// ---------------------------------------------------------------- filters and master

void DataSet::rebuildFilter()
{
    m_filterExpr = FilterExpression::parse(m_filterText, m_fieldDefs);
}

void DataSet::reselect()
{
    if (!active())
        return;
    // Ends an open edit before the selection changes under it.
    checkBrowseMode();
    doFilterChanged();
    afterJump(doFirst());
    m_bof = true;
    notify(DataSetEvent::DataChanged);
}

void DataSet::setFilter(std::string_view text)
{
    if (text == m_filterText)
        return;
    if (active()) {
        // Parse first: a bad text raises and leaves the old filter in place.
        auto expr = FilterExpression::parse(text, m_fieldDefs);
        // Input is posted while the old filter still holds; if that raises, text and expression
        // are both unchanged.
        checkBrowseMode();
        m_filterText = std::string(text);
        m_filterExpr = std::move(expr);
        if (m_filtered)
            reselect();
    } else {
        // Only kept while closed: open() parses it against the fields known by then.
        m_filterText = std::string(text);
        m_filterExpr.reset();
    }
}

void DataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    // Done before m_filtered changes, so a failing post leaves the switch as it was.
    if (active())
        checkBrowseMode();
    m_filtered = on;
    reselect();
}

void DataSet::setOnFilterRecord(FilterRecordHandler handler)
{
    m_onFilterRecord = std::move(handler);
    if (m_filtered)
        reselect();
}

void DataSet::fireAfterScroll()
{
    // A copy: the handler may assign another one.
    if (const AfterScrollHandler handler = m_onAfterScroll)
        handler(*this);
}

const FilterExpression *DataSet::activeFilter() const
{
    // Null means no restriction, whether filtering is off or there is no expression.
    return m_filtered ? m_filterExpr.get() : nullptr;
}

bool DataSet::acceptRecord(const Record &record, bool withExpression)
{
    if (withExpression) {
        if (const FilterExpression *f = activeFilter(); f && !f->matches(record))
            return false;
        // The master link restricts records even when m_filtered is off.
        if (auto range = masterRange()) {
            if (!FilterExpression::compare(record.at(static_cast<std::size_t>(range->fieldIndex)),
                                           FilterExpression::Op::Equal,
                                           range->value)) {
                return false;
            }
        }
    }
    if (!m_filtered || !m_onFilterRecord)
        return true;
    // The handler reads fields through the data set, so m_current points to the candidate while it
    // runs, and notices are silenced. Both are restored on the throwing path too, or fields would
    // go on reading a record that belongs to the caller.
    const Record *savedCurrent = m_current;
    const bool savedSilent = m_silent;
    m_current = &record;
    m_silent = true;
    bool keep = false;
    try {
        keep = m_onFilterRecord(*this);
    } catch (...) {
        m_current = savedCurrent;
        m_silent = savedSilent;
        throw;
    }
    m_current = savedCurrent;
    m_silent = savedSilent;
    return keep;
}

void DataSet::setMasterLink(DataSet *master,
                            std::string_view masterField,
                            std::string_view detailField)
{
    if (m_master) {
        m_master->removeObserver(m_masterObserver.get());
        auto &d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
        m_masterObserver.reset();
    }
    m_master = master;
    m_masterField = std::string(masterField);
    m_detailField = std::string(detailField);
    // Keeps masterRange switched off until the new detail field has been resolved, here or in
    // open().
    m_detailFieldIndex = -1;
    if (!master) {
        reselect();
        return;
    }
    if (master == this)
        throw DataSetError("Eine Datenmenge kann nicht ihr eigener Master sein");
    m_masterObserver = std::make_unique<MasterObserver>(*this);
    master->addObserver(m_masterObserver.get());
    master->m_details.push_back(this);
    if (active()) {
        const DataSetField &f = fieldByName(detailField); // raises for a missing field
        m_detailFieldIndex = f.index();
        reselect();
    }
}

std::optional<DataSet::MasterRange> DataSet::masterRange() const
{
    // No value means no restriction. A range with an empty value, as returned below, is different:
    // it lets no record through.
    if (!m_master || m_detailFieldIndex < 0)
        return std::nullopt;
    MasterRange range;
    range.fieldIndex = m_detailFieldIndex;
    if (!m_master->active() || m_master->isEmpty())
        return range; // an empty value matches nothing: no master, no details
    const DataSetField &mf = m_master->fieldByName(m_masterField);
    const FieldKind kind = m_fieldDefs[static_cast<std::size_t>(m_detailFieldIndex)].kind;
    // The value must have the detail field's kind to be comparable. Differing kinds go through
    // text: a master text "42" becomes the number 42 for a numeric detail field, while "abc" does
    // not convert and selects nothing.
    if (mf.kind() == kind || mf.isNull())
        range.value = mf.value();
    else if (!fieldValueFromText(kind, mf.asString(), range.value))
        range.value = FieldValue{};
    return range;
}

void DataSet::masterMoved()
{
    // A closed detail needs nothing, as open() makes its own selection.
    if (active())
        reselect();
}

// ---------------------------------------------------------------- blobs

std::unique_ptr<DataSetBlobStream> DataSet::createBlobStream(DataSetField &field,
                                                             BlobStreamMode mode)
{
    if (&field.dataSet() != this)
        throw DataSetError("Feld '" + field.fieldName() + "' geh\xF6rt nicht zu dieser Datenmenge");
    // Reading is possible in any state, writing only into an open edit or insert.
    if (mode == BlobStreamMode::Write)
        checkEditing();
    return std::make_unique<DataSetBlobStream>(field, mode == BlobStreamMode::Write);
}

// ---------------------------------------------------------------- controls

void DataSet::addObserver(DataSetObserver *observer)
{
    // Null and repeated registrations are ignored, so an observer gets each notice once. The set
    // does not own it.
    if (observer
        && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void DataSet::removeObserver(DataSetObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

void DataSet::disableControls()
{
    ++m_disableCount;
}

void DataSet::enableControls()
{
    // A surplus call is ignored, which keeps the count from going negative.
    if (m_disableCount == 0)
        return;
    // Calls nest, and only the outermost one reports. The flag is cleared first, because an
    // observer may disable controls again during the notice.
    if (--m_disableCount == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        notify(DataSetEvent::DataChanged);
    }
}

void DataSet::notifyMoved()
{
    // Marks the next DataChanged as a mere move, so that notify does not count it as new content.
    m_moving = true;
    notify(DataSetEvent::DataChanged);
}

void DataSet::notify(DataSetEvent event, const DataSetField *field, long info)
{
    // Counted also while the notices are held or silent: the change is there all the same.
    const bool moved = std::exchange(m_moving, false);
    // first() leaves the version alone, post() raises it by one. Scrolled, StateChanged and
    // RecordChanged do not count.
    if ((event == DataSetEvent::DataChanged && !moved) || event == DataSetEvent::ActiveChanged
        || event == DataSetEvent::LayoutChanged)
        ++m_contentVersion;
    // Silent notices are lost for observers, while those held below are made up for by
    // enableControls.
    if (m_silent)
        return;
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    const auto observers = m_observers; // an observer may unregister itself
    for (DataSetObserver *o : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
            o->dataSetEvent(event, field, info);
    }
}

// ---------------------------------------------------------------- display record

DataSet::DisabledControls::DisabledControls(DataSet &dataSet, Position position)
    : m_ds(dataSet)
    , m_back(position == BackToStart ? dataSet.bookmark() : Bookmark{})
{
    // The start bookmark was already taken in the initialiser list; for any position but
    // BackToStart it is invalid and the cursor stays where the walk ends.
    m_ds.disableControls();
}

DataSet::DisabledControls::~DisabledControls()
{
    // A destructor must not throw: a control failing to follow, or a start record that is
    // gone, leaves the data set where it is.
    try {
        // Enabled before the return, so the controls also hear of the jump back. Each step has its
        // own try block: a failure here does not prevent the return.
        m_ds.enableControls();
    } catch (...) {
        qCWarning(lcPlatform) << "A bound control failed to follow its data set again:"
                              << currentExceptionText();
    }
    try {
        if (m_back.valid())
            m_ds.gotoBookmark(m_back);
    } catch (...) {
        qCWarning(lcPlatform) << "Returning to the record shown before the walk failed:"
                              << currentExceptionText();
    }
}

DataSet::DisplayRecord::DisplayRecord(DataSet &dataSet, int recNo)
    : m_ds(dataSet)
{
    if (!dataSet.active())
        return;
    m_back = dataSet.m_browse ? dataSet.doBookmark() : Bookmark{};
    m_eof = dataSet.m_eof;
    m_bof = dataSet.m_bof;
    // No jump is needed for the record being edited. The emptied bookmark keeps the destructor
    // from moving the cursor.
    if (dataSet.m_state != DataSetState::Browse && dataSet.m_browse && dataSet.recNo() == recNo) {
        m_valid = true; // the record being edited shows its edit buffer
        m_back = Bookmark{};
        return;
    }
    // The hook is called directly because setRecNo would post an open edit and notify the very
    // controls being drawn.
    m_valid = dataSet.doSetRecNo(recNo);
    // During an edit setCurrentRecord leaves m_current on the buffer, so the stored record has to
    // be set by hand.
    if (m_valid)
        dataSet.m_current = dataSet.m_browse;
}

DataSet::DisplayRecord::~DisplayRecord()
{
    if (!m_ds.active())
        return;
    m_ds.returnFromDisplay(m_back, m_eof, m_bof);
}

void DataSet::returnFromDisplay(const Bookmark &back, bool eof, bool bof) noexcept
{
    try {
        if (back.valid())
            doGotoBookmark(back);
    } catch (...) {
        // Drawing must not fail; the position stays where the drawing left it.
        qCWarning(lcPlatform) << "Returning to the record shown before drawing failed:"
                              << currentExceptionText();
    }
    // Drawing must leave no trace, so the flags come back as saved and not as a jump would set
    // them.
    m_eof = eof;
    m_bof = bof;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        m_current = &m_editBuffer;
    else
        m_current = m_browse;
}

// ---------------------------------------------------------------- display window

DataSet::DisplayWindow::DisplayWindow(DataSet &dataSet)
    : m_ds(dataSet)
{
    if (!dataSet.active())
        return;
    m_back = dataSet.m_browse ? dataSet.doBookmark() : Bookmark{};
    m_eof = dataSet.m_eof;
    m_bof = dataSet.m_bof;
}

DataSet::DisplayWindow::~DisplayWindow()
{
    home();
}

bool DataSet::DisplayWindow::show(int recNo)
{
    if (!m_ds.active())
        return false;
    // Asking for the same row again, for instance once per column, costs no second jump.
    if (recNo == m_shown)
        return m_valid;
    // Going home first makes recNo() mean the edited row again. With row 4 in edit and row 3 just
    // shown, recNo() would otherwise follow row 3, and row 4 would show its stored copy.
    if (m_ds.m_state != DataSetState::Browse) {
        // The record being edited shows its edit buffer, never a stored copy.
        home();
        if (m_ds.m_browse && m_ds.recNo() == recNo)
            return true;
    }
    // Noted before the jump, so home() also restores the position after a failed one.
    m_shown = recNo;
    m_valid = m_ds.doSetRecNo(recNo);
    if (m_valid)
        m_ds.m_current = m_ds.m_browse;
    return m_valid;
}

void DataSet::DisplayWindow::home()
{
    // 0 means the cursor is at home, so repeated calls do nothing. The bookmark is kept, and
    // show() may be used again afterwards.
    if (m_shown == 0 || !m_ds.active())
        return;
    m_shown = 0;
    m_ds.returnFromDisplay(m_back, m_eof, m_bof);
}

} // namespace platform
