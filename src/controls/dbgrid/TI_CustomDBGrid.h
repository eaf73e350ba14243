#pragma once

#include "controls/dbgrid/DBGridColumnLayout.h"
#include "controls/dbgrid/DBGridColumns.h"
#include "controls/dbgrid/DBGridPainter.h"
#include "controls/dbgrid/DBGridPicture.h"
#include "controls/dbgrid/DBGridRowWindow.h"
#include "controls/grid/EInvalidGridOperation.h"
#include "controls/grid/TI_CustomGrid.h"
#include "controls/paint/ImageList.h"
#include "platform/tables/DataSet.h"

#include <QImage>
#include <QMenu>
#include <QPointer>

class QKeyEvent;
class QPainter;
class QMenu;

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace widgets {

class TAbstractRubberHandler;
class TBookmarkList;
class TDBGridInplaceEdit;
class TDataSource;
class TGridDataLink;

// Options of the data-aware grid, bits in this order.
enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
    dgMarker = 1u << 13,
    dgTitleClicked = 1u << 14,
    dgUserRowHeight = 1u << 15,
    dgRowSizing = 1u << 16,
    dgHighlightRow = 1u << 17,
    dgFlatButtons = 1u << 18,
    dgCompleteLines = 1u << 19,
    dgAutoSize = 1u << 20,
};
using TDBGridOptions = unsigned;
constexpr TDBGridOptions kDefaultDBGridOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize
                                                 | dgColLines | dgRowLines | dgTabs
                                                 | dgConfirmDelete | dgCancelOnExit;

// The suite's colour of the titles of its lists, which carry white title fonts.
constexpr platform::TColor kTitleBlue = 16744576; // $FF8080, BGR

// The data-aware grid: shows the records of a data set as rows (the visible rows are a window
// of record numbers that follows the data set's current record) and its fields as columns
// (customized or made from the fields), lays itself out (indicator and marker columns, title
// rows, widths, row heights), draws cells, titles and the indicator through the suite's
// events, and offers the read-only list look with font scaling. While the data set's controls
// are disabled it repaints from its last picture and never touches the data set.
class TI_CustomDBGrid : public TI_CustomGrid, private DBGridPaintSource
{
    Q_OBJECT

public:
    explicit TI_CustomDBGrid(QWidget *parent = nullptr);
    ~TI_CustomDBGrid() override;

    // ---- binding and columns
    TDataSource *DataSource() const;
    void setDataSource(TDataSource *source);
    TGridDataLink &DataLink() const { return *m_dataLink; }
    platform::DataSet *DataSet() const;
    TDBGridColumns &Columns() const { return *m_columns; }
    // The columns that are shown, in order (rebuilt at each layout).
    const std::vector<TColumn *> &VisibleColumns() const { return m_visibleColumns; }
    platform::DataSetField *SelectedField();
    void setSelectedField(platform::DataSetField *field);
    int SelectedIndex() const { return GridToDataColumn(Col()); }

    // The grid's own text drawing (forms that draw cells themselves switch it off).
    bool DefaultDrawing() const { return m_cellDefaultDrawing; }
    void setDefaultDrawing(bool on) { m_cellDefaultDrawing = on; }

    // ---- options and look
    TDBGridOptions Options() const { return m_options; }
    void setOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    platform::Font &TitleFont() { return m_titleFont; }
    void setTitleFont(const platform::Font &font);
    // Changing the grid font reaches every column without an assigned font.
    void setFont(const platform::Font &font);
    void setColor(platform::TColor color);
    ImageList *Images() const { return m_imagesAlive.expired() ? nullptr : m_images; }
    void setImages(ImageList *images);
    const ImageList &Glyphs() const { return m_glyphs; }
    int FrozenCols() const;
    void setFrozenCols(int count);
    int TitleOffset() const { return m_titleOffset; }
    int IndicatorOffset() const { return m_columnLayout.IndicatorOffset(); }
    int DefaultColumnWidth() const { return 64; }
    bool UpdateFields() const { return true; }
    bool LayoutFromDataset() const { return m_layoutFromDataset; }
    // Auto-fit writes its widths into the columns: they do not become the widths it scales from.
    bool StoringFittedWidths() const { return m_storingFittedWidths; }
    // The first data column is scaled with the others by a pass over all columns (it is
    // still not sized by the user's drag of its border); off by default.
    bool FitFirstColumn() const { return m_fitFirstColumn; }
    void setFitFirstColumn(bool on);

