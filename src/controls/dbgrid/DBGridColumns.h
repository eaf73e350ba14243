#pragma once

#include "controls/dbgrid/DBGridColumn.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSetField;
class Stream;
} // namespace platform

namespace widgets {

// What a rebuild callback answers for one field: its caption and width text ("hide" leaves the
// field out; a number is a percentage of the client width, a negative one pixels).
struct TCallBackRebuildColRC
{
    std::string Caption;
    std::string WidthText;
};

enum class TDBGridColumnsState { Default, Customized };

// The column collection of a data-aware grid: customized columns (made by code or a layout,
// kept in order) or default columns the grid makes from the data set's visible fields. Every
// column change ends in Update, which tells the grid.
class TDBGridColumns
{
public:
    using ColumnFactory = std::function<std::unique_ptr<TColumn>(TDBGridColumns *)>;

    explicit TDBGridColumns(TI_CustomDBGrid *grid, ColumnFactory factory = {});
    virtual ~TDBGridColumns();
    TDBGridColumns(const TDBGridColumns &) = delete;
    TDBGridColumns &operator=(const TDBGridColumns &) = delete;

    TI_CustomDBGrid *Grid() const { return m_grid; }
    int Count() const { return static_cast<int>(m_items.size()); }
    TColumn *Items(int index) const;
    TColumn *operator[](int index) const { return Items(index); }
    int IndexOf(const TColumn *column) const;

    // A customized column.
    TColumn *Add();
    // A default column (not stored), as the grid's layout makes them.
    TColumn *InternalAdd();
    void Delete(int index);
    void Clear();
    // Moves an item without telling anyone but the grid (the collection's index change).
    void Move(int from, int to);

    TDBGridColumnsState State() const;
    void setState(TDBGridColumnsState state);
    // Replaces the columns by one per field of the data set (asking OnRebuildColumn).
    void RebuildColumns();
    std::function<void(platform::DataSetField &, TCallBackRebuildColRC &)> OnRebuildColumn;

    // ---- layout files (ColumnLayoutFiles.h names them)
    // Loads the grid's ".COX" and ".COL" files (once, unless forced); a ".COL" that cannot be
    // read or applied is deleted and the columns stay as they were.
    void LoadUserLayout(bool force);
    // Applies a column stream to the existing columns: stored columns are matched by exact
    // field name and take their place, width, visibility and alignments; columns the stream
    // does not name follow in their order. False when anything failed.
    bool LoadFromStream(platform::Stream &stream);
    // Writes the columns as a column stream at the stream's position.
    void SaveToStream(platform::Stream &stream);
    // Writes the column stream through a temporary file renamed over the old one, so a
    // failed save keeps the old layout; raises core::EFCreateError when it cannot be written.
    void SaveToFile(std::string_view fileName);
    // Set by the first LoadUserLayout, never cleared.
    bool LayoutLoaded = false;

    // Collection updates nest; the last EndUpdate tells the grid once about all columns.
    void BeginUpdate();
    void EndUpdate();
    bool updating() const { return m_updateCount > 0; }
    // Every column notification ends here (nullptr: all columns).
    virtual void Update(TColumn *item);

private:
    TColumn *addItem(bool stored);

    TI_CustomDBGrid *m_grid;
    ColumnFactory m_factory;
    std::vector<std::unique_ptr<TColumn>> m_items;
    int m_updateCount = 0;
    bool m_changedWhileUpdating = false;
};

} // namespace widgets
