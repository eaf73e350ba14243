#include "editor/commands/RVActionTable.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionHelpers.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TfrmRVItemProp.h"
#include "platform/editorpack/TfrmRVSplit.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextTable>

namespace office {

using platform::RichEditor;
using platform::RichTable;
using platform::TableSelection;

namespace {

constexpr int kUndoTableChange = 13;
constexpr int kAddRowsCaption = 584;
constexpr int kAddRowsLabel = 585;

// Group mode for the changes of one command, left also when the work raises.
class UndoGroup final
{
public:
    explicit UndoGroup(RichEditor &editor)
        : m_editor(editor)
    {
        m_editor.beginUndoGroup(kUndoTableChange);
        m_editor.setUndoGroupMode(true);
    }
    ~UndoGroup() { m_editor.setUndoGroupMode(false); }
    UndoGroup(const UndoGroup &) = delete;
    UndoGroup &operator=(const UndoGroup &) = delete;

private:
    RichEditor &m_editor;
};

bool bounds(const RichTable &table, TableSelection &block)
{
    return table.selectionBounds(true, block);
}

bool spansAllRows(const RichTable &table, const TableSelection &b)
{
    return b.TopRow == 0 && b.RowSpan >= table.table()->rows();
}

bool spansAllColumns(const RichTable &table, const TableSelection &b)
{
    return b.LeftColumn == 0 && b.ColumnSpan >= table.table()->columns();
}

// Removes the whole table item, the paragraphs around it kept apart; the item is gone, so
// nothing is reported in place.
bool deleteWholeTable(RichTable &table)
{
    table.deleteTable();
    return false;
}

// The selection (or the cell being edited) is exactly one cell, a merged one counting as one.
bool isOneCell(RichEditor &editor, const RichTable &table)
{
    TableSelection block;
    if (!bounds(table, block))
        return false;
    const auto [rows, columns]
        = editor.richDocument().cellSpan(table.table(), block.TopRow, block.LeftColumn);
    return rows == block.RowSpan && columns == block.ColumnSpan;
}

} // namespace

TrvActionTableCell::TrvActionTableCell(QObject *owner)
    : TrvAction(owner)
{}

void TrvActionTableCell::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    const RichTable::AtCaret at = RichTable::atCaret(*editor);
    if (!at.table || !at.holder || at.itemNo < 0)
        return;
    const platform::DocumentPart part = at.holder->part();
    editor->beginItemModify(part, at.itemNo);
    RichTable table(*editor, at.table);
    if (ExecuteOnTable(*editor, table)) {
        editor->endItemModify(part, at.itemNo);
        editor->reportChange();
    }
}

void TrvActionTableCell::UpdateTarget(QObject *target)
{
    bool enabled = false;
    try {
        RichEditor *editor = GetTargetEditor(target);
        if (CanActOn(editor)) {
            const RichTable::AtCaret at = RichTable::atCaret(*editor);
            if (at.table) {
                RichTable table(*editor, at.table);
                enabled = CanExecuteOnTable(*editor, table);
            }
        }
    } catch (const std::exception &) {
        enabled = false;
    }
    setEnabled(enabled);
}

bool TrvActionTableRCBase::CanExecuteOnTable(RichEditor &, RichTable &table)
{
    TableSelection block;
    return bounds(table, block);
}

// Rows and columns.

TrvActionTableInsertRowsAbove::TrvActionTableInsertRowsAbove(QObject *owner)
    : TrvActionTableRCBase(owner)
{
    MessageNumber = 112;
    Localize();
}

bool TrvActionTableInsertRowsAbove::ExecuteOnTable(RichEditor &, RichTable &table)
{
    table.insertRowsAbove(1);
    return true;
}

TrvActionTableInsertRowsBelow::TrvActionTableInsertRowsBelow(QObject *owner)
    : TrvActionTableRCBase(owner)
{
    MessageNumber = 114;
    Localize();
}

bool TrvActionTableInsertRowsBelow::ExecuteOnTable(RichEditor &, RichTable &table)
{
    int count = 1;
    if (AllowMultiple) {
        TableSelection block;
        if (!bounds(table, block))
            return false;
        if (block.TopRow + block.RowSpan == table.table()->rows()
            && !InputInteger(
                platform::RvaText(kAddRowsCaption), platform::RvaText(kAddRowsLabel), count))
            return false;
    }
    if (count < 1)
        return false;
    table.insertRowsBelow(count);
    return true;
}

