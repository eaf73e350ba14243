#pragma once

#include "platform/tables/DataSetField.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DataSetBlobStream;
class FilterExpression;

// Raised by every table operation that fails: a missing field, a wrong state, a value that
// does not fit its field. The message is Windows-1252 text.
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const std::string &message)
        : std::runtime_error(message)
    {}
};

// A failure of the database itself (file, lock, SQL); carries the SQLite result code.
class DatabaseError final : public DataSetError
{
public:
    DatabaseError(const std::string &message, int code)
        : DataSetError(message)
        , m_code(code)
    {}
    int code() const { return m_code; }

private:
    int m_code;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

// What a bound control is told. `Scrolled` carries the distance moved when the data set knows
// it (0 otherwise); `RecordChanged` the field that changed; `DataChanged` means "re-read
// everything" (open, filter, refresh, delete, post, empty, and every enableControls after
// changes while disabled).
// Destroyed comes from the data set's destructor, whatever the controls' state: an observer
// must drop its pointer then and call nothing on the set.
enum class DataSetEvent {
    ActiveChanged,
    DataChanged,
    Scrolled,
    RecordChanged,
    StateChanged,
    LayoutChanged,
    Destroyed
};

// A control bound to a data set (a grid, a data link); told about every change while the data
// set's controls are enabled.
class DataSetObserver
{
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetEvent(DataSetEvent event, const DataSetField *field, long info) = 0;
};

// A position that survives moves: the record's rowid or the in-memory row's id.
struct Bookmark
{
    std::int64_t id = -1;
    bool valid() const { return id >= 0; }
    friend bool operator==(const Bookmark &, const Bookmark &) = default;
};

struct LocateOptions
{
    bool caseInsensitive = false; // with the suite's case folding
    bool partialKey = false;      // the field starts with the value
};

enum class BlobStreamMode { Read, Write };

// The cursor interface over one table: the suite's database tables and its in-memory tables
// both implement it, so forms, grids and the spooler walk either the same way. Holds the field
// list, the record state machine, filters, the master link and the notifications of bound
// controls; the subclass holds the records.
class DataSet
{
public:
    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    // --- opening
    void open();
    void close();
    void setActive(bool active) { active ? open() : close(); }
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    // Re-reads the current record and the records around it from the store.
    void refresh();

    // --- fields
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    DataSetField &field(int index) const { return *m_fields.at(static_cast<std::size_t>(index)); }
    // Raises DataSetError when the table has no such field (names match without regard to case).
    DataSetField &fieldByName(std::string_view name) const;
    // nullptr when missing.
    DataSetField *findField(std::string_view name) const;
    const std::vector<FieldDef> &fieldDefs() const { return m_fieldDefs; }

    // --- field order: the order bound controls show the fields in (a grid's default columns).
    // Records keep their values by field index, so moving a field changes only this order;
    // field(i) and DataSetField::index() stay the stored position. New field definitions start
    // again in stored order.
    DataSetField &fieldAtPosition(int position) const;
    int fieldPosition(const DataSetField &field) const;
    // Moves the field to `position` (clamped to the field list), the fields between shift by one.
    void moveField(const DataSetField &field, int position);

    // --- positioning
    void first();
    void last();
    void next();
    void prior();
    // Moves by `distance` records; returns the distance actually moved.
    int moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    // Records that pass the filter and the master link.
    virtual int recordCount() const = 0;
    // 1-based position of the current record, 0 when there is none.
    virtual int recNo() const = 0;
    void setRecNo(int recNo);

    Bookmark bookmark() const;
    // false when the record no longer exists or does not pass the filter.
    bool gotoBookmark(const Bookmark &bookmark);
    bool bookmarkValid(const Bookmark &bookmark) const;

    // First record (in the current order, filter applied) whose field equals the value given
    // as text (converted to the field's kind); it becomes current. Unchanged when none.
    bool locate(std::string_view fieldName, std::string_view value, LocateOptions options = {});
    // The same by a field of this data set, for callers that locate again and again.
    bool locate(const DataSetField &field, std::string_view value, LocateOptions options = {});

    // Seek of a text key on the current index: exact makes the first record with that key
    // current and returns true; a soft seek also stops on the first record after the key (and
    // returns whether the key itself was found). Unchanged position when nothing matches.
    bool seek(std::string_view key, bool soft = false);