    // ---- layout (locks nest; the last EndLayout lays out)
    void BeginLayout();
    void EndLayout();
    virtual void LayoutChanged();
    // The form finished building the grid: one layout with all columns.
    void Loaded() override;
    void BeginUpdate();
    void EndUpdate();
    bool layoutLocked() const { return m_layoutLock > 0 || m_updateLock > 0; }
    int GridToDataColumn(int index) const override
    {
        return index - m_columnLayout.IndicatorOffset();
    }
    int DataToGridColumn(int index) const { return index + m_columnLayout.IndicatorOffset(); }
    virtual bool HasData();
    void ApplyScrollBarStyles();
    void InvalidateTitles();

    // ---- reactions to the data link
    virtual void DataLinkActiveChanged(bool active);
    virtual void Scroll(int distance);
    void DataChanged();
    void CurrentRecordChanged(const platform::DataSetField *field);
    void EditingChanged();
    void LayoutChangedByDataSet();

    // ---- the table a screen reader reads: a row per record (read by its number, never
    // painted), a column per shown column, the titles as column headers
    int AccessibleRowCount() override;
    int AccessibleColumnCount() override;
    QString AccessibleColumnTitle(int column) override;
    QString AccessibleCellText(int row, int column) override;
    QRect AccessibleCellScreenRect(int row, int column) override;
    QPoint AccessibleCurrentCell() override;

    // ---- drawing
    virtual bool IsCellHighlighted(int col, int row, GridDrawState state, const std::string &text);
    std::string CellText(TColumn &column);
    void WriteText(platform::Canvas &canvas,
                   const platform::Rect &rect,
                   int dx,
                   int dy,
                   std::string_view text,
                   TAlignment alignment,
                   bool rightToLeft,
                   bool wordBreak);
    static constexpr const char *EmptyText = "Keine Daten";
    // The hint of the cell at a client point: its field's text when the cell cuts it off.
    std::optional<std::string> CellHintText(QPoint pt);

    // ---- list look and font scaling
    using TDrawSlideTextEvent = std::function<void(TI_CustomDBGrid &,
                                                   platform::Canvas &,
                                                   platform::DataSetField *,
                                                   const platform::Rect &,
                                                   const std::string &,
                                                   GridDrawState,
                                                   bool isTopText,
                                                   const platform::Rect &orgRect)>;
    static void ApplyReadOnlyGridStyle(TI_CustomDBGrid &grid,
                                       bool showTitles,
                                       const std::string &adjustGrid,
                                       TDrawSlideTextEvent onDrawSlideText,
                                       int firstColWidth,
                                       const std::string &mainField,
                                       const std::vector<std::string> *slideFields);
    void setAdjustGrid(const std::string &text);
    const std::string &AdjustGridText() const { return m_adjustGrid; }
    void setGlobalFontName(const std::string &name);
    void setDefaultRowHeight(int height) override;
    void ShowRecordNumbers(bool on);
    bool RecordNumbersShown() const { return m_recordNumbers; }
    void SetHeaderGlyph(bool on);
    void SetFirstColumn(int width, const std::string &mainField);
    void ApplyFirstColumnWidth();
    bool IsSlideColumn(TColumn &column, bool alsoMain);
    void SetEqualColumnWidths();
    bool ListLook() const { return m_listLook; }
    int SlideFontIncrease() const { return m_slideFontIncrease; }
    int SlideMargin() const { return m_slideMargin; }
    int SlideRowHeight() const { return m_slideRowHeight; }
    int FirstColumnWidth() const { return m_firstColumnWidth; }
    std::vector<std::string> &SlideFields() { return m_slideFields; }

