#pragma once

#include "controls/stringgrid/LongText.h"
#include "controls/stringgrid/SparseList.h"
#include "controls/stringgrid/T_DrawGrid.h"

#include <memory>
#include <string>
#include <vector>

namespace widgets {

class T_StringGrid;

// A row or a column of a string grid as a list of strings with objects; every access goes
// through the grid's cell operations, so writes fire the grid's events.
class T_StringGridStrings final
{
public:
    // A row r is coded r + 1, a column c is coded -(c + 1); 0 is an empty view.
    T_StringGridStrings(T_StringGrid *grid, int index);

    int Count() const;
    std::string Get(int index) const;
    void Put(int index, const std::string &text);
    TObject *GetObject(int index) const;
    void PutObject(int index, TObject *object);
    // Puts the text into the first empty position; -1 when none is empty.
    int Add(const std::string &text);
    // A grid's rows and columns are not inserted or deleted through a view: both raise.
    void Insert(int index, const std::string &text);
    void Delete(int index);
    // Copies the texts and objects of the positions both views have.
    void Assign(const T_StringGridStrings &source);
    // Empties every position, freeing the long texts kept there.
    void Clear();
    void BeginUpdate();
    void EndUpdate();

private:
    int cellCol(int index) const { return m_index > 0 ? index : -m_index - 1; }
    int cellRow(int index) const { return m_index > 0 ? m_index - 1 : index; }

    T_StringGrid *m_grid;
    int m_index;
};

// The string grid: a text and an object per cell, stored sparsely (only written cells take
// memory), the row and column views, and per row the long text of the second line, which
// lives as a TLongTextObject2 in the object slot of column 0. Column -1 reads empty, column
// -2 is the long text.
class T_StringGrid : public T_DrawGrid
{
    Q_OBJECT

public:
    explicit T_StringGrid(QWidget *parent = nullptr);
    ~T_StringGrid() override;

    std::string GetCellText(int col, int row) const;
    virtual void SetCellText(int col, int row, const std::string &value);
    TObject *GetCellObject(int col, int row) const;
    void SetCellObject(int col, int row, TObject *object);
    T_StringGridStrings &RowStrings(int row);
    T_StringGridStrings &ColStrings(int col);

    // The row's long-text object, created on first need; another object in column 0 raises
    // EInvalidCast.
    TLongTextObject2 &GetLongTextObject(int row);
    // Frees a long-text object the grid holds, after its data's DeleteTemp.
    bool FreeLongText(TObject *object);
    int LongTextCount() const { return static_cast<int>(m_longTexts.size()); }

    std::string GetEditText(std::uint8_t line, int col, int row) override;
    bool SetEditText(std::uint8_t line, int col, int row, const std::string &value) override;
    void RowMoved(int from, int to) override;

    // While a view is updating, cell writes only note that a repaint is due.
    bool Updating() const { return m_updating; }
    void setUpdating(bool on);
    bool RepaintPending() const { return m_repaintPending; }
    int EditUpdateLock() const { return m_editUpdateLock; }

    // Drops the cell lists, from a row on, that hold no text and no object.
    void ReleaseEmptyRowsFrom(int row);
    // The cell list of a row (none when the row was never written).
    const T_StringSparseList *RowCells(int row) const;

    // The long-text hooks; no part of the program assigns them.
    std::function<void(TCustomL2Data &data)> OnLongTextEdit;
    std::unique_ptr<TLongTextMarker> LongTextMarker;
    TL2DataClass L2DataClass;
    std::function<void(void *context,
                       T_StringGrid &grid,
                       int row,
                       TLongTextObject2 &longText,
                       bool readOnly,
                       int flags)>
        LongTextEditorClass;
    std::function<void(T_StringGrid &grid, const QRect &screenRect, TLongTextObject2 &longText)>
        LongTextPreviewClass;
    void *LongTextEditorContext = nullptr;

    // The big long-text editor for the current row: OnLongTextEdit when assigned, else the
    // editor class, which does its work while it is made.
    void OpenLongTextEditor() override;
    int HitTestLongTextMark(int x, int y) override;
    // The preview of the hovered row's long text.
    void ShowLongTextPreview() override;
    // Whether the row's long-text mark is shown (a marker and data with a document).
    bool RowHasMark(int row);
    bool CurrentRowHasMark() { return RowHasMark(CurrentRow()); }
    void PaintLongTextMark(platform::Canvas &canvas, const platform::Rect &rect) override;
    int LongTextMarkWidth() override { return CurrentRowHasMark() ? LongTextMarker->Width() : 0; }

protected:
    QString AccessibleGridText(int col, int row) override;
    void DrawCell(platform::Canvas &canvas,
                  int col,
                  int row,
                  const platform::Rect &rect,
                  GridDrawState state) override;
    void ColumnMoved(int from, int to) override;
    // A cell was written: repaint it, or note the repaint while updating; the current cell's
    // editor takes the new text unless the editor itself wrote it.
    void RefreshCell(int col, int row);

private:
    // The mark's rectangle on screen, for the preview.
    QRect m_markScreenRect;
    T_StringSparseList &ensureRow(int row);
    void ensureViews(int col, int row);
    void setLongText(int row, const std::string &value);

    std::vector<std::unique_ptr<TLongTextObject2>> m_longTexts;
    T_SparseList<T_StringSparseList> m_cells;
    T_SparseList<T_StringGridStrings> m_rowViews;
    T_SparseList<T_StringGridStrings> m_colViews;
    bool m_updating = false;
    bool m_repaintPending = false;
    int m_editUpdateLock = 0;
};

} // namespace widgets