TrvActionTableInsertColLeft::TrvActionTableInsertColLeft(QObject *owner)
    : TrvActionTableRCBase(owner)
{
    MessageNumber = 116;
    Localize();
}

bool TrvActionTableInsertColLeft::ExecuteOnTable(RichEditor &, RichTable &table)
{
    table.insertColumnsLeft(1);
    return true;
}

TrvActionTableInsertColRight::TrvActionTableInsertColRight(QObject *owner)
    : TrvActionTableRCBase(owner)
{
    MessageNumber = 118;
    Localize();
}

bool TrvActionTableInsertColRight::ExecuteOnTable(RichEditor &, RichTable &table)
{
    table.insertColumnsRight(1);
    return true;
}

TrvActionTableDeleteRows::TrvActionTableDeleteRows(QObject *owner)
    : TrvActionTableRCBase(owner)
{
    MessageNumber = 120;
    Localize();
}

bool TrvActionTableDeleteRows::ExecuteOnTable(RichEditor &editor, RichTable &table)
{
    TableSelection block;
    if (bounds(table, block) && spansAllRows(table, block))
        return deleteWholeTable(table);
    UndoGroup group(editor);
    table.deleteSelectedRows();
    table.deleteEmptyRowsAndColumns();
    return true;
}

TrvActionTableDeleteCols::TrvActionTableDeleteCols(QObject *owner)
    : TrvActionTableRCBase(owner)
{
    MessageNumber = 122;
    Localize();
}

bool TrvActionTableDeleteCols::ExecuteOnTable(RichEditor &editor, RichTable &table)
{
    TableSelection block;
    if (bounds(table, block) && spansAllColumns(table, block))
        return deleteWholeTable(table);
    UndoGroup group(editor);
    table.deleteSelectedColumns();
    table.deleteEmptyRowsAndColumns();
    return true;
}

TrvActionTableDeleteTable::TrvActionTableDeleteTable(QObject *owner)
    : TrvActionTableCell(owner)
{
    MessageNumber = 124;
    Localize();
}

bool TrvActionTableDeleteTable::ExecuteOnTable(RichEditor &, RichTable &table)
{
    return deleteWholeTable(table);
}

bool TrvActionTableDeleteTable::CanExecuteOnTable(RichEditor &, RichTable &)
{
    return true;
}

// Merging and splitting.

TrvActionTableMergeCells::TrvActionTableMergeCells(QObject *owner)
    : TrvActionTableCell(owner)
{
    MessageNumber = 126;
    Localize();
}

bool TrvActionTableMergeCells::ExecuteOnTable(RichEditor &editor, RichTable &table)
{
    UndoGroup group(editor);
    // The merge selects the merged cell where the emptied rows and columns leave it; the
    // block's old place may be past the narrower table.
    table.mergeSelectedCells(true);
    table.deleteEmptyRowsAndColumns();
    return true;
}

bool TrvActionTableMergeCells::CanExecuteOnTable(RichEditor &, RichTable &table)
{
    return table.canMergeSelectedCells(true);
}

TrvActionTableSplitCells::TrvActionTableSplitCells(QObject *owner)
    : TrvActionTableCell(owner)
{
    MessageNumber = 128;
    Localize();
}