    // ---- navigation and editing (TI_CustomDBGridKeys.cpp, TI_CustomDBGridEdit.cpp)
    // Moves to a cell column, stepping over hidden columns in Direction (-1, 0, 1); returns
    // the column it settled on.
    int MoveCol(int rawCol, int direction);
    // One record down (appending at the end of an editable grid) or up (dropping an unchanged
    // appended record).
    void NextRow(bool select);
    void PriorRow(bool select);
    // The movement routine: with dgMultiSelect the marks go; then the data set moves.
    void MoveBy(int distance, bool select);
    // Ctrl+Del: the current record or all marked ones, after the confirmation.
    void DeleteRecords();
    bool EditorAcceptsKey(char key);
    // Puts the data set into edit mode for the current column when the grid, the link, the
    // column and the field allow it.
    bool EditorMayModify();
    virtual bool EditorMayShow();
    std::string GetEditMask(int col, int row);
    std::string GetEditText(int col, int row);
    void SetEditText(int col, int row, const std::string &value);
    const std::string &EditText() const { return m_editText; }
    int EditorMaxLength();
    void ShowEditor();
    void HideEditor();
    bool EditorMode() const;
    TDBGridInplaceEdit *InplaceEditor() const { return m_editor; }
    // Writes the editor's text into the field when it was changed; false when the field
    // refused it (the message was shown).
    bool UpdateData();
    // The key-down and character handling (the in-place editor passes keys on here).
    void GridKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void GridKeyPress(char key);
    // Tab and Shift+Tab that move between the columns rather than to the next control.
    bool TabKeyForGrid(const QKeyEvent &event) const;
    virtual void ColEnter();
    virtual void ColExit();
    virtual void CellClick(TColumn &column);
    virtual void TitleClick(TColumn &column);
    virtual void EditButtonClick();
    // Tells OnColumnComment that the mouse is over a data column's title (ccTitleEnter, with
    // the column) or elsewhere, has left the grid or the focus went (ccTitleLeave, none).
    virtual void ColumnComment(int mode, TColumn *column);
    static constexpr int ccTitleEnter = 160;
    static constexpr int ccTitleLeave = 161;
    int CommentColumn() const { return m_commentColumn; }

    // ---- marks, view position, rubber band (TI_CustomDBGridMarks.cpp)
    TBookmarkList &MarkedRows() const { return *m_bookmarks; }
    void ClearSelection();
    // Remembers the current record and the one above it with their screen row, and goes
    // back to them (or the first record) after code walked the data set.
    void SaveViewPosition();
    void RestoreViewPosition();
    platform::Rect GetCellRect(int col, int row) const { return CellRect(col, row); }
    TDataSource *GetDataSource() const { return DataSource(); }
    TAbstractRubberHandler *RubberHandler() const { return m_rubberHandler; }
    void setRubberHandler(TAbstractRubberHandler *handler) { m_rubberHandler = handler; }
    bool CreateDragImage(int col, int row, DragImageList &images) override;
    // The clip popup is open: its owner routes keys (ClipPopupKey) and draws the pressed glyph.
    bool ClipPopupOpen() const { return m_clipPopupOpen; }
    void setClipPopupOpen(bool open);

    // The key of the saved column layout: a suffix of the layout file names, or a full path
    // without extension (ColumnLayoutFiles.h); the grid's objectName is its component name.
    std::string LayoutName;

    // Switches the search, customize and address-capital behaviours of the grid use.
    bool UseCustomizeDialog = false;
    bool FirstCharUpperAdress = false;
    bool AutoSearch = false;

