#pragma once

#include "editor/commands/RVActions.h"
#include "platform/editorpack/TfrmRVTableSize.h"
#include "platform/richtext/RichDocument.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace office {

// A table made for insertion and not yet in a document: its size, look and the best width of
// each cell (row by row).
struct TRVNewTable
{
    TRVNewTable(int rows, int columns);

    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    platform::TableProperties Properties;
    std::vector<int> CellBestWidths;

private:
    int m_rows;
    int m_columns;
};

// Table option bits as the component numbers them.
constexpr unsigned rvtoEditing = 0x01;
constexpr unsigned rvtoRowSizing = 0x02;
constexpr unsigned rvtoColSizing = 0x04;
constexpr unsigned rvtoRowSelect = 0x08;
constexpr unsigned rvtoColSelect = 0x10;
constexpr unsigned rvtoHalftoneBorders = 0x01;
constexpr unsigned rvtoRowsSplit = 0x02;

// Modifier key bits of GetModifierKeys.
constexpr unsigned mkShift = 0x1;
constexpr unsigned mkAlt = 0x2;
constexpr unsigned mkCtrl = 0x4;
// The modifier keys down now (the suite's keyboard state).
unsigned GetModifierKeys();

// Gives a table made elsewhere (a spreadsheet import) the system's look; its options, rules
// and heading rows stay, the user's table settings are not consulted.
void SetDefaultTableLook(platform::TableProperties &table);

// Inserts a new table with the system's look: through the pack's table dialog, or through the
// size picker that the toolbar's quick-insert button opens. Two user settings (read with the
// prefix of the editor kind) decide whether cells get borders and how wide columns start;
// holding Ctrl gives a table without borders.
class TrvActionInsertTable final : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionInsertTable(QObject *owner = nullptr);
    // A picker still open forgets this command first.
    ~TrvActionInsertTable() override;

    int RowCount = 2;
    int ColCount = 2;
    unsigned TableOptions
        = rvtoEditing | rvtoRowSizing | rvtoColSizing | rvtoRowSelect | rvtoColSelect;
    unsigned TablePrintOptions = rvtoHalftoneBorders | rvtoRowsSplit;
    int BestWidth = -100;
    platform::TColor Color = platform::clNone;
    int HeadingRowCount = 0;
    int BorderWidth = 0;
    platform::TColor BorderColor = platform::clWindowText;
    platform::TColor BorderLightColor = platform::clBtnHighlight;
    platform::TableBorderStyle BorderStyle = platform::TableBorderStyle::Color;
    int BorderVSpacing = 2;
    int BorderHSpacing = 2;
    int CellBorderWidth = 1;
    platform::TColor CellBorderColor = platform::clWindowText;
    platform::TColor CellBorderLightColor = platform::clBtnHighlight;
    int CellPadding = 1;
    platform::TableBorderStyle CellBorderStyle = platform::TableBorderStyle::Color;
    int VRuleWidth = 0;
    int HRuleWidth = 0;
    platform::TColor VRuleColor = platform::clWindowText;
    platform::TColor HRuleColor = platform::clWindowText;
    int CellVSpacing = 1;
    int CellHSpacing = 1;
    bool VOutermostRule = false;
    bool HOutermostRule = false;
    std::string ItemText;
    std::function<void(QObject *sender, TRVNewTable &table)> OnInserting;
    std::function<void(QObject *sender)> OnCloseTableSizeDialog;
    // Put in front of the settings keys; the default long-text editor sets it while it lives.
    std::string SettingsKeyPrefix;

    void ExecuteTarget(QObject *target) override;
    void UpdateTarget(QObject *target) override;

    void ApplyTableProperties(TRVNewTable &table, int bestWidth) const;
    static void FitCellWidths(TRVNewTable &table, int availableWidth);
    // Opens the size picker for the editor at a screen point; nothing when disabled.
    void ShowTableSizeDialog(platform::RichEditor &editor, const QPoint &screenPoint);
    platform::TfrmRVTableSize *TableSizeDialog() const { return m_picker; }

private:
    void TableSizeDialogClosed(bool cancelled, int row, int column);
    // Fits, announces and inserts the table at the editor's caret; the caret goes into its
    // first cell.
    void insert(platform::RichEditor &editor, TRVNewTable &table);

    QPointer<platform::RichEditor> m_pickerEditor;
    QPointer<platform::TfrmRVTableSize> m_picker;
};

} // namespace office