bool TrvActionTableSplitCells::ExecuteOnTable(RichEditor &editor, RichTable &table)
{
    platform::TfrmRVSplit form(QApplication::activeWindow());
    const bool rows = SelectionHasRowSpan(editor, table.table());
    const bool columns = SelectionHasColSpan(editor, table.table());
    form.cbUnmergeRows->setEnabled(rows);
    form.cbUnmergeRows->setChecked(rows);
    form.cbUnmergeCols->setEnabled(columns);
    form.cbUnmergeCols->setChecked(columns);
    form.rbUnmerge->setEnabled(rows || columns);
    form.cbMerge->setEnabled(table.canMergeSelectedCells(true));
    if (form.exec() != QDialog::Accepted)
        return false;
    UndoGroup group(editor);
    if (form.rbSplit->isChecked()) {
        if (form.cbMerge->isEnabled() && form.cbMerge->isChecked())
            table.mergeSelectedCells(true);
        const bool oneCell = isOneCell(editor, table);
        if (form.seColumns->value() > 1)
            table.splitSelectedCellsVertically(form.seColumns->value());
        if (form.seRows->value() > 1)
            table.splitSelectedCellsHorizontally(form.seRows->value());
        table.deleteEmptyRowsAndColumns();
        // A split cell keeps its text in its first part; the parts it made are what the next
        // command (delete a column, type) is for, not the whole block of every column.
        if (oneCell)
            table.selectSplitOffParts();
    } else {
        table.unmergeSelectedCells(form.cbUnmergeRows->isChecked(),
                                   form.cbUnmergeCols->isChecked());
    }
    return true;
}

bool TrvActionTableSplitCells::CanExecuteOnTable(RichEditor &editor, RichTable &table)
{
    return isOneCell(editor, table) || table.canMergeSelectedCells(true);
}

// Selection.

TrvActionTableSelectTable::TrvActionTableSelectTable(QObject *owner)
    : TrvActionTableCell(owner)
{
    MessageNumber = 130;
    Localize();
    setShortcut(QKeySequence(Qt::ALT | Qt::Key_Clear));
}

bool TrvActionTableSelectTable::ExecuteOnTable(RichEditor &, RichTable &table)
{
    table.selectRows(0, table.table()->rows());
    return false;
}

bool TrvActionTableSelectTable::CanExecuteOnTable(RichEditor &, RichTable &)
{
    return true;
}

TrvActionTableSelectRows::TrvActionTableSelectRows(QObject *owner)
    : TrvActionTableRCBase(owner)
{
    MessageNumber = 132;
    Localize();
}

bool TrvActionTableSelectRows::ExecuteOnTable(RichEditor &, RichTable &table)
{
    TableSelection block;
    if (bounds(table, block))
        table.selectRows(block.TopRow, block.RowSpan);
    return false;
}

TrvActionTableSelectCols::TrvActionTableSelectCols(QObject *owner)
    : TrvActionTableRCBase(owner)
{
    MessageNumber = 134;
    Localize();
}

bool TrvActionTableSelectCols::ExecuteOnTable(RichEditor &, RichTable &table)
{
    TableSelection block;
    if (bounds(table, block))
        table.selectColumns(block.LeftColumn, block.ColumnSpan);
    return false;
}

TrvActionTableSelectCell::TrvActionTableSelectCell(QObject *owner)
    : TrvActionTableCell(owner)
{
    MessageNumber = 136;
    Localize();
}

namespace {

// The cell of the table being edited (no block selected); false when there is none.
bool editedCell(RichEditor &editor, const RichTable &table, int &row, int &column)
{
    if (editor.hasCellBlockSelection())
        return false;
    for (platform::RichEditorLink *link = &editor.caretEditor(); link;
         link = link->parentEditor()) {
        const platform::DocumentPart p = link->part();
        if (p.table == table.table()) {
            row = p.row;
            column = p.column;
            return true;
        }
    }
    return false;
}

} // namespace

bool TrvActionTableSelectCell::ExecuteOnTable(RichEditor &editor, RichTable &table)
{
    int row = 0;
    int column = 0;
    if (editedCell(editor, table, row, column))
        table.selectCell(row, column);
    return false;
}

bool TrvActionTableSelectCell::CanExecuteOnTable(RichEditor &editor, RichTable &table)
{
    int row = 0;
    int column = 0;
    return editedCell(editor, table, row, column);
}

// Table properties.

TrvActionTableProperties::TrvActionTableProperties(QObject *owner)
    : TrvActionTableCell(owner)
{
    MessageNumber = 146;
    Localize();
}

bool TrvActionTableProperties::ExecuteOnTable(RichEditor &editor, RichTable &)
{
    platform::TfrmRVItemProp form(QApplication::activeWindow());
    if (TRvColorDialog *colors = RVA_Settings().ColorDialog)
        form.SetColorDialog(&colors->Dialog);
    if (!form.SetItem(editor))
        return false;
    form.BackgroundGraphicFilter = BackgroundGraphicFilter;
    if (form.exec() != QDialog::Accepted)
        return false;
    UndoGroup group(editor);
    form.ApplyToEditor(editor);
    return true;
}

