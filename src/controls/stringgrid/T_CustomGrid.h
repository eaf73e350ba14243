#pragma once

#include "controls/grid/DragArrows.h"
#include "controls/grid/DragImageList.h"
#include "controls/grid/EInvalidGridOperation.h"
#include "controls/grid/VclGridWidget.h"
#include "controls/stringgrid/GridOptions.h"
#include "platform/tables/ComponentStream.h"
#include "ui/Accessibility.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widgets {

// The grid failures of the string grids, as the user reads them.
extern const char *const kGridIndexOutOfRange;
extern const char *const kTooManyDeleted;
extern const char *const kGridTooLarge;
extern const char *const kFixedColsTooBig;
extern const char *const kFixedRowsTooBig;

class T_CustomGrid;
class TI_InplaceChoiceEdit;
class TI_InplaceGridEdit;
class TI_InplaceComboEdit;
class TI_InplaceFloatEdit;
class TI_InplaceSecondEdit;

enum class TBorderStyle : std::uint8_t { bsNone, bsSingle };

using TUserHeigthEvent = std::function<void(T_CustomGrid &sender)>;
using TAfterCellEditEvent = std::function<void(
    T_CustomGrid &sender, int col, int row, const std::string &fieldName, bool equal)>;
using TAfterCellWriteEvent
    = std::function<void(T_CustomGrid &sender, int col, int row, const std::string &fieldName)>;
using TNotifyGridEvent = std::function<void(T_CustomGrid &sender)>;
using TBeforeRowChangeEvent = std::function<bool(T_CustomGrid &sender, int oldRow, int newRow)>;
using TRowChangeEvent = std::function<void(T_CustomGrid &sender, int oldRow, int newRow)>;
// Key events: setting the key to 0 takes it.
using TGridKeyEvent
    = std::function<void(T_CustomGrid &sender, int &key, Qt::KeyboardModifiers modifiers)>;
using TGridMouseEvent = std::function<void(
    T_CustomGrid &sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt)>;
using TGridMouseWheelEvent = std::function<void(
    T_CustomGrid &sender, Qt::KeyboardModifiers modifiers, QPoint pt, bool &handled)>;

// The cell grid of the suite's string grids on the library grid engine: counts that never go
// below two, count-checked sizes with the row-height limits, a current cell with a line (0 the
// cells, 1 the row's second, long-text line), the key table and mouse steps of these grids
// (Enter acts like Right, clicks select only when editing is allowed, no range selection), a
// vertical scroll bar only, and the hooks its descendants fill in: editor choice, cell writes,
// drawing. It paints no cell content itself; T_DrawGrid and T_StringGrid do.
class T_CustomGrid : public VclGridWidget, public AccessibleControl
{
    Q_OBJECT

public:
    static constexpr int kMaxRowHeight = 300;
    // The size arrays refuse this many entries and more.
    static constexpr int kMaxExtentCount = 134217726;

    explicit T_CustomGrid(QWidget *parent = nullptr);
    ~T_CustomGrid() override;

    QAccessible::Role AccessibleRole() const override { return QAccessible::Table; }
    QString AccessibleName() const override;

    // ---- counts and sizes
    void setColCount(int count) override;
    void setRowCount(int count) override;
    void setFixedCols(int count) override;
    void setFixedRows(int count) override;
    void setDefaultColWidth(int width) override;
    void setDefaultRowHeight(int height) override;
    void setColWidths(int col, int width) override;
    // Clamped to DefaultRowHeight .. 300.
    void setRowHeights(int row, int height) override;
    // Whether a per-column width or per-row height was ever set since the last default.
    bool HasColWidths() const { return m_colWidthsSet; }
    bool HasRowHeights() const { return m_rowHeightsSet; }

