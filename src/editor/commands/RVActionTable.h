#pragma once

#include "editor/commands/RVActions.h"
#include "platform/richtext/RichTable.h"

#include <QTextTable>

#include <string>

namespace office {

// Base of the commands that change the table at the caret: it finds the table (the innermost
// one holding the caret), runs the work inside the item-modification bracket and reports the
// change when the work modified the table in place.
class TrvActionTableCell : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionTableCell(QObject *owner = nullptr);

    void ExecuteTarget(QObject *target) override;
    void UpdateTarget(QObject *target) override;

    // True when the table item was modified in place and the change must be reported; false
    // when the item was replaced, removed or only selected.
    virtual bool ExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) = 0;
    virtual bool CanExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) = 0;
};

// The commands that need a selection in the table (the cell being edited counts).
class TrvActionTableRCBase : public TrvActionTableCell
{
    Q_OBJECT

public:
    using TrvActionTableCell::TrvActionTableCell;
    bool CanExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;
};

#define OFFICE_TABLE_COMMAND(Name, Base)                                                           \
    class Name final : public Base                                                                 \
    {                                                                                              \
    public:                                                                                        \
        explicit Name(QObject *owner = nullptr);                                                   \
        bool ExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;    \
    };

OFFICE_TABLE_COMMAND(TrvActionTableInsertRowsAbove, TrvActionTableRCBase)
OFFICE_TABLE_COMMAND(TrvActionTableInsertColLeft, TrvActionTableRCBase)
OFFICE_TABLE_COMMAND(TrvActionTableInsertColRight, TrvActionTableRCBase)
OFFICE_TABLE_COMMAND(TrvActionTableDeleteRows, TrvActionTableRCBase)
OFFICE_TABLE_COMMAND(TrvActionTableDeleteCols, TrvActionTableRCBase)
OFFICE_TABLE_COMMAND(TrvActionTableSelectRows, TrvActionTableRCBase)
OFFICE_TABLE_COMMAND(TrvActionTableSelectCols, TrvActionTableRCBase)

// With AllowMultiple and the selection reaching the last row, asks how many rows to add.
class TrvActionTableInsertRowsBelow final : public TrvActionTableRCBase
{
    Q_OBJECT
public:
    explicit TrvActionTableInsertRowsBelow(QObject *owner = nullptr);
    bool AllowMultiple = true;
    bool ExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;
};

#define OFFICE_TABLE_COMMAND2(Name)                                                                \
    class Name final : public TrvActionTableCell                                                   \
    {                                                                                              \
    public:                                                                                        \
        explicit Name(QObject *owner = nullptr);                                                   \
        bool ExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;    \
        bool CanExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override; \
    };

OFFICE_TABLE_COMMAND2(TrvActionTableDeleteTable)
OFFICE_TABLE_COMMAND2(TrvActionTableMergeCells)
OFFICE_TABLE_COMMAND2(TrvActionTableSplitCells)
OFFICE_TABLE_COMMAND2(TrvActionTableSelectTable)
OFFICE_TABLE_COMMAND2(TrvActionTableSelectCell)

// The pack's item property form on the table.
class TrvActionTableProperties final : public TrvActionTableCell
{
    Q_OBJECT
public:
    explicit TrvActionTableProperties(QObject *owner = nullptr);
    std::string BackgroundGraphicFilter;
    bool ExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;
    bool CanExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;
};

// Commands that test or set an attribute of every selected cell (and the cell being edited).
class TrvActionTableMultiCellAttributes : public TrvActionTableCell
{
    Q_OBJECT

public:
    using TrvActionTableCell::TrvActionTableCell;

    enum Op { opTest = 1, opSet = 2, opClear = 3 };
    // False stops the walk.
    virtual bool ProcessCell(platform::RichTable &table, bool first, int row, int col, Op op);
    void ForEachSelectedCell(platform::RichTable &table, Op op);
};

class TrvActionTableCellVAlign : public TrvActionTableMultiCellAttributes
{
    Q_OBJECT

public:
    TrvActionTableCellVAlign(QObject *owner, platform::CellVAlign value, std::int16_t message);
    bool ExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;
    bool CanExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;
    bool ProcessCell(platform::RichTable &table, bool first, int row, int col, Op op) override;

private:
    platform::CellVAlign m_value;
    bool m_result = false;
};

#define OFFICE_VALIGN_COMMAND(Name)                                                                \
    class Name final : public TrvActionTableCellVAlign                                             \
    {                                                                                              \
    public:                                                                                        \
        explicit Name(QObject *owner = nullptr);                                                   \
    };

OFFICE_VALIGN_COMMAND(TrvActionTableCellVAlignTop)
OFFICE_VALIGN_COMMAND(TrvActionTableCellVAlignMiddle)
OFFICE_VALIGN_COMMAND(TrvActionTableCellVAlignBottom)
OFFICE_VALIGN_COMMAND(TrvActionTableCellVAlignDefault)

// Toggles visible cell borders: checked when every selected cell has them, so executing
// removes them; otherwise adds them to all.
class TrvActionTableCellBorder : public TrvActionTableMultiCellAttributes
{
    Q_OBJECT

public:
    explicit TrvActionTableCellBorder(QObject *owner = nullptr);
    bool ExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;
    bool CanExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;
    bool ProcessCell(platform::RichTable &table, bool first, int row, int col, Op op) override;

    virtual bool HasBorders(const platform::RVBooleanRect &visible) const = 0;
    virtual void SetBorders(platform::RVBooleanRect &visible, bool value) const = 0;

protected:
    bool m_result = false;
};

#define OFFICE_BORDER_COMMAND(Name)                                                                \
    class Name final : public TrvActionTableCellBorder                                             \
    {                                                                                              \
    public:                                                                                        \
        explicit Name(QObject *owner = nullptr);                                                   \
        bool HasBorders(const platform::RVBooleanRect &visible) const override;                    \
        void SetBorders(platform::RVBooleanRect &visible, bool value) const override;              \
    };

OFFICE_BORDER_COMMAND(TrvActionTableCellLeftBorder)
OFFICE_BORDER_COMMAND(TrvActionTableCellRightBorder)
OFFICE_BORDER_COMMAND(TrvActionTableCellTopBorder)
OFFICE_BORDER_COMMAND(TrvActionTableCellBottomBorder)
OFFICE_BORDER_COMMAND(TrvActionTableCellAllBorders)

// Removes every border of the selected cells, whatever the table's cell border width.
class TrvActionTableCellNoBorders final : public TrvActionTableCellBorder
{
    Q_OBJECT
public:
    explicit TrvActionTableCellNoBorders(QObject *owner = nullptr);
    bool ExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;
    bool CanExecuteOnTable(platform::RichEditor &editor, platform::RichTable &table) override;
    bool HasBorders(const platform::RVBooleanRect &visible) const override;
    void SetBorders(platform::RVBooleanRect &visible, bool value) const override;
};

// Shows or hides the grid lines of invisible borders in every editor of the program.
class TrvActionTableGrid final : public TrvCustomAction
{
    Q_OBJECT
public:
    explicit TrvActionTableGrid(QObject *owner = nullptr);
    bool HandlesTarget(QObject *target) override;
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

#undef OFFICE_TABLE_COMMAND
#undef OFFICE_TABLE_COMMAND2
#undef OFFICE_VALIGN_COMMAND
#undef OFFICE_BORDER_COMMAND

} // namespace office