bool TrvActionTableProperties::CanExecuteOnTable(RichEditor &, RichTable &)
{
    return true;
}

// Cell attributes.

bool TrvActionTableMultiCellAttributes::ProcessCell(RichTable &, bool, int, int, Op)
{
    return true;
}

void TrvActionTableMultiCellAttributes::ForEachSelectedCell(RichTable &table, Op op)
{
    TableSelection block;
    if (!bounds(table, block))
        return;
    bool first = true;
    for (int r = block.TopRow; r < block.TopRow + block.RowSpan; ++r)
        for (int c = block.LeftColumn; c < block.LeftColumn + block.ColumnSpan; ++c) {
            const QTextTableCell cell = table.table()->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            const bool goOn = ProcessCell(table, first, r, c, op);
            first = false;
            if (!goOn)
                return;
        }
}

TrvActionTableCellVAlign::TrvActionTableCellVAlign(QObject *owner,
                                                   platform::CellVAlign value,
                                                   std::int16_t message)
    : TrvActionTableMultiCellAttributes(owner)
    , m_value(value)
{
    setCheckable(true);
    MessageNumber = message;
    Localize();
}

bool TrvActionTableCellVAlign::ExecuteOnTable(RichEditor &editor, RichTable &table)
{
    UndoGroup group(editor);
    ForEachSelectedCell(table, opSet);
    return true;
}

bool TrvActionTableCellVAlign::CanExecuteOnTable(RichEditor &, RichTable &table)
{
    TableSelection block;
    if (!bounds(table, block))
        return false;
    m_result = true;
    ForEachSelectedCell(table, opTest);
    setChecked(m_result);
    return true;
}

bool TrvActionTableCellVAlign::ProcessCell(RichTable &table, bool, int row, int col, Op op)
{
    if (op == opTest) {
        m_result = table.editor().richDocument().cellProperties(table.table(), row, col).VAlign
                   == m_value;
        return m_result;
    }
    table.changeCell(row, col, [this](platform::CellProperties &p) { p.VAlign = m_value; });
    return true;
}

TrvActionTableCellVAlignTop::TrvActionTableCellVAlignTop(QObject *owner)
    : TrvActionTableCellVAlign(owner, platform::CellVAlign::Top, 138)
{}
TrvActionTableCellVAlignMiddle::TrvActionTableCellVAlignMiddle(QObject *owner)
    : TrvActionTableCellVAlign(owner, platform::CellVAlign::Middle, 140)
{}
TrvActionTableCellVAlignBottom::TrvActionTableCellVAlignBottom(QObject *owner)
    : TrvActionTableCellVAlign(owner, platform::CellVAlign::Bottom, 142)
{}
TrvActionTableCellVAlignDefault::TrvActionTableCellVAlignDefault(QObject *owner)
    : TrvActionTableCellVAlign(owner, platform::CellVAlign::Default, 144)
{}

// Borders.

TrvActionTableCellBorder::TrvActionTableCellBorder(QObject *owner)
    : TrvActionTableMultiCellAttributes(owner)
{
    setCheckable(true);
}

bool TrvActionTableCellBorder::ExecuteOnTable(RichEditor &editor, RichTable &table)
{
    UndoGroup group(editor);
    ForEachSelectedCell(table, isChecked() ? opClear : opSet);
    return true;
}

bool TrvActionTableCellBorder::CanExecuteOnTable(RichEditor &editor, RichTable &table)
{
    TableSelection block;
    if (editor.richDocument().tableProperties(table.table()).CellBorderWidth == 0
        || !bounds(table, block)) {
        setChecked(false);
        return false;
    }
    m_result = true;
    ForEachSelectedCell(table, opTest);
    setChecked(m_result);
    return true;
}

bool TrvActionTableCellBorder::ProcessCell(RichTable &table, bool, int row, int col, Op op)
{
    if (op == opTest) {
        m_result = HasBorders(
            table.editor().richDocument().cellProperties(table.table(), row, col).VisibleBorders);
        return m_result;
    }
    table.changeCell(row, col, [this, op](platform::CellProperties &p) {
        SetBorders(p.VisibleBorders, op == opSet);
    });
    return true;
}

