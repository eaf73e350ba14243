/*
 * Puts a database grid over the in-memory result table into a shown window and drives it with
 * synthetic keys, clicks and wheel turns. The constructor does the whole set-up, from table
 * through data source to grid, and registers a recording UI service that the destructor takes away
 * again. Events are sent synchronously, so a test can look at the grid as soon as a call returns.
 */
#pragma once

#include "GridFixture.h"
#include "controls/dbgrid/GridDataLink.h"
#include "core/UiServices.h"
#include "support/RecordingUi.h"
#include "support/WidgetEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

namespace gridtest {

// Unlike kListOptions, this set has editing, the indicator and tabs, and leaves out row select.
inline constexpr widgets::TDBGridOptions kEditOptions
    = widgets::dgEditing | widgets::dgTitles | widgets::dgIndicator | widgets::dgColumnResize
      | widgets::dgColLines | widgets::dgRowLines | widgets::dgTabs | widgets::dgConfirmDelete
      | widgets::dgCancelOnExit | widgets::dgTitleClicked;

// A grid over the result table, shown in an active window so keys and focus work.
struct NavGrid
{
    // The order of these members matters: they are destroyed from the last to the first, so the
    // grid goes before the source it points to, and the source before its table.
    std::unique_ptr<platform::MemTable> table;
    widgets::TDataSource source;
    widgets::TI_DBGrid grid;
    testsupport::RecordingUi ui;

    explicit NavGrid(int rows, widgets::TDBGridOptions options = kEditOptions)
        : table(gridtest::makeResultTable(rows))
    {
        // Registered before the grid is set up, so that services asked for meanwhile already reach
        // ui.
        core::registerUiServices(&ui);
        source.setDataSet(table.get());
        grid.resize(500, 300);
        grid.setOptions(options);
        gridtest::addResultColumns(grid);
        grid.setDataSource(&source);
        testsupport::showActive(&grid);
        grid.setFocus();
        QApplication::processEvents();
    }
    // This body runs before the members are destroyed, so the registration never outlives ui. It
    // sets null rather than an earlier registration, so keep only one NavGrid alive at a time.
    ~NavGrid() { core::registerUiServices(nullptr); }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
    {
        // The focus may sit in a child such as a cell editor, which then gets the key first;
        // without any focus widget the grid takes it. Only the press is sent, no release.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
        QKeyEvent e(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(target, &e);
    }
    void mouse(QEvent::Type type,
               QPoint pt,
               Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const Qt::MouseButtons buttons
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // A move names no button as its cause but reports the left one as held, whatever `button`
        // says, so each move counts as part of a drag. The point is in viewport coordinates, since
        // the viewport receives the event.
        QMouseEvent e(type,
                      pt,
                      grid.viewport()->mapToGlobal(pt),
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : buttons,
                      mods);
        QApplication::sendEvent(grid.viewport(), &e);
    }
    void click(QPoint pt, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, pt, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, pt, Qt::LeftButton, mods);
    }
    QPoint cellCentre(int col, int row) const
    {
        const platform::Rect r = grid.CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void wheel(int delta)
    {
        const QPoint pt = cellCentre(2, 2);
        // The delta goes in as the angle, in eighths of a degree, so 120 is one notch of a common
        // mouse wheel and a positive value turns it away from the user. The pixel delta stays
        // null.
        QWheelEvent e(pt,
                      grid.viewport()->mapToGlobal(pt),
                      QPoint(),
                      QPoint(0, delta),
                      Qt::NoButton,
                      Qt::NoModifier,
                      Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(grid.viewport(), &e);
    }
    int visible() const { return grid.DataLink().BufferCount(); }
    std::vector<std::string> order()
    {
        // Read afresh from the grid's columns on each call, so a test can compare the sequence
        // before and after moving a column.
        std::vector<std::string> names;
        for (int i = 0; i < grid.Columns().Count(); ++i)
            names.push_back(grid.Columns()[i]->FieldName());
        return names;
    }
};

} // namespace gridtest
