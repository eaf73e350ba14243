/*
 * Inserts new tables into the editor, with the size taken from a modal dialog or from a pop-up
 * size picker. Both ways build a TRVNewTable, fill it in ApplyTableProperties and hand it to
 * insert, which settles the cell widths, calls OnInserting, adds the table and moves the caret
 * into its first cell. The dialog finishes within ExecuteTarget, whereas the picker reports later
 * through a callback, so the action keeps the picker and its editor in members between the two
 * calls.
 */
#include "editor/commands/RVActionInsertTable.h"

#include "core/TextUtilsUi.h"
#include "editor/commands/RVAControlPanel.h"
#include "editor/longtext/SetupDlg.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TfrmInsTable.h"
#include "platform/richtext/RichTable.h"

#include <QApplication>
#include <QTextTable>

namespace office {

using platform::RichEditor;

namespace {

constexpr int kCancelCaption = 205;

// Only the high bit means that the key is held down; the remaining bits of the state byte are
// ignored.
bool keyDown(const core::KeyboardState &state, int vk)
{
    return (state[static_cast<std::size_t>(vk)] & 0x80) != 0;
}

} // namespace

// One width per cell, all 0 at first: 2 rows by 3 columns give 6 entries. Negative counts are
// taken as 0 here, since they would otherwise turn into a huge size, but Rows and Columns keep the
// numbers as given.
TRVNewTable::TRVNewTable(int rows, int columns)
    : CellBestWidths(static_cast<std::size_t>(std::max(rows, 0) * std::max(columns, 0)), 0)
    , m_rows(rows)
    , m_columns(columns)
{}

// Reads the keyboard at the moment of the call, not as it was when the command was started.
unsigned GetModifierKeys()
{
    const core::KeyboardState state = core::GetKeyboardState();
    unsigned keys = 0;
    if (keyDown(state, core::VK_SHIFT))
        keys |= mkShift;
    if (keyDown(state, core::VK_MENU))
        keys |= mkAlt;
    if (keyDown(state, core::VK_CONTROL))
        keys |= mkCtrl;
    return keys;
}

// Sets only the fields listed; options, rule widths and the heading row count, among others, keep
// their values. As BestWidth is not 0, FitCellWidths leaves such a table's cell widths alone.
void SetDefaultTableLook(platform::TableProperties &table)
{
    table.BestWidth = -100;
    table.Color = platform::clNone;
    table.BorderWidth = 0;
    table.BorderColor = platform::clWindowText;
    table.BorderLightColor = platform::clBtnHighlight;
    table.BorderStyle = platform::TableBorderStyle::Color;
    table.BorderVSpacing = 2;
    table.BorderHSpacing = 2;
    table.CellBorderWidth = 1;
    table.CellBorderColor = platform::clWindowText;
    table.CellBorderLightColor = platform::clBtnHighlight;
    table.CellPadding = 1;
    table.CellBorderStyle = platform::TableBorderStyle::Color;
    table.VRuleColor = platform::clWindowText;
    table.HRuleColor = platform::clWindowText;
    table.CellVSpacing = 1;
    table.CellHSpacing = 1;
}

TrvActionInsertTable::TrvActionInsertTable(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 110;
    Localize();
}

// The picker has no parent and does not delete itself on close, so the action has to dispose of
// it. The callback is cleared first because it captures this, and deleteLater lets the picker
// outlive the action for a while.
TrvActionInsertTable::~TrvActionInsertTable()
{
    if (m_picker) {
        m_picker->SetCloseCallback(nullptr);
        m_picker->deleteLater();
    }
}

void TrvActionInsertTable::UpdateTarget(QObject *target)
{
    RichEditor *editor = GetTargetEditor(target);
    setEnabled(CanActOn(editor) && !editor->hasCellBlockSelection());
}

// Must run before insert, because FitCellWidths calculates with the border widths chosen here. The
// order inside matters too: the action's fields first, then the stored setting, then the Ctrl key.
void TrvActionInsertTable::ApplyTableProperties(TRVNewTable &table, int bestWidth) const
{
    platform::TableProperties &p = table.Properties;
    p.BestWidth = bestWidth;
    p.Options = TableOptions;
    p.PrintOptions = TablePrintOptions;
    p.Color = Color;
    p.BorderWidth = BorderWidth;
    p.BorderColor = BorderColor;
    p.BorderLightColor = BorderLightColor;
    p.BorderStyle = BorderStyle;
    p.BorderVSpacing = BorderVSpacing;
    p.BorderHSpacing = BorderHSpacing;
    p.CellBorderWidth = CellBorderWidth;
    p.CellBorderColor = CellBorderColor;
    p.CellBorderLightColor = CellBorderLightColor;
    p.CellPadding = CellPadding;
    p.CellBorderStyle = CellBorderStyle;
    p.VRuleWidth = VRuleWidth;
    p.VRuleColor = VRuleColor;
    p.HRuleWidth = HRuleWidth;
    p.HRuleColor = HRuleColor;
    p.CellVSpacing = CellVSpacing;
    p.CellHSpacing = CellHSpacing;
    p.VOutermostRule = VOutermostRule;
    p.HOutermostRule = HOutermostRule;
    p.HeadingRowCount = HeadingRowCount;
    // The setting decides the cell border, 0 or 1, whatever was copied above; the outer
    // BorderWidth is kept unless tables are to be borderless.
    if (ReadTablesBorderless(SettingsKeyPrefix)) {
        p.BorderWidth = 0;
        p.CellBorderWidth = 0;
    } else {
        p.CellBorderWidth = 1;
    }
    // Ctrl held down when the dialog has been accepted or a size picked makes this one table
    // borderless, without touching the setting.
    if (GetModifierKeys() & mkCtrl) {
        p.BorderWidth = 0;
        p.CellBorderWidth = 0;
    }
    const int width = ReadDefaultColWidth(SettingsKeyPrefix);
    std::fill(table.CellBestWidths.begin(), table.CellBestWidths.end(), width);
}

void TrvActionInsertTable::FitCellWidths(TRVNewTable &table, int availableWidth)
{
    const platform::TableProperties &p = table.Properties;
    const int c = table.Columns();
    // Only a table with BestWidth 0 is fitted; otherwise the default column width stays. The
    // column check also prevents a division by zero.
    if (p.BestWidth != 0 || c < 1)
        return;
    // Takes off the gaps between columns, the outer border with its spacing, and two borders per
    // cell, then shares out the rest. For 600 available, 3 columns, cell spacing 1, border 0 with
    // spacing 2 and cell border 1: (600 - 2 - 4 - 6) / 3 = 196.
    const int w = (availableWidth - (c - 1) * p.CellHSpacing
                   - 2 * (p.BorderWidth + p.BorderHSpacing) - c * 2 * p.CellBorderWidth)
                  / c;
    std::fill(table.CellBestWidths.begin(), table.CellBestWidths.end(), w);
}

void TrvActionInsertTable::insert(RichEditor &editor, TRVNewTable &table)
{
    // Widths are settled before OnInserting, so the handler gets the finished description while
    // the document is still untouched.
    FitCellWidths(table, editor.pageTextWidth() - 10);
    if (OnInserting)
        OnInserting(this, table);
    // The table and its cells' widths undo as one step.
    QTextTable *inserted = nullptr;
    {
        const RichEditor::EditStep step(editor);
        inserted
            = editor.insertTableItem(table.Rows(), table.Columns(), table.Properties, ItemText);
        if (inserted)
            platform::RichTable(editor, inserted).setCellBestWidths(table.CellBestWidths);
    }
    // The caret moves after the edit step has closed, and stays where it was if no table was
    // inserted.
    if (inserted)
        editor.setTextCursor(inserted->cellAt(0, 0).firstCursorPosition());
}

void TrvActionInsertTable::ExecuteTarget(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    platform::TfrmInsTable form(QApplication::activeWindow());
    form.Init(RowCount, ColCount, BestWidth);
    if (form.exec() != QDialog::Accepted)
        return;
    // Remembered values become the start values of the next dialog, and BestWidth also applies to
    // tables from the picker. Otherwise the entries count for this table only.
    if (form.Remember()) {
        BestWidth = form.BestWidth();
        RowCount = form.RowCount();
        ColCount = form.ColCount();
    }
    TRVNewTable table(form.RowCount(), form.ColCount());
    ApplyTableProperties(table, form.BestWidth());
    insert(*editor, table);
}

void TrvActionInsertTable::ShowTableSizeDialog(RichEditor &editor, const QPoint &screenPoint)
{
    // Refreshes the enabled state for this very editor, as it may still reflect an earlier target.
    UpdateTarget(&editor);
    if (!isEnabled())
        return;
    if (m_picker) {
        // A picker left from an earlier call is dropped without its callback, so it cannot report
        // a size for the editor set below.
        m_picker->SetCloseCallback(nullptr);
        m_picker->deleteLater();
    }
    m_pickerEditor = GetTargetEditor(&editor);
    auto *picker = new platform::TfrmRVTableSize(nullptr);
    // TableSizeDialogClosed disposes of the picker itself, so closing must not delete it as well.
    picker->setAttribute(Qt::WA_DeleteOnClose, false);
    // The German table's character set: ANSI.
    picker->Init(platform::RvaText(kCancelCaption), RVA_Settings().DialogFontName, 0);
    picker->SetCloseCallback([this](bool cancelled, int row, int column) {
        TableSizeDialogClosed(cancelled, row, column);
    });
    m_picker = picker;
    picker->ShowAt(screenPoint);
}

void TrvActionInsertTable::TableSizeDialogClosed(bool cancelled, int row, int column)
{
    // Row and column count from 0, so picking (2, 3) inserts 3 rows by 4 columns. Negative values
    // insert nothing, like a cancel.
    if (!cancelled && m_pickerEditor && row >= 0 && column >= 0) {
        TRVNewTable table(row + 1, column + 1);
        ApplyTableProperties(table, BestWidth);
        insert(*m_pickerEditor, table);
    }
    // The picker is still handling the event that closed it.
    if (m_picker)
        m_picker->deleteLater();
    m_picker = nullptr;
    m_pickerEditor = nullptr;
    // Called after a cancel too, and last, when the members are already cleared, so a handler can
    // open a new picker.
    if (OnCloseTableSizeDialog)
        OnCloseTableSizeDialog(this);
}

} // namespace office
