#pragma once

#include "platform/tables/DataSet.h"

#include <optional>

namespace widgets {

// Puts the data set on the records of the grid's rows while they are drawn: during a paint
// each row costs one repositioning, shared by its cells, and the data set goes back to its
// current record once, at the end; outside a paint each cell positions and goes back alone.
// Knows nothing of the widget: the grid tells it which records its rows show.
class DBGridRowWindow final
{
public:
    // Which records the rows show: the record number of buffer row 0 and the buffer row of
    // the current record (-1: none).
    struct Rows
    {
        int firstRecNo = 1;
        int activeRow = -1;
    };

    // A paint: the rows shown until it ends share one window over the data set.
    class Paint final
    {
    public:
        Paint(DBGridRowWindow &owner, platform::DataSet *dataSet);
        ~Paint();
        Paint(const Paint &) = delete;
        Paint &operator=(const Paint &) = delete;

    private:
        DBGridRowWindow &m_owner;
    };

    bool painting() const { return m_window.has_value(); }
    // Puts the data set on the record of a buffer row; outside a paint `single` holds the
    // positioning until the cell is drawn. False when the record is gone.
    bool show(platform::DataSet &dataSet,
              const Rows &rows,
              int bufferRow,
              std::optional<platform::DataSet::DisplayRecord> &single);

private:
    std::optional<platform::DataSet::DisplayWindow> m_window;
};

} // namespace widgets
