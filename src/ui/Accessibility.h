#pragma once

#include <QAccessible>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace widgets {

// What a control the suite paints itself tells a screen reader: its role, its name (the
// caption without "&", or the hint) and, for a check box, its check state. A control mixes
// this in and calls RegisterAccessibleControls() once, when it is created.
class AccessibleControl
{
public:
    virtual ~AccessibleControl() = default;
    virtual QAccessible::Role AccessibleRole() const = 0;
    virtual QString AccessibleName() const = 0;
    // -1 not checkable, else 0 unchecked, 1 partially (grey), 2 checked.
    virtual int AccessibleCheckState() const { return -1; }
};

// What a grid the suite paints itself tells a screen reader about its cells, in data terms:
// rows and columns without the fixed ones, counted from 0. A row outside the viewport is read
// by its index, never painted. The grid mixes this in; the factory then makes it a table.
class AccessibleTable
{
public:
    virtual ~AccessibleTable() = default;
    virtual int AccessibleRowCount() = 0;
    virtual int AccessibleColumnCount() = 0;
    virtual QString AccessibleColumnTitle(int column) = 0;
    virtual QString AccessibleCellText(int row, int column) = 0;
    // On the screen (row -1: the column's title); empty when the cell is not shown.
    virtual QRect AccessibleCellScreenRect(int row, int column) = 0;
    // x the column, y the row; -1 each when there is none.
    virtual QPoint AccessibleCurrentCell() = 0;

protected:
    // Tells screen readers what changed since the last report: other counts (the cells are
    // asked again) or another current cell (a focus event while the grid has the focus).
    // Cheap and silent while no screen reader listens.
    void ReportAccessibleChanges(QWidget *grid);
    // The grid got the focus: the current cell is what a screen reader reads.
    void ReportAccessibleFocus(QWidget *grid);

private:
    int m_reportedRows = -1;
    int m_reportedColumns = -1;
    QPoint m_reportedCurrent{-1, -1};
};

// The name an edit gets when its form gives it none: its buddy label's text, else its group
// box's title, as AccessibleCaption gives them (no "&", no trailing blanks).
QString EditAccessibleName(const QWidget *edit);

// Installs the accessibility factory for every AccessibleControl and AccessibleTable; once
// per process.
void RegisterAccessibleControls();

// The table interface the factory gives a grid (the control, when there is one, names it).
QAccessibleInterface *
CreateTableAccessible(QWidget *grid, AccessibleTable *table, const AccessibleControl *control);

// A caption as a name: without access-key "&" ("&&" stays one "&"), line breaks as spaces.
QString AccessibleCaption(const QString &caption);

} // namespace widgets