    TGridOptions Options() const { return m_options; }
    void setOptions(TGridOptions options);
    // bsSingle draws a sunken edge around the cells, bsNone none.
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle style);

    // ---- the current cell
    int CurrentCol() const { return Col(); }
    int CurrentRow() const { return Row(); }
    std::uint8_t CurrentLine() const { return m_currentLine; }
    void setCurrentCol(int col);
    void setCurrentRow(int row);
    int AnchorCol() const { return m_anchorCol; }
    int AnchorRow() const { return m_anchorRow; }
    // Moves the current cell; OnBeforeRowChange may refuse, SelectCell may refuse.
    void MoveCurrentCell(std::uint8_t line, int col, int row, bool moveAnchor, bool show);
    // A move as the user makes it: shown, editor on again, click notification.
    void GoToCell(std::uint8_t line, int col, bool moveAnchor, int row);

    // ---- the in-place editor (chosen by SelectEditor; none until editors exist)
    bool EditorActive() const { return m_editorActive; }
    void setEditorActive(bool on);
    QWidget *ActiveEditor() const { return m_activeEditor; }
    int EditorCol() const { return m_editorCol; }
    int EditorRow() const { return m_editorRow; }
    bool EditorOnSecondLine() const { return m_editorOnSecondLine; }
    // Shows the editor SelectEditor gives for the current cell.
    void ShowActiveEditor();
    // Commits the shown editor's text, fires OnAfterCellEdit once and moves it out of sight;
    // always true.
    bool HideActiveEditor();
    // Writes the editor's text to its cell; true when it was unchanged or there is none.
    bool CommitEditorText();
    // Lays the editor over the current cell's first line, or over the row's second line; an
    // empty rectangle hides it.
    void PlaceEditor(QWidget *editor, bool onSecondLine, int row, bool redraw, QRect rect);
    // Shows the editor again so that it takes a changed cell text.
    void RefreshActiveEditor();
    // A character typed on the grid: the editor is shown and gets the character.
    void ShowEditorWithChar(const QString &ch);

    // The five editors, children of the viewport, made on first need.
    TI_InplaceChoiceEdit &InplaceChoiceEdit();
    TI_InplaceGridEdit &InplaceGridEdit();
    TI_InplaceComboEdit &InplaceComboEdit();
    TI_InplaceFloatEdit &InplaceFloatEdit();
    TI_InplaceSecondEdit &InplaceSecondEdit();

    // ---- what the editors tell their grid
    // A command of an editor: the pick list's accepted choice commits the text.
    void EditorCommand(int id, QWidget *editor);
    // An editor's text changed: the cell follows it.
    void EditorTextChanged(QWidget *editor);
    // "To grid": the grid's key-down handling of a key the editor routes to it. Setting the
    // key to 0 means a handler took it.
    void EditorKeyToGrid(int &key, Qt::KeyboardModifiers modifiers);
    // The grid's OnKeyDown event only.
    void EditorKeyEvent(int &key, Qt::KeyboardModifiers modifiers);
    // The grid's key-press handling of a typed character; false when it was taken.
    bool EditorKeyPress(std::string &ch);
    void EditorKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // The wheel over a cell editor scrolls the grid.
    void EditorWheel(int delta, Qt::KeyboardModifiers modifiers, QPoint pt);
    // The editor lost the focus to another widget.
    void EditorFocusLost(QWidget *editor);
    // F8 / F4 in an editor: the row's second line becomes the current line (F4 also opens
    // the long-text editor, not on a read-only grid).
    void EnterSecondLine(bool openEditor);
    // Esc, F8, Backspace or Delete on an empty memo (byKey: an empty row shrinks back), or an
    // emptied memo: back to the first line.
    void LeaveSecondLine(bool byKey);
    // The row's second line in viewport coordinates; for the editor with room for the memo's
    // scroll bar.
    QRect SecondLineRect(int row, bool forEditor) const;
    // The long-text hooks the string grid fills in.
    virtual void OpenLongTextEditor();
    // The row whose long-text mark lies under the point; -1 none.
    virtual int HitTestLongTextMark(int x, int y);
    virtual void ShowLongTextPreview();
    // The width of the current row's long-text mark; 0 when it shows none.
    virtual int LongTextMarkWidth() { return 0; }
    // Paints the current row's long-text mark into a rectangle (the memo's left edge).
    virtual void PaintLongTextMark(platform::Canvas &, const platform::Rect &) {}
    // A pointer over a row's mark starts the hover wait; true when it is over one.
    bool ArmLongTextHover(QWidget *control, int x, int y, int hoverTime);
    int HoverRow() const { return m_hoverRow; }
    bool InHover() const { return m_inHover; }

    bool SecondLineWanted() const { return m_secondLineWanted; }
    int SavedCol() const { return m_savedCol; }
    int MouseDownX() const { return m_mouseDownX; }
    bool GridReadOnly() const { return m_gridReadOnly; }
    bool Fitting() const { return m_fitting; }
    bool EventsOff() const { return m_eventsOff; }
    void setEventsOff(bool off) { m_eventsOff = off; }
    bool Constructed() const { return m_constructed; }

    // ---- the second, long-text line of every row
    bool UseSecondLine() const { return m_useSecondLine; }
    void setUseSecondLine(bool on) { m_useSecondLine = on; }
    bool SecondLine() const { return m_secondLine; }
    // Every row but row 0 becomes one or two default heights high.
    void setSecondLine(bool on);
    platform::Font &SecondFont() { return m_secondFont; }
    void setSecondFont(const platform::Font &font) { m_secondFont.Assign(font); }
    bool SecondReadOnly() const { return m_secondReadOnly; }
    void setSecondReadOnly(bool on) { m_secondReadOnly = on; }
    int LeftStartSecond() const { return m_leftStartSecond; }
    void setLeftStartSecond(int col) { m_leftStartSecond = col; }
    int RightEndSecond() const { return m_rightEndSecond; }
    void setRightEndSecond(int col) { m_rightEndSecond = col; }

    // ---- sizing and fitting
    // Spreads the client width over the columns after (or before) Column; -1: no column takes
    // the rest.
    void FitColumnsToWidth(int column, bool after);
    // ---- moving rows and columns
    // Moves a column or a row with its size and content; the current cell, the anchor and the
    // editor's cell follow the content.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);
    // 0 no move, 1 a row, 2 a column being dragged.
    int MoveKind() const { return m_moveKind; }
    int MoveOrigin() const { return m_moveOrigin; }
    int MoveTarget() const { return m_moveTarget; }
    const DragImageList *DragImages() const { return m_dragImages.get(); }
    // Ends a move without performing it.
    void CancelMove();

    // At least the fixed columns and the column after them, less a pixel for every further
    // column, so that the fixed part never gets cut.
    QSize minimumSizeHint() const override;

    // Below this many pixels on average the columns right of a widened one refuse to give.
    static constexpr int kMinAverageWidth = 15;
    // Navy, the colour of the line that shows where a sized column or row will end.
    static constexpr platform::TColor kSizingLineColor = 0x800000;

    // ---- the component stream's "ColWidths" and "RowHeights" (written only when set)
    std::vector<platform::ComponentProperty> SizeProperties() const;
    // Takes one of the two properties; false for any other name.
    bool ReadSizeProperty(const platform::ComponentProperty &property);

    // ---- events
    TUserHeigthEvent OnUserHeigth;
    TAfterCellEditEvent OnAfterCellEdit;
    TAfterCellWriteEvent OnAfterCellWrite;
    TNotifyGridEvent OnAfterCellInput;
    TBeforeRowChangeEvent OnBeforeRowChange;
    TRowChangeEvent OnRowChange;
    std::function<void(QWidget *memo)> OnSecondLineSmallEdit;
    std::function<void(QWidget *editor)> OnEditorDblClick;
    // The control's own events.
    TNotifyGridEvent OnClick;
    TNotifyGridEvent OnDblClick;
    TNotifyGridEvent OnEnter;
    TNotifyGridEvent OnExit;
    TGridKeyEvent OnKeyDown;
    TGridKeyEvent OnKeyUp;
    std::function<void(T_CustomGrid &sender, std::string &key)> OnKeyPress;
    TGridMouseEvent OnMouseDown;
    TGridMouseEvent OnMouseUp;
    TGridMouseEvent OnMouseMove;
    TGridMouseWheelEvent OnMouseWheelDown;
    TGridMouseWheelEvent OnMouseWheelUp;

    // ---- the virtual operations, in the order of the grid family
    virtual void DrawColumnDragImage(platform::Canvas &canvas, int col, const platform::Rect &rect);
    virtual void DrawRowDragImage(platform::Canvas &canvas, int row, const platform::Rect &rect);
    virtual void GetActiveEditMask(std::string &mask) = 0;
    virtual void BeforeSetCell(int col, int row, std::string &value);
    virtual void SetGridReadOnly(bool value);
    virtual void SelectEditor(bool secondLine, QWidget *&editor, bool &accepted);
    virtual void DoAfterCellEdit(int col, int row, bool equal, const std::string &fieldName);
    virtual void DoAfterCellWrite(int col, int row, const std::string &fieldName);
    virtual SizingHit HitTestSizing(int x, int y);
    virtual void SetColumnWidth(int index, int value);
    virtual bool CanShowEditor();
    // DrawCell is the engine's (VclGridWidget::DrawCell); T_DrawGrid and T_StringGrid fill it.
    using VclGridWidget::SelectCell;
    virtual bool SelectCell(std::uint8_t line, int col, int row);
    virtual void DeleteColumn(int col);
    virtual void DeleteRow(int row);
    virtual void SetRowCount(int value);

    // Further hooks: the editor text of a cell, its edit mask, row moves.
    virtual std::string GetEditText(std::uint8_t line, int col, int row);
    // Writes an editor's text back; true when it equalled the stored text.
    virtual bool SetEditText(std::uint8_t line, int col, int row, const std::string &value);
    virtual std::string GetEditMask(int col, int row);
    virtual void RowMoved(int from, int to);

