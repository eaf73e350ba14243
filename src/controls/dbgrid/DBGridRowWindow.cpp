/*
 * Puts the data set on a grid row's record, through one window kept for the whole paint or through
 * a single positioning held by the caller.
 */
#include "controls/dbgrid/DBGridRowWindow.h"

namespace widgets {

DBGridRowWindow::Paint::Paint(DBGridRowWindow &owner, platform::DataSet *dataSet)
    : m_owner(owner)
{
    m_owner.m_window.reset(); // a paint inside a paint starts its own window
    if (dataSet)
        m_owner.m_window.emplace(*dataSet);
}

DBGridRowWindow::Paint::~Paint()
{
    m_owner.m_window.reset(); // back on the current record
}

bool DBGridRowWindow::show(platform::DataSet &dataSet,
                           const Rows &rows,
                           int bufferRow,
                           std::optional<platform::DataSet::DisplayRecord> &single)
{
    if (m_window) {
        if (bufferRow == rows.activeRow) {
            // The window may still stand on the row drawn before, so the current row needs an
            // explicit way back.
            m_window->home();
            return true;
        }
        return m_window->show(rows.firstRecNo + bufferRow);
    }
    if (bufferRow == rows.activeRow)
        return true;
    // With firstRecNo 11, buffer row 3 asks for record 14.
    single.emplace(dataSet, rows.firstRecNo + bufferRow);
    return single->valid();
}

} // namespace widgets
