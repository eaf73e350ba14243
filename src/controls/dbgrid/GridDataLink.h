#pragma once

#include "controls/dbgrid/TDataSource.h"
#include "platform/tables/DataSet.h"

#include <string>
#include <vector>

namespace widgets {

class TI_CustomDBGrid;

// The grid's view of its data set: which records its rows show (a window of record numbers
// that follows the current record, so only the shown records are ever read), the field map of
// its columns, and the data set's notifications turned into the grid's reactions.
class TGridDataLink final : public platform::DataSetObserver
{
public:
    explicit TGridDataLink(TI_CustomDBGrid &grid);
    ~TGridDataLink() override;
    TGridDataLink(const TGridDataLink &) = delete;
    TGridDataLink &operator=(const TGridDataLink &) = delete;

    TDataSource *DataSource() const { return m_source; }
    void setDataSource(TDataSource *source);
    platform::DataSet *DataSet() const { return m_attached; }
    // A data set is bound and open.
    bool Active() const;
    bool Editing() const;

    // The record window: BufferCount rows from record number FirstRecNo.
    int BufferCount() const { return m_bufferCount; }
    void setBufferCount(int count);
    int RecordCount() const { return m_recordCount; }
    int ActiveRecord() const { return m_activeRecord; }
    int FirstRecNo() const { return m_firstRecNo; }
    int RecNoOfRow(int bufferRow) const { return m_firstRecNo + bufferRow; }
    // Moves the window so that it holds the current record and is filled; returns the rows it
    // moved by.
    int SyncWindow();
    // Moves the window so that the current record is shown at that row (as far as the
    // records above and below allow).
    void ShowActiveAt(int bufferRow);

    // The field map: one entry per column (sparse) or per visible field.
    bool AddMapping(const std::string &fieldName);
    void ClearMapping();
    int MapCount() const { return static_cast<int>(m_fieldMap.size()); }
    platform::DataSetField *Fields(int index) const;
    bool DefaultFields() const;
    bool SparseMap() const { return m_sparseMap; }
    void setSparseMap(bool sparse) { m_sparseMap = sparse; }
    bool IsModified() const { return m_modified; }
    void Modified() { m_modified = true; }
    void Reset();

    void dataSetEvent(platform::DataSetEvent event,
                      const platform::DataSetField *field,
                      long info) override;

private:
    void attach();
    void detach();

    TI_CustomDBGrid &m_grid;
    TDataSource *m_source = nullptr;
    TDataSource::Link m_sourceLink;
    platform::DataSet *m_attached = nullptr;
    std::vector<int> m_fieldMap;
    bool m_sparseMap = false;
    bool m_modified = false;
    bool m_wasActive = false;
    int m_bufferCount = 1;
    int m_firstRecNo = 1;
    int m_recordCount = 0;
    int m_activeRecord = -1;
};

} // namespace widgets