    // ---- events (all optional)
    std::function<void(platform::DataSet &, platform::Canvas &, TColumn &)> OnDrawColumn;
    std::function<void(
        platform::DataSet &, platform::Canvas &, TColumn &, const platform::Rect &, GridDrawState)>
        OnDrawColumn2;
    std::function<void(platform::DataSetField *, std::string &)> OnDrawTextFormat;
    std::function<void(platform::Canvas &,
                       platform::DataSetField *,
                       const platform::Rect &,
                       std::string &,
                       bool &,
                       GridDrawState)>
        OnDrawRichText;
    TDrawSlideTextEvent OnDrawSlideText;
    std::function<void(
        TI_CustomDBGrid &, const platform::Rect &, platform::DataSetField *, GridDrawState)>
        OnDrawDataCell;
    std::function<void(TI_CustomDBGrid &, const platform::Rect &, int, TColumn &, GridDrawState)>
        OnDrawColumnCell;
    std::function<void(
        TI_CustomDBGrid &, platform::Canvas &, const platform::Rect &, bool, int, bool &)>
        OnDrawCompleteLine;
    std::function<void(
        TI_CustomDBGrid &, platform::Canvas &, const platform::Rect &, const std::string &)>
        OnPaintEmptyMessage;
    std::function<void(platform::DataSetField *, std::string &)> OnBeforeHint;
    std::function<void(TI_CustomDBGrid &)> OnAfterEndLayout;
    std::function<void(int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void()> OnColEnter;
    std::function<void()> OnColExit;
    std::function<void(TColumn &)> OnCellClick;
    std::function<void(TColumn &)> OnTitleClick;
    std::function<void()> OnEditButtonClick;
    std::function<void()> OnDblClick;
    std::function<void(int x, int y)> OnDoubleClick2;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
    std::function<void(int from, int to)> OnColumnMoved;
    // The wheel turned towards the user (down) or away (up), the screen point of the mouse;
    // a handler that sets Handled keeps the grid from moving.
    std::function<void(Qt::KeyboardModifiers, QPoint mousePos, bool &handled)> OnMouseWheelDown;
    std::function<void(Qt::KeyboardModifiers, QPoint mousePos, bool &handled)> OnMouseWheelUp;
    std::function<void(TI_CustomDBGrid &, int mode, TColumn *column)> OnColumnComment;
    std::function<void(std::string &text)> OnGetBookMarkString;
    std::function<void(std::string &text)> OnGetDragText;
    // The popup menu of titles of data columns (none: the grid's own).
    QPointer<QMenu> PopupTitle;

    // Hooks of the grid's search, clip popup and customize dialog (set by their code).
    std::function<void()> OnCloseSearchWindow;
    // A key while the clip popup is open (Esc closes it); the key is consumed.
    std::function<void(int key)> ClipPopupKey;
    std::function<void()> OnCloseClipPopup;
    // A typed character with AutoSearch (Ctrl held: the search takes the clipboard text).
    std::function<void(char key, Qt::KeyboardModifiers shift)> OnAutoSearchKey;
    std::function<void()> OnMarkerTitleClick;
    std::function<void()> OnCustomize;
    // A right click in the data area: the search asks its converter hook for a finder.
    std::function<void()> OnRightClickSearch;

protected:
    // Layout steps.
    void RunLayout();
    virtual void BuildFieldMap();
    void MeasureRowHeights();
    // The widths the columns need for their titles and texts, measured again after a change of
    // the data or the columns, never because of a scroll.
    void MeasureContentWidths();
    // The data changed: the widths the texts need are measured again, and the columns fitted,
    // once the changes of this turn of the event loop are done.
    void ContentChanged();
    void MeasureTitleHeights();
    virtual void ApplyColumnAttributes();
    void SyncRowCount();
    void SyncActiveRecord();
    void SyncScrollBar();
    virtual std::unique_ptr<TDBGridColumns> CreateColumns();

    // Drawing (TI_CustomDBGridDraw.cpp).
    void DrawCell(platform::Canvas &canvas,
                  int col,
                  int row,
                  const platform::Rect &rect,
                  GridDrawState state) override;
    void DrawTitleCell(platform::Canvas &canvas,
                       int dataColumn,
                       QPoint &extent,
                       bool draw,
                       bool fill,
                       bool pressed,
                       const platform::Rect &rect,
                       int row) override;
    TControlStyle TitleEdgeStyle() override;
    bool IsFlat() override { return (m_options & dgFlatButtons) != 0; }
    void Paint(platform::Canvas &canvas, const platform::Rect &update) override;
    void paintViewport(const QRect &update) override;
    platform::TColor FixedLineColor() const override;
    void PaintEmptyGrid(platform::Canvas &canvas, const platform::Rect &client);
    // The rubber handler draws over the shown picture, never into it.
    void paintRubberOverlay(QPainter &target);
    void PaintCompleteLines(platform::Canvas &canvas);
    void
    DrawIndicatorCell(platform::Canvas &canvas, int row, const platform::Rect &rect, int inset);
    void DrawRecordNumber(platform::Canvas &canvas, int row, const platform::Rect &rect);
    bool DrawSlideText(platform::Canvas &canvas,
                       TColumn &column,
                       const platform::Rect &rect,
                       const std::string &text,
                       GridDrawState state);
    bool ShowsSelection() const;
    // Puts the data set on the record of a buffer row for drawing: through the paint's row
    // window, else for this one cell (single); false when the record is gone.
    bool ShowRecordOfRow(int bufferRow, std::optional<platform::DataSet::DisplayRecord> &single);
    bool GridFocused() const;

    // Base slots.
    bool IsColumnResizable(int index) override;
    bool IsColumnFitted(int index) override;
    int FitBaseWidth(int index) override;
    ColumnFitter::Need FitNeed(int index) override;
    bool CanDropColumnAt(int index) override;
    bool CanShowGroupBox() override { return false; }
    void ColumnMoved(int from, int to) override;
    void ColWidthsChanged() override;
    void AutoFitWidthsChanged() override;
    void GridResized() override;
    void TopLeftChanged() override;
    void UpdateVerticalScrollBar() override;
    void VerticalScrollAction(int action, int position) override;
    void HorizontalScrollAction(int action, int position) override;
    bool SelectCell(int col, int row) override;
    // Up and down move the records past the shown ones; left and right go to the base.
    void TimedScroll(unsigned direction) override;
    // A row the user sized gives every record row its height.
    void RowHeightsChanged() override;

    // Input: nothing without data; the data area moves the data set.
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt) override;
    void
    GridMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pt) override;
    void GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt) override;
    bool GridMouseWheel(int delta, Qt::KeyboardModifiers modifiers, QPoint pt) override;
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void GroupItemClick(Qt::KeyboardModifiers shift, int column) override;
    bool CanSizeColumn(int col) override;

