/*
 * Follows a data set through a data source and turns its notifications into calls on the grid. The
 * source link tells of a swapped or freed source side, while the observer interface delivers the
 * events of the set itself. Where an event can move the current record or change the count, the
 * record window is recomputed first and the grid is told afterwards, so it reads matching numbers.
 * The window is plain arithmetic on the record count and the current record number.
 */
#include "controls/dbgrid/GridDataLink.h"

#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "platform/tables/DataSetField.h"

#include <algorithm>

namespace widgets {

namespace {

constexpr std::size_t kMaxMapEntries = 268435455;

} // namespace

TGridDataLink::TGridDataLink(TI_CustomDBGrid &grid)
    : m_grid(grid)
{
    m_sourceLink.dataSetChanged = [this] {
        // The old set has to be left first: attach overwrites m_attached, and the old set would
        // keep this observer.
        detach();
        attach();
        m_grid.DataLinkActiveChanged(Active());
    };
    m_sourceLink.freed = [this] {
        detach();
        // Cleared so that neither the destructor nor setDataSource calls removeLink on the freed
        // source.
        m_source = nullptr;
        m_grid.DataLinkActiveChanged(false);
    };
}

TGridDataLink::~TGridDataLink()
{
    detach();
    if (m_source)
        m_source->removeLink(&m_sourceLink);
}

void TGridDataLink::setDataSource(TDataSource *source)
{
    if (source == m_source)
        return;
    detach();
    if (m_source)
        m_source->removeLink(&m_sourceLink);
    m_source = source;
    if (m_source)
        m_source->addLink(&m_sourceLink);
    attach();
}

void TGridDataLink::attach()
{
    m_attached = m_source ? m_source->DataSet() : nullptr;
    if (m_attached)
        m_attached->addObserver(this);
    // Remembered so that a later DataChanged event can tell an opened or closed set from changed
    // contents.
    m_wasActive = Active();
    SyncWindow();
}

// The field map is kept; Fields returns null as long as no set is attached.
void TGridDataLink::detach()
{
    if (m_attached)
        m_attached->removeObserver(this);
    m_attached = nullptr;
    m_wasActive = false;
    m_recordCount = 0;
    m_activeRecord = -1;
    m_firstRecNo = 1;
}

bool TGridDataLink::Active() const
{
    return m_attached && m_attached->active();
}

bool TGridDataLink::Editing() const
{
    return Active()
           && (m_attached->state() == platform::DataSetState::Edit
               || m_attached->state() == platform::DataSetState::Insert);
}

void TGridDataLink::setBufferCount(int count)
{
    m_bufferCount = std::max(1, count);
    SyncWindow();
}

int TGridDataLink::SyncWindow()
{
    const int old = m_firstRecNo;
    if (!Active()) {
        m_firstRecNo = 1;
        m_recordCount = 0;
        m_activeRecord = -1;
        return 0;
    }
    const int count = m_attached->recordCount();
    const int current = m_attached->recNo();
    // Records without a current one show the top of the set with row 0 as the active row.
    if (count <= 0 || current <= 0) {
        m_firstRecNo = 1;
        m_recordCount = std::max(0, std::min(count, m_bufferCount));
        m_activeRecord = count > 0 ? 0 : -1;
        return m_firstRecNo - old;
    }
    // The window moves only as far as needed. With 10 records and 5 rows from record 1, current
    // record 8 gives first record 4 and active row 4; going back to record 6 leaves the window in
    // place with active row 2.
    if (current < m_firstRecNo)
        m_firstRecNo = current;
    else if (current >= m_firstRecNo + m_bufferCount)
        m_firstRecNo = current - m_bufferCount + 1;
    // A window past the end moves back, so that it stays filled when records go away.
    m_firstRecNo = std::clamp(m_firstRecNo, 1, std::max(1, count - m_bufferCount + 1));
    m_recordCount = std::min(m_bufferCount, count - m_firstRecNo + 1);
    m_activeRecord = current - m_firstRecNo;
    return m_firstRecNo - old;
}

void TGridDataLink::ShowActiveAt(int bufferRow)
{
    if (!Active())
        return;
    const int count = m_attached->recordCount();
    const int current = m_attached->recNo();
    if (count <= 0 || current <= 0)
        return;
    bufferRow = std::clamp(bufferRow, 0, m_bufferCount - 1);
    // With 10 records, 5 rows and current record 9, asking for row 0 is limited to first record 6,
    // so the record appears on row 3.
    m_firstRecNo = std::clamp(current - bufferRow, 1, std::max(1, count - m_bufferCount + 1));
    m_recordCount = std::min(m_bufferCount, count - m_firstRecNo + 1);
    m_activeRecord = current - m_firstRecNo;
}

bool TGridDataLink::AddMapping(const std::string &fieldName)
{
    if (m_fieldMap.size() >= kMaxMapEntries)
        throw EInvalidGridOperation("Gitter soll mehr als 256 Spalten darstellen");
    int index = -1;
    if (m_attached) {
        // A sparse map stores -1 for an unknown name, so the entries stay in step with the
        // columns.
        if (m_sparseMap) {
            if (platform::DataSetField *field = m_attached->findField(fieldName))
                index = field->index();
        } else {
            index = m_attached->fieldByName(fieldName).index();
        }
    }
    m_fieldMap.push_back(index);
    return true;
}

void TGridDataLink::ClearMapping()
{
    m_fieldMap.clear();
}

platform::DataSetField *TGridDataLink::Fields(int index) const
{
    if (!m_attached || index < 0 || index >= MapCount())
        return nullptr;
    const int field = m_fieldMap[static_cast<std::size_t>(index)];
    // The map holds plain indexes, which may no longer fit if the set's fields changed after the
    // mapping.
    if (field < 0 || field >= m_attached->fieldCount())
        return nullptr;
    return &m_attached->field(field);
}

bool TGridDataLink::DefaultFields() const
{
    if (!m_sparseMap)
        return true;
    // An empty sparse map also counts as default fields.
    return std::none_of(m_fieldMap.begin(), m_fieldMap.end(), [](int i) { return i == -1; });
}

void TGridDataLink::Reset()
{
    // With a pending change only the grid is notified here and the flag cleared; cancelling the
    // edit takes a call without one.
    if (m_modified)
        m_grid.CurrentRecordChanged(nullptr);
    else if (Editing())
        m_attached->cancel();
    m_modified = false;
}

void TGridDataLink::dataSetEvent(platform::DataSetEvent event,
                                 const platform::DataSetField *field,
                                 long)
{
    switch (event) {
    case platform::DataSetEvent::ActiveChanged: {
        const bool active = Active();
        m_wasActive = active;
        SyncWindow();
        m_grid.DataLinkActiveChanged(active);
        m_modified = false;
        break;
    }
    case platform::DataSetEvent::DataChanged:
        if (Active() != m_wasActive) {
            m_wasActive = Active();
            SyncWindow();
            m_grid.DataLinkActiveChanged(m_wasActive);
        } else {
            SyncWindow();
            m_grid.DataChanged();
        }
        m_modified = false;
        break;
    case platform::DataSetEvent::Scrolled:
        // The result is signed: positive when the window moved to later records, 0 when the
        // current record moved inside it.
        m_grid.Scroll(SyncWindow());
        break;
    case platform::DataSetEvent::RecordChanged:
        m_grid.CurrentRecordChanged(field);
        m_modified = false;
        break;
    case platform::DataSetEvent::StateChanged:
        SyncWindow();
        m_grid.EditingChanged();
        break;
    case platform::DataSetEvent::LayoutChanged:
        m_grid.LayoutChangedByDataSet();
        break;
    case platform::DataSetEvent::Destroyed: {
        // The set is half destroyed: forget it without calling into it, then let the source
        // and the grid show "no data".
        platform::DataSet *dying = m_attached;
        // Must be null before detach can run, which would otherwise call removeObserver on the
        // dying set.
        m_attached = nullptr;
        if (m_source && m_source->DataSet() == dying)
            m_source->setDataSet(nullptr);
        else
            detach();
        m_grid.DataLinkActiveChanged(false);
        break;
    }
    }
    // Screen readers hear of other counts and another current record.
    m_grid.ReportAccessibleChanges(&m_grid);
}

} // namespace widgets