protected:
    bool SelectCell(int col, int row) override;
    void RowHeightsChanged() override;
    void ColWidthsChanged() override;
    // Counts changed (old counts given): the typed grid brings its columns in line.
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    void UpdateHorizontalScrollBar() override;
    void UpdateVerticalScrollBar() override;
    void VerticalScrollAction(int action, int position) override;
    void HorizontalScrollAction(int, int) override {}

    void GridKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    // The key table; false for keys it does not name.
    virtual bool HandleGridKey(int key, Qt::KeyboardModifiers modifiers);
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt) override;
    void
    GridMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pt) override;
    void GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt) override;
    bool GridMouseWheel(int delta, Qt::KeyboardModifiers modifiers, QPoint pt) override;

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // A dotted navy line, as the string grids have always shown the sizing.
    void DrawSizingLine(platform::Canvas &canvas, bool column, int pos) override;

    // The background of a cell as the default drawing gives it: fixed colour, highlight for
    // the selection, else the grid colour; the canvas font takes the matching text colour.
    void
    PaintCellBackground(platform::Canvas &canvas, const platform::Rect &rect, GridDrawState state);

    // The second line's editor state, for the editors' keys.
    void setSecondLineWanted(bool on) { m_secondLineWanted = on; }
    void setSavedCol(int col) { m_savedCol = col; }
    // The headless typed grid: no fitting, no editors, no scroll bars, never a window.
    void setFitting(bool on) { m_fitting = on; }
    void setWindowless(bool on) { m_windowless = on; }
    bool Windowless() const { return m_windowless; }
    // Raises for a size the width and height arrays cannot take.
    static void CheckExtentCount(int count);
    // Moves a row's height from one index to another (the row's cells move with RowMoved).
    void MoveRowExtent(int from, int to);

    bool m_updatingCounts = false;
    bool m_inHover = false;

