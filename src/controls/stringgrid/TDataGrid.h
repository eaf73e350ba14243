#pragma once

#include "controls/stringgrid/DataGridColumns.h"
#include "controls/stringgrid/InplaceEditors.h"
#include "controls/stringgrid/T_StringGrid.h"

#include <memory>
#include <string>
#include <vector>

namespace widgets {

enum TDataGridOption : unsigned {
    dgoAppendRow = 1u << 0,
    dgoInsertRow = 1u << 1,
    dgoDeleteRow = 1u << 2
};

class TDataGrid;

using TBeforeSetcellEvent = std::function<void(
    TDataGrid &sender, int col, int row, std::string &value, const std::string &fieldName)>;

// The string grid with typed columns found by field name. The program uses it without a
// window, as an in-memory table (CreateHeadless): columns defined in code, rows written and
// read by field name. Its editing and painting on forms come with the string grids' editors.
class TDataGrid : public T_StringGrid
{
    Q_OBJECT

public:
    static constexpr int kDefaultRowHeight = 17;

    // Makes the grid's column collection; a derived grid passes its own.
    using ColumnsFactory = std::function<std::unique_ptr<TDataGridColumns>(TDataGrid &grid)>;

    explicit TDataGrid(QWidget *parent = nullptr);
    ~TDataGrid() override;

    // A grid without owner that never gets a window, never paints and never fits or edits.
    static std::unique_ptr<TDataGrid> CreateHeadless();

    // The typed columns, as many as ColCount.
    TDataGridColumns &Columns() { return *m_columns; }
    unsigned DataGridOptions() const { return m_dataGridOptions; }
    void setDataGridOptions(unsigned options) { m_dataGridOptions = options; }
    int RowCountMin() const { return m_rowCountMin; }
    void setRowCountMin(int count);
    int SelectedIndex() const { return CurrentCol(); }
    void setSelectedIndex(int col) { setCurrentCol(col); }
    int MaxSecondHeight() const { return m_maxSecondHeight; }
    // Clamped to 50..100.
    void setMaxSecondHeight(int height);
    bool FullColumnsStreaming() const { return m_fullColumnsStreaming; }
    void setFullColumnsStreaming(bool on) { m_fullColumnsStreaming = on; }
    // "<size> <factor>": scales every column, title and second-line font and the row height.
    void setAdjustGrid(const std::string &text);
    const std::string &AdjustGridText() const { return m_adjustGrid; }
    void setGlobalFontName(const std::string &name);
    std::vector<int> &Bookmarks() { return m_bookmarks; }

    void BeginUpdate();
    void EndUpdate(bool recalc);
    bool DataGridUpdating() const { return m_dataGridUpdating; }
    bool PaintingOff() const { return m_paintingOff; }
    int SyncLevel() const { return m_syncLevel; }
    // Empties every data row and leaves one.
    void ClearRows();
    // The first column whose field name equals the name without regard to case; -1 none.
    int IndexOfField(const std::string &name);

    TBeforeSetcellEvent OnBeforeSetcell;
    std::function<void(TDataGrid &sender, TDataGridColumns &columns)> OnChangeColumnsLayout;
    // Around the keyboard's row insertion and deletion.
    std::function<void(TDataGrid &sender)> BeforeInsert;
    std::function<void(TDataGrid &sender)> AfterInsert;
    std::function<void(TDataGrid &sender)> BeforeDelete;

    // Whether the keys stop at a column of a row: wide enough, and writable or in a row
    // marked editable.
    bool IsEditableColumn(int col, int row);
    // An empty row at Row, the rows from there on moving down.
    void InsertRowAt(int row);

    void GetActiveEditMask(std::string &mask) override;
    // The editor by the row's mark and the column's format, set up and filled.
    void SelectEditor(bool secondLine, QWidget *&editor, bool &accepted) override;
    // The lookup button of a cfdblocate column: the editor's text, the column's field name,
    // the cell, the screen point below it, and a callback that hands a chosen value on to
    // OnAppendRecord.
    std::function<void(const std::string &text,
                       const std::string &fieldName,
                       int col,
                       int row,
                       QPoint point,
                       const std::function<void(const std::string &text)> &appendRecord)>
        OnExternalDBGridEditor;
    std::function<void(TDataGrid &sender, int col, int row, const std::string &text)>
        OnAppendRecord;
    // Lets the program adjust the pick-list editor before it is shown.
    std::function<void(TDataGrid &sender, TI_InplaceComboEdit &editor, int col, int row)>
        OnBeforeComboEditorSettings;
    // Whether a cell of a row marked "t" is shown through its column's display mask.
    std::function<void(int col, int row, bool &force)> OnForceFormatThisCell;
    void BeforeSetCell(int col, int row, std::string &value) override;
    void DoAfterCellEdit(int col, int row, bool equal, const std::string &fieldName) override;
    void DoAfterCellWrite(int col, int row, const std::string &fieldName) override;
    std::string GetEditMask(int col, int row) override;