private:
    friend class TGridDataLink;
    friend class TColumn;
    friend class TDBGridColumns;
    friend class TBookmarkList;
    friend class TDBGridInplaceEdit;
    class CellEvents; // the grid's drawing events of a record cell, for the painter

    // What the painter reads of the grid and its columns.
    const ImageList &paintGlyphs() const override { return m_glyphs; }
    const ImageList *titleImages() const override { return Images(); }
    platform::TColor fixedColour() const override { return FixedColor(); }
    bool titleLook(int dataColumn, DBGridTitleLook &look) const override;
    DBGridCellLook cellLook(int dataColumn, bool fixedColumn) const override;
    bool rightToLeft() const override { return layoutDirection() == Qt::RightToLeft; }

    void invalidateEditor();
    // The focus left the grid and its editor: an unchanged new record goes (dgCancelOnExit),
    // else the editor's text is posted; the popups close.
    void leaveGrid();
    void showEditorChar(char key);
    void tab(bool forward);
    bool canModifyDataSet() const;
    bool recordMarked();
    bool savedPositionValid(const platform::Bookmark &bookmark);
    void gotoSavedPosition(int row, const platform::Bookmark &bookmark);

    void columnsUpdate(TColumn *column);
    void titleFontChanged();
    void fontChanged();
    void applyLibraryOptions();
    bool showCellHint(QPoint pt);

    std::unique_ptr<TDBGridColumns> m_columns;
    std::vector<TColumn *> m_visibleColumns;
    std::unique_ptr<TGridDataLink> m_dataLink;
    platform::Font m_titleFont;
    TDBGridOptions m_options = kDefaultDBGridOptions;
    bool m_readOnly = false;
    bool m_baseRowSelect = false; // the base selects whole rows (also under dgHighlightRow)
    int m_titleOffset = 1;
    std::uint8_t m_layoutLock = 0;
    std::uint8_t m_updateLock = 0;
    bool m_layoutPending = false;
    bool m_layoutFromDataset = false;
    int m_lastChangedColumn = -1;
    int m_selectedIndicatorRow = -1;
    ImageList m_glyphs;
    ImageList *m_images = nullptr;
    std::weak_ptr<const ImageList *> m_imagesAlive; // a freed list is forgotten
    bool m_headerPressed = false;
    bool m_clipPopupOpen = false;
    bool m_inColWidthsChanged = false;
    bool m_inRunLayout = false;
    bool m_storingFittedWidths = false;
    bool m_cellDefaultDrawing = true;
    DBGridColumnLayout m_columnLayout;

    // Navigation and editing.
    TDBGridInplaceEdit *m_editor = nullptr; // a child of the viewport
    std::string m_editText;
    bool m_inColExit = false;
    bool m_keyConsumed = false;
    QPoint m_lastMouseDown;
    int m_hoverTitle = -1;
    int m_commentColumn = -1;
    bool m_inRowHeightsChanged = false;

    // Marks and view position.
    std::unique_ptr<TBookmarkList> m_bookmarks;
    bool m_selecting = false;
    TAbstractRubberHandler *m_rubberHandler = nullptr;
    int m_savedRow = -1;
    platform::Bookmark m_savedBookmark;
    int m_savedAboveRow = -1;
    platform::Bookmark m_savedAboveBookmark;
    bool m_constructed = false;
    bool m_fitFirstColumn = false;
    // What each data column needs for its title and its texts; measured when not valid.
    std::vector<ColumnFitter::Need> m_contentWidths;
    bool m_contentWidthsValid = false;
    const platform::DataSet *m_measuredDataSet = nullptr;
    unsigned long m_measuredVersion = 0;
    bool m_refitQueued = false;
    // The rows a screen reader was last told of (kept while a walk holds the data set).
    int m_accessibleRows = 0;
    DBGridPicture m_picture;
    DBGridRowWindow m_rowWindow;
    DBGridPainter m_painter{*this};

    // List look.
    bool m_listLook = false;
    bool m_recordNumbers = false;
    bool m_headerGlyph = true;
    int m_slideFontIncrease = 0;
    int m_slideMargin = 0;
    int m_slideRowHeight = 0;
    int m_firstColumnWidth = 0;
    std::string m_mainFieldName;
    std::vector<std::string> m_slideFields;
    std::string m_adjustGrid;
    std::string m_globalFontName;
};

} // namespace widgets