private:
    bool beginMove(GridCoord cell, QPoint pt);
    void dragMove(QPoint pt);
    void endMove(bool perform);
    // An index after a move of From to To: the moved one goes along, those between shift.
    static int followMove(int index, int from, int to);
    // The release of a column sizing: the width, the narrow-neighbours refusal, the fit.
    void endColumnSizing(QPoint pt);
    // Lays the shown editor over its cell again after the rows moved under it.
    void followEditorCell();
    int thumbRange() const;
    void applyThumb(int position);
    bool rightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

    TGridOptions m_options = TGridOption::goFixedVertLine | TGridOption::goFixedHorzLine
                             | TGridOption::goVertLine | TGridOption::goHorzLine;
    TBorderStyle m_borderStyle = TBorderStyle::bsSingle;
    std::uint8_t m_currentLine = 0;
    int m_anchorCol = 1;
    int m_anchorRow = 1;
    bool m_colWidthsSet = false;
    bool m_rowHeightsSet = false;
    QWidget *m_activeEditor = nullptr;
    bool m_editorActive = false;
    bool m_secondLineWanted = false;
    int m_savedCol = 0;
    int m_mouseDownX = 0;
    bool m_gridReadOnly = false;
    bool m_fitting = false;
    bool m_eventsOff = false;
    bool m_constructed = false;
    bool m_windowless = false;
    int m_editorCol = -1;
    int m_editorRow = -1;
    bool m_editorOnSecondLine = false;
    // While the editor is hidden the grid's own focus-in must not show it again.
    bool m_hidingEditor = false;
    TI_InplaceChoiceEdit *m_choiceEdit = nullptr;
    TI_InplaceGridEdit *m_gridEdit = nullptr;
    TI_InplaceComboEdit *m_comboEdit = nullptr;
    TI_InplaceFloatEdit *m_floatEdit = nullptr;
    TI_InplaceSecondEdit *m_secondEdit = nullptr;
    QTimer m_hoverTimer;
    int m_moveKind = 0;
    int m_moveOrigin = -1;
    int m_moveTarget = -1;
    std::unique_ptr<DragImageList> m_dragImages;
    TDragArrowInfo m_arrowInfo;
    int m_hoverRow = -1;
    bool m_useSecondLine = false;
    bool m_secondLine = false;
    platform::Font m_secondFont;
    bool m_secondReadOnly = false;
    int m_leftStartSecond = 1;
    int m_rightEndSecond = 1;
};

} // namespace widgets