    // --- records
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // A field value changed since edit/insert.
    bool modified() const { return m_modified; }

    // --- filters: a filter text of the form "ISMAIL=0 AND PRIO>0" (fields, = <> < > <= >=,
    // numbers, quoted texts, AND, OR, NOT, brackets) plus an optional record handler. Values
    // are bound, never pasted into SQL.
    void setFilter(std::string_view text);
    const std::string &filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    using FilterRecordHandler = std::function<bool(DataSet &)>;
    void setOnFilterRecord(FilterRecordHandler handler);
    bool hasFilterRecordHandler() const { return static_cast<bool>(m_onFilterRecord); }

    // --- after-scroll event: what a form does once the data set came to rest on a record the
    // user should see. Moves do not fire it themselves, so a walk over every record costs no
    // call per record; whoever moved the set for the user fires it once at the end.
    using AfterScrollHandler = std::function<void(DataSet &)>;
    void setOnAfterScroll(AfterScrollHandler handler) { m_onAfterScroll = std::move(handler); }
    bool hasAfterScrollHandler() const { return static_cast<bool>(m_onAfterScroll); }
    // Runs the handler when one is assigned; its exceptions reach the caller.
    void fireAfterScroll();

    // --- master/detail: this data set shows only the records whose `detailField` equals the
    // master's `masterField`, following the master as it moves. An empty master clears it.
    void setMasterLink(DataSet *master, std::string_view masterField, std::string_view detailField);
    DataSet *master() const { return m_master; }

    // --- blobs and memos
    std::unique_ptr<DataSetBlobStream> createBlobStream(DataSetField &field, BlobStreamMode mode);

    // --- bound controls
    void addObserver(DataSetObserver *observer);
    void removeObserver(DataSetObserver *observer);
    void disableControls();
    // Nests with disableControls; the last one tells the controls to re-read everything.
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    // Counts the changes of the records and of the set's state, not the moves between records:
    // a control that measured the records measures again only when it changed.
    unsigned long contentVersion() const { return m_contentVersion; }

    // Keeps the bound controls still for the length of a scope, so a walk over the records
    // does not repaint them row by row, and lets them follow again however the scope is left,
    // also by an exception. With BackToStart the data set returns to the record it started on.
    class DisabledControls final
    {
    public:
        enum Position { StayWhereLeft, BackToStart };

        explicit DisabledControls(DataSet &dataSet, Position position = StayWhereLeft);
        ~DisabledControls();
        DisabledControls(const DisabledControls &) = delete;
        DisabledControls &operator=(const DisabledControls &) = delete;

    private:
        DataSet &m_ds;
        Bookmark m_back;
    };

    // Positions the data set on a record for drawing it, without telling anyone, and goes back
    // (also silently) when it ends. Only while browsing.
    class DisplayRecord final
    {
    public:
        DisplayRecord(DataSet &dataSet, int recNo);
        ~DisplayRecord();
        DisplayRecord(const DisplayRecord &) = delete;
        DisplayRecord &operator=(const DisplayRecord &) = delete;
        bool valid() const { return m_valid; }

    private:
        DataSet &m_ds;
        Bookmark m_back;
        bool m_valid = false;
        bool m_eof = false;
        bool m_bof = false;
    };

    // Positions the data set silently on one record after another for drawing them (each
    // record that is not already current costs one repositioning) and goes back to the record
    // it started on, also silently, at home() or its end. Only while browsing; the record being
    // edited is shown from its edit buffer.
    class DisplayWindow final
    {
    public:
        explicit DisplayWindow(DataSet &dataSet);
        ~DisplayWindow();
        DisplayWindow(const DisplayWindow &) = delete;
        DisplayWindow &operator=(const DisplayWindow &) = delete;
        // Shows the record of that number; false when there is none.
        bool show(int recNo);
        // Back to the record the window started on.
        void home();

    private:
        DataSet &m_ds;
        Bookmark m_back;
        int m_shown = 0; // the record number shown, 0 none (the starting record)
        bool m_valid = false;
        bool m_eof = false;
        bool m_bof = false;
    };

protected:
    using Record = std::vector<FieldValue>;

    // Field list set by the subclass before or during open.
    void setFieldDefs(std::vector<FieldDef> defs);