    // ---- painting
    // Odd data rows, the frame of a cell with text, the navy of row codes and clip markers.
    static constexpr platform::TColor kOddRowColor = 0xEAFBFD;
    static constexpr platform::TColor kCellFrameColor = 0xF3F1F2;
    static constexpr platform::TColor kTitleFrameColor = 0x808080;
    static constexpr platform::TColor kNavy = 0x800000;
    // A second line shows this many characters of the long text at most.
    static constexpr std::size_t kSecondLineChars = 500;
    // The glyph in the marker of a second line that is cut off.
    const QImage &ClipGlyph() const { return m_clipGlyph; }
    // The text a cell shows: the stored text, or formatted by its column's display mask.
    std::string DisplayText(int col, int row);
    // Whether the last paint cut the row's second line at MaxSecondHeight.
    bool SecondLineClipped(int row) const;
    // The title of a column in its title font on the fixed colour.
    void
    DrawColumnDragImage(platform::Canvas &canvas, int col, const platform::Rect &rect) override;
    // "Pos." with the row's position and its description, or "Verschieben..".
    void DrawRowDragImage(platform::Canvas &canvas, int row, const platform::Rect &rect) override;

protected:
    // The title's caption in the title row, the displayed (masked) text in the others.
    QString AccessibleGridText(int col, int row) override;
    void Paint(platform::Canvas &canvas, const platform::Rect &update) override;
    void DrawCell(platform::Canvas &canvas,
                  int col,
                  int row,
                  const platform::Rect &rect,
                  GridDrawState state) override;
    void DrawRowOverlay(platform::Canvas &canvas,
                        int row,
                        int top,
                        const platform::Rect &update) override;
    TDataGrid(QWidget *parent, const ColumnsFactory &createColumns);
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void ColumnMoved(int from, int to) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool HandleGridKey(int key, Qt::KeyboardModifiers modifiers) override;

private:
    // The lookup button's message to the grid.
    static constexpr int kLookupMessage = 0x81EA;
    static constexpr int kMinEditableWidth = 16;
    std::string m_lookupText;
    QPoint m_lookupPoint;
    // The next (step 1) or previous (-1) editable column of the row from Col on; -1 none.
    int editableColumn(int col, int row, int step);
    void appendRow();
    void deleteCurrentRow();
    void lookupClicked();
    friend class TDataGridColumns;
    // The cell editor's set-up: font and colour by mark, read-only rule, background, hint.
    void setUpCellEditor(TI_CustomChoiceEdit &editor,
                         DataGrid::TColumn &column,
                         char mark,
                         const char *hint,
                         bool marked);
    friend class DataGrid::TColumn;
    void syncColumns();
    // The text of the row's drag picture.
    std::string RowDragText(int row);
    void drawTitleCell(platform::Canvas &canvas, int col, int row, const platform::Rect &rect);
    void drawRowCode(platform::Canvas &canvas, int row, const platform::Rect &rect);
    void drawDataCell(platform::Canvas &canvas,
                      int col,
                      int row,
                      const platform::Rect &rect,
                      GridDrawState state);
    // The height the row's second line asks for (0: none, the row keeps its height).
    int secondLineHeight(platform::Canvas &canvas, int row, bool &clipped);
    // Fits the heights of the rows on screen to their second lines; true when one changed.
    bool fitSecondLineHeights(platform::Canvas &canvas);
    // The width of the second line from its first to its last column.
    int secondLineWidth() const;
    // The field name of a column for the cell events ("" for column 0 and while updating).
    std::string eventFieldName(int col, const std::string &given);

    std::unique_ptr<TDataGridColumns> m_columns;
    unsigned m_dataGridOptions = 0;
    int m_rowCountMin = 0;
    int m_maxSecondHeight = 100;
    bool m_fullColumnsStreaming = false;
    std::string m_adjustGrid;
    std::string m_globalFontName;
    std::vector<int> m_bookmarks;
    bool m_dataGridUpdating = false;
    bool m_paintingOff = false;
    int m_syncLevel = 0;
    bool m_destroying = false;
    QImage m_clipGlyph;
    // The rows on screen whose second line the last paint cut off.
    std::vector<int> m_clippedRows;
};

} // namespace widgets