TrvActionTableCellLeftBorder::TrvActionTableCellLeftBorder(QObject *owner)
    : TrvActionTableCellBorder(owner)
{
    MessageNumber = 150;
    Localize();
}
bool TrvActionTableCellLeftBorder::HasBorders(const platform::RVBooleanRect &v) const
{
    return v.Left;
}
void TrvActionTableCellLeftBorder::SetBorders(platform::RVBooleanRect &v, bool value) const
{
    v.Left = value;
}

TrvActionTableCellRightBorder::TrvActionTableCellRightBorder(QObject *owner)
    : TrvActionTableCellBorder(owner)
{
    MessageNumber = 152;
    Localize();
}
bool TrvActionTableCellRightBorder::HasBorders(const platform::RVBooleanRect &v) const
{
    return v.Right;
}
void TrvActionTableCellRightBorder::SetBorders(platform::RVBooleanRect &v, bool value) const
{
    v.Right = value;
}

TrvActionTableCellTopBorder::TrvActionTableCellTopBorder(QObject *owner)
    : TrvActionTableCellBorder(owner)
{
    MessageNumber = 154;
    Localize();
}
bool TrvActionTableCellTopBorder::HasBorders(const platform::RVBooleanRect &v) const
{
    return v.Top;
}
void TrvActionTableCellTopBorder::SetBorders(platform::RVBooleanRect &v, bool value) const
{
    v.Top = value;
}

TrvActionTableCellBottomBorder::TrvActionTableCellBottomBorder(QObject *owner)
    : TrvActionTableCellBorder(owner)
{
    MessageNumber = 156;
    Localize();
}
bool TrvActionTableCellBottomBorder::HasBorders(const platform::RVBooleanRect &v) const
{
    return v.Bottom;
}
void TrvActionTableCellBottomBorder::SetBorders(platform::RVBooleanRect &v, bool value) const
{
    v.Bottom = value;
}

TrvActionTableCellAllBorders::TrvActionTableCellAllBorders(QObject *owner)
    : TrvActionTableCellBorder(owner)
{
    MessageNumber = 158;
    Localize();
}
bool TrvActionTableCellAllBorders::HasBorders(const platform::RVBooleanRect &v) const
{
    return v.Left && v.Top && v.Right && v.Bottom;
}
void TrvActionTableCellAllBorders::SetBorders(platform::RVBooleanRect &v, bool value) const
{
    v = {value, value, value, value};
}

TrvActionTableCellNoBorders::TrvActionTableCellNoBorders(QObject *owner)
    : TrvActionTableCellBorder(owner)
{
    setCheckable(false);
    MessageNumber = 160;
    Localize();
}

bool TrvActionTableCellNoBorders::ExecuteOnTable(RichEditor &editor, RichTable &table)
{
    UndoGroup group(editor);
    ForEachSelectedCell(table, opClear);
    return true;
}

bool TrvActionTableCellNoBorders::CanExecuteOnTable(RichEditor &, RichTable &table)
{
    TableSelection block;
    return bounds(table, block);
}

bool TrvActionTableCellNoBorders::HasBorders(const platform::RVBooleanRect &v) const
{
    return !v.Left && !v.Top && !v.Right && !v.Bottom;
}

void TrvActionTableCellNoBorders::SetBorders(platform::RVBooleanRect &v, bool) const
{
    v = {false, false, false, false};
}

// Grid lines.

TrvActionTableGrid::TrvActionTableGrid(QObject *owner)
    : TrvCustomAction(owner)
{
    setCheckable(true);
    MessageNumber = 148;
    Localize();
}

bool TrvActionTableGrid::HandlesTarget(QObject *)
{
    return true;
}

void TrvActionTableGrid::UpdateTarget(QObject *)
{
    setEnabled(!Disabled);
    setChecked(RichEditor::gridLineStyle() != Qt::NoPen);
}

void TrvActionTableGrid::ExecuteTarget(QObject *)
{
    RichEditor::setGridLineStyle(RichEditor::gridLineStyle() != Qt::NoPen
                                     ? Qt::NoPen
                                     : qtPen(RVA_Settings().TableGridStyle));
    RefreshAllRichViews();
}

} // namespace office