    // The record the subclass is positioned on (nullptr when the set is empty); while editing,
    // the fields read the edit buffer instead.
    void setCurrentRecord(const Record *record);
    const Record *currentRecord() const { return m_browse; }

    // --- what the subclass implements. Moves return false when there is no such record
    // (the position is then unchanged); each sets the current record through setCurrentRecord.
    virtual void doOpen() = 0;
    virtual void doClose() = 0;
    virtual bool doFirst() = 0;
    virtual bool doLast() = 0;
    virtual bool doNext() = 0;
    virtual bool doPrior() = 0;
    virtual bool doSetRecNo(int recNo) = 0;
    virtual void doRefresh() = 0;
    virtual Bookmark doBookmark() const = 0;
    virtual bool doGotoBookmark(const Bookmark &bookmark) = 0;
    virtual bool doBookmarkValid(const Bookmark &bookmark) const = 0;
    virtual bool
    doLocate(int fieldIndex, const FieldValue &value, std::string_view text, LocateOptions options)
        = 0;
    virtual bool doSeek(std::string_view key, bool soft, bool &found) = 0;
    // Fresh values of the current record for editing (a table re-reads them from its store).
    virtual Record doEditRecord() = 0;
    // Stores the buffer (insert: as a new record before the current one unless `append`);
    // autoinc fields get their values in `buffer`; afterwards the stored record is current.
    virtual void doPost(Record &buffer, bool inserting, bool append) = 0;
    // Removes the current record; the following record becomes current (result 1), else the
    // one before it (-1), else the set is empty (0).
    virtual int doDelete() = 0;
    // The filter, the handler or the master value changed: re-select the records (while open).
    virtual void doFilterChanged() = 0;

    // Filter test for a candidate record: the filter text and master link when `withExpression`
    // (a subclass that filters in SQL leaves them out), and the record handler. The candidate
    // is made current for the handler, silently, and restored after.
    bool acceptRecord(const Record &record, bool withExpression = true);
    // The parsed filter when filtering is on, else nullptr.
    const FilterExpression *activeFilter() const;
    // The master's value when a master link is set: field index in this set and value.
    struct MasterRange
    {
        int fieldIndex = -1;
        FieldValue value;
    };
    std::optional<MasterRange> masterRange() const;

    void notify(DataSetEvent event, const DataSetField *field = nullptr, long info = 0);
    // The data changed notice of a move to another record: the records stayed as they were.
    void notifyMoved();
    // The records changed without a notice (one follows later, or the notices are held).
    void noteContentChanged() { ++m_contentVersion; }
    // Raised when something only an open set can do is asked of a closed one.
    void checkActive() const;

private:
    friend class DataSetField;
    friend class DataSetBlobStream;

    const FieldValue &valueAt(int index) const;
    void setValueAt(int index, FieldValue value);
    void checkEditing() const;
    void checkBrowseMode();
    void afterJump(bool found);
    void rebuildFilter();
    void reselect();
    void masterMoved();
    void cutTexts(Record &record) const;
    // After drawing other records: back to the record shown before, with its end flags, and the
    // edit buffer current again while editing. Never raises; a failed return is logged.
    void returnFromDisplay(const Bookmark &back, bool eof, bool bof) noexcept;

    class MasterObserver;

    std::vector<FieldDef> m_fieldDefs;
    std::vector<std::unique_ptr<DataSetField>> m_fields;
    std::vector<int> m_fieldOrder; // position -> field index
    DataSetState m_state = DataSetState::Inactive;
    const Record *m_current = nullptr;
    const Record *m_browse = nullptr;
    Record m_editBuffer;
    bool m_appending = false;
    bool m_modified = false;
    bool m_eof = true;
    bool m_bof = true;

    std::string m_filterText;
    std::unique_ptr<FilterExpression> m_filterExpr;
    bool m_filtered = false;
    FilterRecordHandler m_onFilterRecord;
    AfterScrollHandler m_onAfterScroll;

    DataSet *m_master = nullptr;
    std::string m_masterField;
    int m_detailFieldIndex = -1;
    std::string m_detailField;
    std::unique_ptr<MasterObserver> m_masterObserver;
    std::vector<DataSet *> m_details;

    std::vector<DataSetObserver *> m_observers;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    bool m_silent = false;
    unsigned long m_contentVersion = 0;
    bool m_moving = false; // the next notice is of a move
};

} // namespace platform
